/*
 * Draws the dashboard's preset buttons and keeps the names in a row at one common size. A button
 * reports almost no width of its own, so the row's equal stretches decide it. Once a resize has
 * settled those widths, the row measures the names, takes the smallest scale needed and hands it
 * back to the buttons. Busy state runs through the enabled flag, whose change event sets the
 * opacity that painting reads.
 */
#include "panels/tools/PresetButton.h"

#include "ui/ClickCursor.h"
#include "ui/Spinner.h"
#include "ui/SymbolView.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal kRadius = 10;
constexpr qreal kNameSize = 11;
constexpr qreal kSmallestNameScale = 0.8;

// Scales the point size, so 0.8 of 11 points gives 8.8.
QFont nameFont(qreal scale) {
    QFont font = Theme::font(kNameSize, QFont::Medium);
    font.setPointSizeF(font.pointSizeF() * scale);
    return font;
}
} // namespace

PresetButton::PresetButton(const Preset& preset, QWidget* parent) : QAbstractButton(parent), m_id(preset.id) {
    setText(preset.name);
    setToolTip(preset.blurb);
    setAccessibleName(preset.name);
    setAccessibleDescription(preset.blurb);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    clickCursor(this);
    // Like every button: focus by the keyboard only, never from a click.
    setFocusPolicy(Qt::TabFocus);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 13, 4, 13);
    // The row shares its width equally among the presets, whatever their names ask for.
    column->setSizeConstraint(QLayout::SetNoConstraint);
    column->setSpacing(5);
    auto* glyph = new QWidget;
    auto* glyphLayout = new QHBoxLayout(glyph);
    glyphLayout->setContentsMargins(0, 0, 0, 0);
    m_symbol = new SymbolView(preset.icon, 16, Theme::primary());
    m_spinner = new Spinner(ControlSize::small);
    m_spinner->hide();
    glyphLayout->addWidget(m_symbol, 0, Qt::AlignCenter);
    glyphLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    // The taller of symbol and spinner fixes the height, so swapping them does not move the name
    // or resize the tile.
    glyph->setFixedHeight(std::max(m_symbol->sizeHint().height(), m_spinner->sizeHint().height()));
    // The row picks the size the names share; at that size a name is only ever cut.
    m_name = new TextLabel(preset.name, kNameSize, QFont::Medium, Theme::primary());
    m_name->setAlignment(Qt::AlignCenter);
    column->addWidget(glyph);
    column->addWidget(m_name);
    // Mouse events pass through the contents to the button, which handles the press, the click and
    // the tooltip over its whole area.
    for (QWidget* child : {glyph, static_cast<QWidget*>(m_symbol), static_cast<QWidget*>(m_spinner),
                           static_cast<QWidget*>(m_name)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PresetButton::setBusy(bool busy) {
    if (busy == m_busy) return;
    m_busy = busy;
    // Disabling blocks clicks and also triggers changeEvent, which dims the tile.
    setEnabled(!busy);
    m_symbol->setVisible(!busy);
    m_spinner->setVisible(busy);
}

void PresetButton::setNameScale(qreal scale) {
    if (qFuzzyCompare(scale, m_nameScale)) return;
    m_nameScale = scale;
    m_name->setBaseFont(nameFont(scale));
}

QSize PresetButton::sizeHint() const {
    // A width of 1 keeps a long name from claiming more of the row; the height still comes from
    // the contents.
    return QSize(1, layout()->sizeHint().height());
}

QSize PresetButton::minimumSizeHint() const {
    return QSize(0, layout()->minimumSize().height());
}

void PresetButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    // A disabled preset, its contents with it, draws at half strength.
    if (event->type() == QEvent::EnabledChange) Theme::setOpacity(this, isEnabled() ? 1.0 : 0.5);
}

void PresetButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The two factors multiply: an enabled button at opacity 1 draws at 0.7 while pressed.
    painter.setOpacity(Theme::opacity(this) * (isDown() ? 0.7 : 1.0));
    const QRectF r = QRectF(rect());
    QPainterPath tile;
    tile.addRoundedRect(r, kRadius, kRadius);
    painter.fillPath(tile, Theme::secondary().withOpacity(0.08).resolved());
    // Half a pixel of inset keeps the stroke of width 1 inside the widget. The radius shrinks by
    // the same half, from 10 to 9.5, so border and tile stay concentric.
    const QRectF inner = r.adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath border;
    border.addRoundedRect(inner, kRadius - 0.5, kRadius - 0.5);
    painter.strokePath(border, QPen(Theme::hairline().resolved(), 1));
}

PresetRow::PresetRow(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
}

void PresetRow::addButton(PresetButton* button) {
    m_buttons << button;
    // The cast relies on the constructor having installed a QHBoxLayout. The stretch of 1 gives
    // the buttons equal shares.
    static_cast<QHBoxLayout*>(layout())->addWidget(button, 1);
}

void PresetRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The layout has given the buttons their widths by now.
    fitNames();
}

void PresetRow::fitNames() {
    const QFont full = nameFont(1);
    qreal scale = 1;
    for (PresetButton* button : std::as_const(m_buttons)) {
        const QMargins margins = button->layout()->contentsMargins();
        const qreal width = button->width() - margins.left() - margins.right();
        // A button without usable width cannot be measured, so the old scale stays for the whole
        // row until a later resize.
        if (width <= 0) return;
        // The narrowest fit wins: names fitting at 1, 0.9 and 0.85 are all set at 0.85.
        scale = std::min(
            scale, TextLabel::fit(button->nameLabel()->fullText(), full, width, kSmallestNameScale).scale);
    }
    if (qFuzzyCompare(scale, m_scale)) return;
    m_scale = scale;
    for (PresetButton* button : std::as_const(m_buttons))
        button->setNameScale(scale);
}
