/*
 * Shows a percentage as a header row above a sparkline and a line of detail text. The meter's
 * setters end in refresh(), which compares the wanted label, tint and rounded number with what the
 * header's parts already hold, so that an unchanged part is neither measured nor repainted. The
 * header measures in remeasure() and places in relayout(), both working from text baselines, while
 * a new number needs placeNumber() alone. An action button's size depends on its content, so
 * setAction() fills the chip before the header measures it.
 */
#include "ui/MetricMeter.h"

#include "ui/Boxes.h"
#include "ui/FocusRing.h"
#include "ui/Labels.h"
#include "ui/RollingText.h"
#include "ui/Sparkline.h"
#include "ui/Spinner.h"
#include "ui/StableSlot.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/UiAccessibility.h"

#include "platform/AccessibilityPrefs.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QVariantAnimation>
#include <QtMath>
#include <cmath>

namespace {
QFont labelFont() {
    return Theme::font(13, QFont::DemiBold);
}
QFont numberFont() {
    return Theme::font(22, QFont::DemiBold);
}
QFont percentFont() {
    return Theme::font(11);
}
QFont chipFont() {
    return Theme::font(10, QFont::DemiBold);
}
constexpr qreal dotSize = 7;
// The gap between dot and label, between number and percent sign, and between the header's parts,
// so both measuring and painting depend on it.
constexpr qreal spacing = 8;
} // namespace

// The dot and the label; the meter's one accessible element.
class MeterTitle : public QWidget {
public:
    explicit MeterTitle(QWidget* parent) : QWidget(parent) {}
    QString text;
    QColor tint;
    qreal baseline() const { return QFontMetricsF(labelFont()).ascent(); }
    // Has to add up the same parts as paintEvent() draws, since the header gives the title just
    // this width.
    QSizeF ideal() const {
        const QFontMetricsF fm(labelFont());
        return QSizeF(dotSize + spacing + fm.horizontalAdvance(text), fm.height());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(Theme::opacity(this));
        const qreal base = baseline();
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        // Without a text baseline of its own the dot sits on the line.
        p.drawEllipse(QRectF(0, base - dotSize, dotSize, dotSize));
        p.setFont(labelFont());
        p.setPen(Theme::primary().resolved());
        p.drawText(QPointF(dotSize + spacing, base), text);
    }
};

// The big number and its "%". A new number rolls in from below, digit by digit where the
// digits changed (not with Reduce Motion).
class MeterNumber : public QWidget {
public:
    explicit MeterNumber(QWidget* parent) : QWidget(parent), roll(new QVariantAnimation(this)) {
        UiAccessibility::hide(this);
        roll->setDuration(300);
        roll->setEasingCurve(QEasingCurve::OutCubic);
        roll->setStartValue(0.0);
        roll->setEndValue(1.0);
        connect(roll, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            progress = v.toReal();
            update();
        });
    }
    qint64 value = 0;
    // False when the value was already shown.
    bool setValue(qint64 next) {
        // The number starts at 0 with a size measured for "0", so a first value of 0 counts as
        // already shown.
        if (next == value) return false;
        // Read before value changes, because number() formats the current value; the roll needs
        // the old digits to start from.
        previous = number();
        value = next;
        shownSize = idealFor(number());
        roll->stop();
        // Progress 1 draws the new number at rest, which is the final state when the widget is
        // hidden or motion is reduced. A value that arrives during a roll starts a new one from
        // the last number set, not from the half-rolled picture.
        progress = 1;
        if (isVisible() && !AccessibilityPrefs::reduceMotion()) {
            progress = 0;
            roll->start();
        }
        update();
        return true;
    }
    QString number() const { return QString::asprintf("%lld", static_cast<long long>(value)); }
    qreal baseline() const { return QFontMetricsF(numberFont()).ascent(); }
    QSizeF ideal() const { return shownSize; }
    // The widest the number gets (the digits share one advance), which the header reserves.
    QSizeF widest() const { return widestSize; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(Theme::opacity(this));
        // Keeps digits that are still rolling in or out from being drawn outside the number's own
        // box.
        p.setClipRect(rect());
        const qreal base = baseline();
        const QFontMetricsF big(numberFont());
        const QString now = number();
        RollingText::paintRoll(p, QPointF(0, base), numberFont(), Theme::primary().resolved(), previous, now,
                               progress);
        p.setFont(percentFont());
        p.setPen(Theme::secondary().resolved());
        // Placed by the width of the new number, so from 9 to 10 the sign stands at its final
        // place from the first frame while the digits still roll.
        p.drawText(QPointF(big.horizontalAdvance(now) + spacing, base), QStringLiteral("%"));
    }

private:
    static QSizeF idealFor(const QString& digits) {
        const QFontMetricsF big(numberFont()), small(percentFont());
        return QSizeF(big.horizontalAdvance(digits) + spacing + small.horizontalAdvance(QStringLiteral("%")),
                      big.height());
    }
    QVariantAnimation* roll;
    QSizeF shownSize = idealFor(QStringLiteral("0"));
    // 100 is the largest number percent() returns, so no value needs more room than this.
    const QSizeF widestSize = idealFor(QStringLiteral("100"));
    QString previous;
    qreal progress = 1;
};

// The header row, its parts aligned on their first text baseline. The number's room is its
// widest, so that a new value moves the number alone and re-lays out nothing around it.
class MeterHeader : public QWidget {
public:
    explicit MeterHeader(QWidget* parent)
        : QWidget(parent), title(new MeterTitle(this)), chip(new MeterActionButton(this)),
          number(new MeterNumber(this)) {
        chip->hide();
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    MeterTitle* title;
    MeterActionButton* chip;
    MeterNumber* number;
    bool hasChip = false;

    QSize sizeHint() const override { return hint; }
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Measures the title and the chip again and places every part.
    void remeasure() {
        titleSize = title->ideal();
        chipSize = hasChip ? QSizeF(chip->sizeHint()) : QSizeF();
        const QSizeF widest = number->widest();
        qreal above = qMax(title->baseline(), number->baseline());
        qreal below = qMax(titleSize.height() - title->baseline(), widest.height() - number->baseline());
        if (hasChip) {
            above = qMax(above, chip->baseline());
            below = qMax(below, chipSize.height() - chip->baseline());
        }
        baseline = above;
        qreal width = titleSize.width() + spacing + widest.width();
        if (hasChip) width += chipSize.width() + spacing;
        const QSize measured(qCeil(width), qCeil(above + below));
        // The surrounding layout is disturbed only when the size really changed.
        if (measured != hint) {
            hint = measured;
            updateGeometry();
        }
        // Needed even with an unchanged hint, as the parts' own widths may have shifted against
        // each other or the chip may have come or gone.
        relayout();
    }
    void relayout() {
        title->setGeometry(
            QRectF(0, baseline - title->baseline(), titleSize.width(), titleSize.height()).toAlignedRect());
        chip->setVisible(hasChip);
        if (hasChip)
            chip->setGeometry(QRectF(titleSize.width() + spacing, baseline - chip->baseline(),
                                     chipSize.width(), chipSize.height())
                                  .toAlignedRect());
        placeNumber();
    }
    // Keeps the number against the right edge at its present width, not its widest: in a header
    // 200 wide, a number 50 wide starts at 150. The space left over from the widest stays empty on
    // its left.
    void placeNumber() {
        const QSizeF n = number->ideal();
        number->setGeometry(QRectF(width() - n.width(), baseline - number->baseline(), n.width(), n.height())
                                .toAlignedRect());
    }

protected:
    // A new width moves the right-aligned number but changes no measurement, so placing again is
    // enough.
    void resizeEvent(QResizeEvent*) override { relayout(); }

private:
    QSize hint;
    QSizeF titleSize;
    QSizeF chipSize;
    qreal baseline = 0;
};

// The sparkline starts without values and the header unmeasured; the closing setAction() measures
// the header and runs refresh(), which fills in the rest. It therefore has to come after all
// children exist.
MetricMeter::MetricMeter(double value, const QString& label, const QString& detail, const QColor& tint,
                         const QList<double>& trend, std::optional<Action> action, QWidget* parent)
    : QWidget(parent), meterValue(value), labelText(label), detailText(detail), tintColor(tint),
      trendValues(trend), header(new MeterHeader(this)),
      sparkline(new Sparkline({}, tint, 90, 100.0, false,
                              {{1, QStringLiteral("100%")}, {0.5, QStringLiteral("50%")}})),
      detailLabel(Labels::selectable(detail, 11, QFont::Normal, Theme::secondary())) {
    sparkline->setFixedHeight(34);
    sparkline->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    detailLabel->setMinimumScaleFactor(0.85);
    UiAccessibility::hide(detailLabel);
    auto* column = Boxes::column(this, 5);
    column->addWidget(header);
    column->addWidget(sparkline);
    // A new detail text repaints the line and moves nothing.
    column->addWidget(new StableSlot(detailLabel));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAction(std::move(action));
}

// A whole number from 0 to 100: 41.5 gives 42, 250 gives 100, and a negative value gives 0. NaN
// and both infinities give 0 as well, so the check for them must precede the clamp, which would
// turn positive infinity into 100.
qint64 MetricMeter::percent(double value) {
    if (!std::isfinite(value) || value <= 0) return 0;
    return qint64(std::round(std::min(value, 100.0)));
}

QString MetricMeter::accessibleLabel(const QString& label, const QString& detail) {
    return label + QStringLiteral(", ") + detail;
}

QString MetricMeter::accessibleValue(double value) {
    return QString::asprintf("%lld", static_cast<long long>(percent(value))) + QStringLiteral(" percent");
}

void MetricMeter::setValue(double value) {
    meterValue = value;
    refresh();
}

void MetricMeter::setLabel(const QString& label) {
    labelText = label;
    refresh();
}

void MetricMeter::setDetail(const QString& detail) {
    detailText = detail;
    detailLabel->setText(detail);
    refresh();
}

void MetricMeter::setTint(const QColor& tint) {
    tintColor = tint;
    sparkline->setTint(tint);
    refresh();
}

void MetricMeter::setTrend(const QList<double>& trend) {
    trendValues = trend;
    refresh();
}

// Without an action the chip is only hidden, by the relayout() inside remeasure(); hasChip is set
// first because both measuring and placing read it.
void MetricMeter::setAction(std::optional<Action> action) {
    header->hasChip = action.has_value();
    if (action) header->chip->setAction(*action, tintColor);
    header->remeasure();
    refresh();
}

// A single value has no line to draw, so the sparkline stays hidden until there are two.
bool MetricMeter::showsTrend() const {
    return trendValues.size() >= 2;
}

QAbstractButton* MetricMeter::actionButton() const {
    return header->hasChip ? header->chip : nullptr;
}

void MetricMeter::refresh() {
    // Only what changed is measured and repainted: the number repaints itself on a new value.
    if (header->title->text != labelText || header->title->tint != tintColor) {
        header->title->text = labelText;
        header->title->tint = tintColor;
        header->title->update();
        header->remeasure();
    }
    // Compared after rounding: going from 41.6 to 42.4 stays at 42, so nothing rolls or moves.
    if (header->number->setValue(percent(meterValue))) header->placeNumber();
    UiAccessibility::describe(header->title, QAccessible::StaticText, accessibleLabel(labelText, detailText),
                              accessibleValue(meterValue));
    sparkline->setValues(trendValues);
    sparkline->setVisible(showsTrend());
}

MeterActionButton::MeterActionButton(QWidget* parent)
    : QAbstractButton(parent), spinner(new Spinner(ControlSize::mini, this)) {
    spinner->hide();
    setFocusPolicy(Qt::TabFocus);
    // The shape is worked out from the chip's size when it is asked for, so the ring follows a
    // later change of label or symbol.
    FocusRing::setShape(this, [](const QWidget& widget) {
        return FocusRing::capsule(
            QRectF(QPointF(0, 0), static_cast<const MeterActionButton&>(widget).chipSize()));
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        // An action may come without a function to run, and calling an empty one would throw.
        if (run && !isBusy) run();
    });
}

// The fields are set before sizeHint() is read, since it depends on all of them. While busy the
// hint is the spinner's own size, which puts the spinner at 0, 0.
void MeterActionButton::setAction(const MetricMeter::Action& action, const QColor& color) {
    symbol = action.systemImage;
    text = action.label;
    tint = color;
    isBusy = action.busy;
    run = action.run;
    setToolTip(action.title);
    setAccessibleName(action.title);
    setEnabled(!isBusy);
    spinner->setVisible(isBusy);
    const QSize s = sizeHint();
    spinner->move((s.width() - spinner->sizeHint().width()) / 2,
                  (s.height() - spinner->sizeHint().height()) / 2);
    updateGeometry();
    update();
}

// The 16 is 8 of padding at each end, the 4 is 2 above and below, and 3 separates symbol and text.
// A symbol 10 wide with a text of 30 gives 10 + 3 + 30 + 16 = 59. paintEvent() and baseline() use
// the same amounts and have to change with these.
QSizeF MeterActionButton::chipSize() const {
    const QFontMetricsF fm(chipFont());
    const QSizeF glyph = symbol.isEmpty() ? QSizeF() : Theme::symbolSize(symbol, 10);
    const qreal width = glyph.width() + (symbol.isEmpty() ? 0 : 3) + fm.horizontalAdvance(text);
    return QSizeF(width + 16, fm.height() + 4);
}

QSize MeterActionButton::sizeHint() const {
    if (isBusy) return spinner->sizeHint();
    const QSizeF s = chipSize();
    return QSize(qCeil(s.width()), qCeil(s.height()));
}

qreal MeterActionButton::baseline() const {
    // A spinner has no text, so its bottom edge stands on the header's baseline.
    if (isBusy) return spinner->sizeHint().height();
    return 2 + QFontMetricsF(chipFont()).ascent();
}

void MeterActionButton::paintEvent(QPaintEvent*) {
    // The spinner is a child widget and paints itself, so the capsule and its text are left out
    // meanwhile.
    if (isBusy) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(Theme::opacity(this) * (isDown() ? 0.7 : 1.0));
    const QSizeF size = chipSize();
    const QRectF capsule(QPointF(0, 0), size);
    QColor fill = tint;
    // Scales the tint's own alpha instead of replacing it: a tint at 0.5 fills at 0.06.
    fill.setAlphaF(float(tint.alphaF() * 0.12));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(capsule, size.height() / 2, size.height() / 2);
    // Starts after the left padding, half of the 16 that chipSize() adds.
    qreal x = 8;
    if (!symbol.isEmpty()) {
        const QSizeF glyph = Theme::symbolSize(symbol, 10);
        Theme::drawSymbol(p, QRectF(x, 0, glyph.width(), size.height()), symbol, 10, tint);
        x += glyph.width() + 3;
    }
    p.setFont(chipFont());
    p.setPen(tint);
    p.drawText(QPointF(x, baseline()), text);
}
