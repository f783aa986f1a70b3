/*
 * Shows a clickable title row over a body that opens and closes. The header paints itself from the
 * group's expanded state and tint, so whatever changes these must also ask it to repaint. Clicks
 * and callers alike go through setExpanded, which keeps the state, the body's visibility, the
 * arrow and the signal in step.
 */
#include "ui/Disclosure.h"

#include "ui/Boxes.h"
#include "ui/ClickCursor.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QtMath>

namespace {
constexpr qreal arrowBox = 10;
constexpr qreal gap = 5;
} // namespace

class Disclosure::Header : public QAbstractButton {
public:
    Header(Disclosure* owner, const QString& title, const QString& systemImage, qreal size)
        : QAbstractButton(owner), group(owner), label(title), symbol(systemImage), points(size) {
        // Doubled so that an "&" makes no mnemonic shortcut; the label is drawn as given.
        setText(QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")));
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        clickCursor(this);
    }

    QSize sizeHint() const override {
        const QFontMetricsF metrics(Theme::font(points));
        qreal width = arrowBox + gap + metrics.horizontalAdvance(label);
        if (!symbol.isEmpty()) width += Theme::symbolSize(symbol, points).width() + gap;
        // A label 80 wide with a symbol of 12 asks for 10 + 5 + 80 + 12 + 5 = 112; without a
        // symbol, 95.
        return QSize(qCeil(width), qCeil(qMax(metrics.height(), arrowBox)));
    }
    // Only the arrow's width is demanded, so a narrow layout shortens the title instead of being
    // forced wider by it.
    QSize minimumSizeHint() const override { return QSize(qCeil(arrowBox), sizeHint().height()); }
    QString title() const { return label; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The factors multiply: an enabled header held down is drawn at 0.6 of the theme's
        // opacity, a disabled one at 0.5.
        painter.setOpacity(Theme::opacity(this) * (isDown() ? 0.6 : 1.0) * (isEnabled() ? 1.0 : 0.5));
        const QColor colour = group->ink.resolved();
        const qreal mid = height() / 2.0;

        // The arrow: a chevron pointing right, turned a quarter down while the body shows.
        painter.save();
        // With the origin at the centre of the arrow's box, the rotation turns the chevron in
        // place.
        painter.translate(arrowBox / 2, mid);
        if (group->expanded) painter.rotate(90);
        QPainterPath chevron;
        chevron.moveTo(-1.5, -3.5);
        chevron.lineTo(2, 0);
        chevron.lineTo(-1.5, 3.5);
        painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(chevron);
        painter.restore();

        qreal x = arrowBox + gap;
        if (!symbol.isEmpty()) {
            const QSizeF glyph = Theme::symbolSize(symbol, points);
            Theme::drawSymbol(painter, QRectF(x, 0, glyph.width(), height()), symbol, points, colour);
            x += glyph.width() + gap;
        }
        painter.setFont(Theme::font(points));
        painter.setPen(colour);
        // Once the header is narrower than the arrow and symbol, the room left would be negative;
        // it is held at 0.
        const QString shown =
            QFontMetricsF(painter.font()).elidedText(label, Qt::ElideRight, qMax<qreal>(0, width() - x));
        painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }

private:
    Disclosure* group;
    QString label;
    QString symbol;
    qreal points;
};

Disclosure::Disclosure(const QString& title, const QString& systemImage, qreal titleSize, QWidget* parent)
    : QWidget(parent), ink(Theme::primary()) {
    headerButton = new Header(this, title, systemImage, titleSize);
    bodyWidget = new QWidget(this);
    bodyColumn = Boxes::column(bodyWidget, 0);
    bodyWidget->setVisible(false);

    auto* column = Boxes::column(this, 0);
    column->addWidget(headerButton);
    column->addWidget(bodyWidget);

    connect(headerButton, &QAbstractButton::clicked, this, [this] { setExpanded(!expanded); });
}

void Disclosure::setExpanded(bool open) {
    // An unchanged state emits nothing, so a listener that sets the same state back causes no
    // loop.
    if (open == expanded) return;
    expanded = open;
    bodyWidget->setVisible(open);
    headerButton->update();
    // Emitted last, so listeners find the new state and the body's visibility already in place.
    emit expandedChanged(open);
}

QString Disclosure::title() const {
    return headerButton->title();
}

QAbstractButton* Disclosure::header() const {
    return headerButton;
}

void Disclosure::setBodySpacing(qreal spacing) {
    // Layouts take whole pixels: a spacing of 4.5 becomes 5.
    bodyColumn->setSpacing(qRound(spacing));
}

void Disclosure::setBodyTopMargin(qreal margin) {
    bodyColumn->setContentsMargins(0, qRound(margin), 0, 0);
}

void Disclosure::setTint(const DynamicColor& color) {
    if (color == ink) return;
    ink = color;
    headerButton->update();
}
