/*
 * Shows text that, on one line, shrinks to a smallest scale and is then elided to fit its width.
 * The full text and base font are kept apart from what QLabel holds: setters change them and call
 * refit, which hands QLabel the fitted text and font. Selection is at first only noted as pending;
 * until focus, a mouse press, a context menu or text beyond one plain paragraph calls for QLabel's
 * own document, the label measures and paints the wrapped or single paragraph itself, keeping
 * layouts and sizes by the inputs they were made from.
 */
#include "ui/TextLabel.h"

#include "ui/DocumentSizing.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextLayout>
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

// A wrapped text held between beginLayout and endLayout, so that measuring it at one width
// after another shapes it only once.
struct TextLabel::MeasuredText {
    QString text;
    QFont font;
    Qt::Alignment alignment;
    QTextLayout layout;
};

// The paragraph as last laid out for painting, beside the inputs it was laid out for. It is
// separate from MeasuredText because measuring breaks that one's lines anew for each width asked.
struct TextLabel::DocumentText {
    QString text;
    QFont font;
    int width = 0;
    Qt::Alignment alignment;
    bool wrap = false;
    QTextLayout layout;
    qreal height = 0; // of the document
};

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

TextLabel::~TextLabel() = default;

void TextLabel::setText(const QString& text) {
    // Compared with the full text, since QLabel::text() may be an elided form of it.
    if (text == full) return;
    full = text;
    // Dropped before refit, which would otherwise fit the new text by the old one's width.
    measured.reset();
    updateGeometry();
    refit();
}

void TextLabel::setFixedMarkup(const QString& markdown) {
    // Set first, because refit leaves markup unfitted and paintsWithoutDocument refuses it.
    markup = true;
    makeSelectable();
    setTextFormat(Qt::MarkdownText);
    setWordWrap(true);
    full = markdown;
    measured.reset();
    updateGeometry();
    refit();
}

void TextLabel::setWordWrap(bool on) {
    QLabel::setWordWrap(on);
    QSizePolicy policy = sizePolicy();
    // Wrapped text may take more or less height than its hint; a single line keeps its own.
    policy.setVerticalPolicy(on ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    setSizePolicy(policy);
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

void TextLabel::setSelectable(bool on) {
    // Nothing is pending when QLabel already has the real flag, so turning selection on twice is
    // harmless.
    pendingSelection = on && !(textInteractionFlags() & Qt::TextSelectableByMouse);
    if (on) {
        // The focus policy QLabel gives selectable text, so focus and accessibility stay the same.
        setFocusPolicy(Qt::ClickFocus);
        setCursor(Qt::IBeamCursor);
        if (markup) makeSelectable();
    } else {
        setTextInteractionFlags(Qt::NoTextInteraction);
        setFocusPolicy(Qt::NoFocus);
        unsetCursor();
        // Only a pending label is painted from this layout.
        documentText.reset();
    }
}

// Turns a pending selection into QLabel's real one, which brings its document with it. It is const
// because the size hints need it too, and does nothing when no selection is pending.
void TextLabel::makeSelectable() const {
    if (!selectionPending()) return;
    auto* self = const_cast<TextLabel*>(this);
    self->pendingSelection = false;
    self->setTextInteractionFlags(Qt::TextSelectableByMouse);
    self->documentText.reset();
}

// Runs a step during which QLabel would build its document for any label that accepts focus. The
// focus policy is taken away for that time and then restored, so the pending state survives a new
// text or a polish.
template <typename Step> void TextLabel::withoutDocument(Step step) {
    if (!selectionPending()) {
        step();
        return;
    }
    setFocusPolicy(Qt::NoFocus);
    step();
    setFocusPolicy(Qt::ClickFocus);
}

bool TextLabel::paintsWithoutDocument() const {
    // A document of more than one paragraph, markup, a mnemonic or a style sheet is more than
    // one laid-out paragraph; an empty label has no document at all.
    if (markup || buddy() || style()->inherits("QStyleSheetStyle")) return false;
    const QString shown = QLabel::text();
    return !shown.isEmpty() && std::none_of(shown.cbegin(), shown.cend(), breaksDocumentLine);
}

// A negative width asks for the document's preferred size, 0 for its narrowest. A minimum width
// set on the label overrides both, as it raises the width before anything is measured.
QSize TextLabel::documentSizeForWidth(int width) const {
    // QLabel's measure of its document: the text's size at the width less margins and indent.
    if (minimumWidth() > 0) width = qMax(width, minimumWidth());
    const QMargins contents = contentsMargins();
    int hextra = 2 * margin(), vextra = hextra;
    const Qt::Alignment placed = QStyle::visualAlignment(Qt::LayoutDirectionAuto, alignment());
    int inset = indent();
    if (inset < 0 && frameWidth()) inset = fontMetrics().horizontalAdvance(u'x') - margin() * 2;
    if (inset > 0) {
        if (placed & (Qt::AlignLeft | Qt::AlignRight)) hextra += inset;
        if (placed & (Qt::AlignTop | Qt::AlignBottom)) vextra += inset;
    }
    const QString shown = QLabel::text();
    // The width is no part of this check: the shaped text serves all widths, and only its lines
    // are laid out again.
    if (!measuredText || measuredText->text != shown || measuredText->font != font() ||
        measuredText->alignment != alignment()) {
        measuredText = std::make_unique<MeasuredText>();
        measuredText->text = shown;
        measuredText->font = font();
        measuredText->alignment = alignment();
        setUpAsDocument(measuredText->layout, shown, font(), alignment(), true);
        measuredText->layout.beginLayout();
    }
    QTextLayout& layout = measuredText->layout;
    const DocumentSize size =
        width >= 0 ? layOutLines(layout, qMax(width - hextra - contents.left() - contents.right(), 0))
                   : adjustedDocumentSize(layout, font());
    const QSize text(qCeil(size.size.width()) + hextra, qCeil(size.size.height()) + vextra);
    return (text + QSize(contents.left() + contents.right(), contents.top() + contents.bottom()))
        .expandedTo(minimumSize());
}

// Polishing comes first because it can change the font, which is one of the inputs the kept hints
// are compared by.
TextLabel::Hints TextLabel::documentHints() const {
    ensurePolished();
    HeightInputs inputs = heightInputs();
    if (hints && hintsFor == inputs) return *hints;
    Hints found;
    found.size = documentSizeForWidth(-1);
    // Width 0 breaks the text wherever it may and so gives the least width; the largest width a
    // widget can have gives the least height.
    found.minimum = QSize(documentSizeForWidth(0).width(), documentSizeForWidth(QWIDGETSIZE_MAX).height());
    if (found.size.height() < found.minimum.height()) found.minimum.setHeight(found.size.height());
    hintsFor = std::move(inputs);
    hints = found;
    return found;
}

void TextLabel::paintAsDocument() {
    // Where QLabel puts its document: the contents less margin and indent, centred
    // vertically by the document's height, the top rounded down.
    QRect area = contentsRect();
    area.adjust(margin(), margin(), -margin(), -margin());
    const Qt::Alignment align = alignment();
    const Qt::Alignment placed = QStyle::visualAlignment(Qt::LayoutDirectionAuto, align);
    int inset = indent();
    // QLabel measures with a whole x less twice the margin but places with half an x less the
    // margin, so this differs from documentSizeForWidth on purpose. With an x of 8 and a margin of
    // 1 that is 6 there and 3 here.
    if (inset < 0 && frameWidth()) inset = fontMetrics().horizontalAdvance(u'x') / 2 - margin();
    if (inset > 0) {
        if (placed & Qt::AlignLeft) area.setLeft(area.left() + inset);
        if (placed & Qt::AlignRight) area.setRight(area.right() - inset);
        if (placed & Qt::AlignTop) area.setTop(area.top() + inset);
        if (placed & Qt::AlignBottom) area.setBottom(area.bottom() - inset);
    }

    const QString shown = QLabel::text();
    DocumentText* doc = documentText.get();
    // The colour is not compared, as the pen is set at each paint; a change of colour keeps the
    // layout.
    if (!doc || doc->text != shown || doc->font != font() || doc->width != area.width() ||
        doc->alignment != align || doc->wrap != wordWrap()) {
        documentText = std::make_unique<DocumentText>();
        doc = documentText.get();
        doc->text = shown;
        doc->font = font();
        doc->width = area.width();
        doc->alignment = align;
        doc->wrap = wordWrap();
        doc->height =
            layOutAsDocument(doc->layout, shown, font(), align, doc->wrap, area.width()).size.height();
    }

    qreal top = 0;
    // A document taller than its area starts at the top instead of above it.
    if (align & Qt::AlignVCenter)
        top = qMax((area.height() - doc->height) / 2, qreal(0));
    else if (align & Qt::AlignBottom)
        top = qMax(area.height() - doc->height, qreal(0));
    // An area of 20 at y 0 with a document of 15 gives a top of 2.5, which becomes 2.
    const QRect placedRect = QRectF(area.x(), top + area.y(), area.width(), area.height()).toAlignedRect();

    QStyleOption option;
    option.initFrom(this);
    QPalette palette = option.palette;
    if (foregroundRole() != QPalette::Text && isEnabled())
        palette.setColor(QPalette::Text, palette.color(foregroundRole()));

    QPainter painter(this);
    drawFrame(&painter);
    painter.translate(placedRect.topLeft());
    painter.setClipRect(QRectF(0, 0, placedRect.width(), placedRect.height()));
    painter.setPen(palette.color(QPalette::Text));
    doc->layout.draw(&painter, QPointF());
}

// Finds the scale and text that fit. A text 120 wide in a room of 90 with a minimum of 0.7 is
// tried at 0.75, then 0.74 and so on; if 0.7 is still too wide it is elided at that size. With a
// minimum of 1 the loop is skipped and the text is elided at full size.
TextLabel::Fit TextLabel::fit(const QString& text, const QFont& font, qreal width, qreal minFactor) {
    const qreal natural = advance(font, text);
    if (natural <= width) return {1.0, text};
    // Text width grows about linearly with the size; start from the proportional guess and
    // step down until the measured text fits.
    qreal factor = qMax(minFactor, width / natural);
    // After 40 tries, 0.4 below the first guess, the search goes straight to the minimum.
    for (int step = 0; step < 40 && factor > minFactor; ++step) {
        if (advance(scaled(font, factor), text) <= width) return {factor, text};
        factor = qMax(minFactor, factor - 0.01);
    }
    const QFont smallest = scaled(font, minFactor);
    if (advance(smallest, text) <= width) return {minFactor, text};
    return {minFactor, QFontMetricsF(smallest).elidedText(text, Qt::ElideRight, width)};
}

void TextLabel::refit() {
    // Setting the font or text below can send events whose handlers call refit again.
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
    // Set only when it differs, since a font change clears the kept heights.
    if (font() != shown) QLabel::setFont(shown);
    if (QLabel::text() != result.text) withoutDocument([&] { QLabel::setText(result.text); });
    fitting = false;
}

// Holds until the full text, the base font or the minimum scale changes; each of their setters
// resets it. The ellipsis is measured at the smallest scale, because it is the least the label can
// shrink to.
const TextLabel::Measure& TextLabel::measure() const {
    if (!measured) {
        const QFontMetricsF metrics(base);
        measured = Measure{metrics.horizontalAdvance(full), metrics.height(),
                           advance(scaled(base, minFactor), QStringLiteral("…"))};
    }
    return *measured;
}

QSize TextLabel::sizeHint() const {
    if (wordWrap()) {
        if (selectionPending() && paintsWithoutDocument()) return documentHints().size;
        makeSelectable(); // QLabel measures selectable text in its document
        return QLabel::sizeHint();
    }
    // Measured from the full text at full size. Were the shrunken or elided text used, a label
    // once squeezed would never ask for its room back.
    const Measure& size = measure();
    const QMargins m = contentsMargins();
    return QSize(qCeil(size.advance) + m.left() + m.right() + 1, qCeil(size.height) + m.top() + m.bottom());
}

QSize TextLabel::minimumSizeHint() const {
    if (wordWrap()) {
        if (selectionPending() && paintsWithoutDocument()) return documentHints().minimum;
        makeSelectable();
        return QLabel::minimumSizeHint();
    }
    const Measure& size = measure();
    const QMargins m = contentsMargins();
    return QSize(qCeil(size.ellipsis) + m.left() + m.right(), qCeil(size.height) + m.top() + m.bottom());
}

// The interaction flags are included so that a height measured here is not reused once the
// selection is real and QLabel does the measuring.
TextLabel::HeightInputs TextLabel::heightInputs() const {
    return {QLabel::text(),    font(),
            int(alignment()),  indent(),
            margin(),          int(textInteractionFlags()),
            int(textFormat()), contentsMargins(),
            minimumSize()};
}

int TextLabel::heightForWidth(int width) const {
    // A wrapped paragraph is measured as the document would measure it.
    const bool asDocument = selectionPending() && wordWrap() && paintsWithoutDocument();
    // This has to precede heightInputs, as it can change the interaction flags among them.
    if (!asDocument) makeSelectable();
    if (!wordWrap()) return QLabel::heightForWidth(width);
    HeightInputs inputs = heightInputs();
    if (!(inputs == heightsFor)) {
        heightsFor = std::move(inputs);
        heights.clear();
    }
    for (const Height& known : std::as_const(heights)) {
        if (known.width == width) return known.height;
    }
    const int height = asDocument ? documentSizeForWidth(width).height() : QLabel::heightForWidth(width);
    // A layout asks a handful of widths (its own, the scroll area's with and without a bar).
    if (heights.size() == 8) heights.removeFirst();
    // At most eight widths are kept; the oldest makes way for a ninth.
    heights.append({width, height});
    return height;
}

bool TextLabel::event(QEvent* event) {
    if (event->type() != QEvent::Polish) return QLabel::event(event);
    bool handled = false;
    // QLabel also sets up its document when polished, so this event needs the same guard as a new
    // text.
    withoutDocument([&] { handled = QLabel::event(event); });
    return handled;
}

void TextLabel::focusInEvent(QFocusEvent* event) {
    makeSelectable();
    QLabel::focusInEvent(event);
}

void TextLabel::mousePressEvent(QMouseEvent* event) {
    // Done before QLabel sees the press, so that this same press can begin a selection.
    makeSelectable();
    QLabel::mousePressEvent(event);
}

void TextLabel::contextMenuEvent(QContextMenuEvent* event) {
    makeSelectable();
    QLabel::contextMenuEvent(event);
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
        // The style and the layout direction are not among the height inputs, so a change of them
        // would go unnoticed by the comparison there.
        heights.clear();
        break;
    default:
        break;
    }
    // New margins change the room for the text without any resize.
    if (event->type() == QEvent::ContentsRectChange) refit();
}

void TextLabel::paintEvent(QPaintEvent* event) {
    QColor color = ink.resolved();
    // The opacity goes into the colour because QLabel paints with a painter of its own.
    color.setAlphaF(float(color.alphaF() * Theme::opacity(this)));
    // Setting a palette causes another repaint, so doing it unconditionally here would repaint
    // without end.
    if (palette().color(QPalette::WindowText) != color) {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, color);
        p.setColor(QPalette::Text, color);
        setPalette(p);
    }
    if (selectionPending() && !paintsWithoutDocument()) makeSelectable();
    // Asked again because the line above may just have made the selection real.
    if (selectionPending())
        paintAsDocument();
    else
        QLabel::paintEvent(event);
}

void sectionTitle(TextLabel* label) {
    QFont font = Theme::font(15, QFont::DemiBold);
    // Capitals are a property of the font, so the label's text keeps the case it was given and is
    // still measured as capitals.
    font.setCapitalization(QFont::AllUppercase);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    label->setBaseFont(font);
    label->setColor(Theme::secondary());
}
