#include "ui/TextLabel.h"

#include "ui/Theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QtMath>

namespace {
QFont scaled(const QFont& font, qreal factor) {
    QFont f = font;
    if (factor < 1.0) f.setPointSizeF(font.pointSizeF() * factor);
    return f;
}

qreal advance(const QFont& font, const QString& text) {
    return QFontMetricsF(font).horizontalAdvance(text);
}
} // namespace

TextLabel::TextLabel(const QString& text, QWidget* parent)
    : TextLabel(text, 13, QFont::Normal, DynamicColor(), parent) {}

TextLabel::TextLabel(const QString& text, qreal size, QFont::Weight weight, const DynamicColor& color,
                     QWidget* parent)
    : QLabel(parent), full(text), base(Theme::font(size, weight)),
      ink(color == DynamicColor() ? Theme::primary() : color) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QLabel::setFont(base);
    refit();
}

void TextLabel::setText(const QString& text) {
    if (text == full) return;
    full = text;
    measured.reset();
    updateGeometry();
    refit();
}

void TextLabel::setFixedMarkup(const QString& markdown) {
    markup = true;
    setTextFormat(Qt::MarkdownText);
    setWordWrap(true);
    full = markdown;
    measured.reset();
    updateGeometry();
    refit();
}

void TextLabel::setTextStyle(qreal size, QFont::Weight weight) {
    setBaseFont(Theme::font(size, weight));
}

void TextLabel::setBaseFont(const QFont& font) {
    base = font;
    measured.reset();
    updateGeometry();
    refit();
}

void TextLabel::setColor(const DynamicColor& color) {
    ink = color;
    update();
}

void TextLabel::setMinimumScaleFactor(qreal factor) {
    minFactor = qBound(0.01, factor, 1.0);
    measured.reset();
    updateGeometry();
    refit();
}

void TextLabel::setSelectable(bool selectable) {
    setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
    if (selectable)
        setCursor(Qt::IBeamCursor);
    else
        unsetCursor();
}

TextLabel::Fit TextLabel::fit(const QString& text, const QFont& font, qreal width, qreal minFactor) {
    const qreal natural = advance(font, text);
    if (natural <= width) return {1.0, text};
    // Text width grows about linearly with the size; start from the proportional guess and
    // step down until the measured text fits.
    qreal factor = qMax(minFactor, width / natural);
    for (int step = 0; step < 40 && factor > minFactor; ++step) {
        if (advance(scaled(font, factor), text) <= width) return {factor, text};
        factor = qMax(minFactor, factor - 0.01);
    }
    const QFont smallest = scaled(font, minFactor);
    if (advance(smallest, text) <= width) return {minFactor, text};
    return {minFactor, QFontMetricsF(smallest).elidedText(text, Qt::ElideRight, width)};
}

void TextLabel::refit() {
    if (fitting) return;
    fitting = true;
    Fit result{1.0, full};
    // Until a layout or a resize has given the label its width, it only has QWidget's default
    // one, and fitting to that would shape, scale and elide for nothing. The common case, a
    // text that fits at full size, needs no measuring beyond the kept one.
    if (!markup && !wordWrap() && testAttribute(Qt::WA_Resized) && width() > 0 &&
        measure().advance > contentsRect().width())
        result = fit(full, base, contentsRect().width(), minFactor);
    scale = result.scale;
    const QFont shown = scaled(base, scale);
    if (font() != shown) QLabel::setFont(shown);
    if (QLabel::text() != result.text) QLabel::setText(result.text);
    fitting = false;
}

const TextLabel::Measure& TextLabel::measure() const {
    if (!measured) {
        const QFontMetricsF metrics(base);
        measured = Measure{metrics.horizontalAdvance(full), metrics.height(),
                           advance(scaled(base, minFactor), QStringLiteral("…"))};
    }
    return *measured;
}

QSize TextLabel::sizeHint() const {
    if (wordWrap()) return QLabel::sizeHint();
    const Measure& size = measure();
    const QMargins m = contentsMargins();
    return QSize(qCeil(size.advance) + m.left() + m.right() + 1, qCeil(size.height) + m.top() + m.bottom());
}

QSize TextLabel::minimumSizeHint() const {
    if (wordWrap()) return QLabel::minimumSizeHint();
    const Measure& size = measure();
    const QMargins m = contentsMargins();
    return QSize(qCeil(size.ellipsis) + m.left() + m.right(), qCeil(size.height) + m.top() + m.bottom());
}

TextLabel::HeightInputs TextLabel::heightInputs() const {
    return {QLabel::text(),    font(),
            int(alignment()),  indent(),
            margin(),          int(textInteractionFlags()),
            int(textFormat()), contentsMargins(),
            minimumSize()};
}

int TextLabel::heightForWidth(int width) const {
    if (!wordWrap()) return QLabel::heightForWidth(width);
    HeightInputs inputs = heightInputs();
    if (!(inputs == heightsFor)) {
        heightsFor = std::move(inputs);
        heights.clear();
    }
    for (const Height& known : std::as_const(heights)) {
        if (known.width == width) return known.height;
    }
    const int height = QLabel::heightForWidth(width);
    // A layout asks a handful of widths (its own, the scroll area's with and without a bar).
    if (heights.size() == 8) heights.removeFirst();
    heights.append({width, height});
    return height;
}

void TextLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    refit();
}

void TextLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
        heights.clear();
        break;
    default:
        break;
    }
    if (event->type() == QEvent::ContentsRectChange) refit();
}

void TextLabel::paintEvent(QPaintEvent* event) {
    QColor color = ink.resolved();
    color.setAlphaF(float(color.alphaF() * Theme::opacity(this)));
    if (palette().color(QPalette::WindowText) != color) {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, color);
        p.setColor(QPalette::Text, color);
        setPalette(p);
    }
    QLabel::paintEvent(event);
}

void sectionTitle(TextLabel* label) {
    QFont font = Theme::font(15, QFont::DemiBold);
    font.setCapitalization(QFont::AllUppercase);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    label->setBaseFont(font);
    label->setColor(Theme::secondary());
}
