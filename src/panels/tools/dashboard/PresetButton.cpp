#include "panels/tools/dashboard/PresetButton.h"

#include "ui/Boxes.h"
#include "ui/ClickCursor.h"
#include "ui/FocusRing.h"
#include "ui/Spinner.h"
#include "ui/SymbolView.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <algorithm>

namespace {
constexpr qreal kRadius = 10;
constexpr qreal kNameSize = 11;
constexpr qreal kSmallestNameScale = 0.8;
constexpr int kSpacing = 8;

QFont nameFont(qreal scale) {
    QFont font = Theme::font(kNameSize, QFont::Medium);
    font.setPointSizeF(font.pointSizeF() * scale);
    return font;
}
} // namespace

PresetButton::PresetButton(const Preset& preset, QWidget* parent) : QAbstractButton(parent), m_id(preset.id) {
    setText(preset.name);
    setToolTip(preset.name + QLatin1Char('\n') + preset.blurb);
    setAccessibleName(preset.name);
    setAccessibleDescription(preset.blurb);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    clickCursor(this);
    // Like every button: focus by the keyboard only, never from a click.
    setFocusPolicy(Qt::TabFocus);
    FocusRing::setShape(this, FocusRing::rounded(kRadius));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 13, 4, 13);
    // The row shares its width equally among the presets, whatever their names ask for.
    column->setSizeConstraint(QLayout::SetNoConstraint);
    column->setSpacing(5);
    auto* glyphLayout = new QHBoxLayout;
    auto* glyph = Boxes::holder(glyphLayout);
    m_symbol = new SymbolView(preset.icon, 16, Theme::primary());
    m_spinner = new Spinner(ControlSize::small);
    m_spinner->hide();
    glyphLayout->addWidget(m_symbol, 0, Qt::AlignCenter);
    glyphLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    glyph->setFixedHeight(std::max(m_symbol->sizeHint().height(), m_spinner->sizeHint().height()));
    // The row picks the size the names share. The line keeps its full-size height, so every
    // button stays as high at any size.
    m_name = new TextLabel(preset.name, kNameSize, QFont::Medium, Theme::primary());
    m_name->setAlignment(Qt::AlignCenter);
    m_name->setFixedHeight(m_name->sizeHint().height());
    column->addWidget(glyph);
    column->addWidget(m_name);
    for (QWidget* child : {glyph, static_cast<QWidget*>(m_symbol), static_cast<QWidget*>(m_spinner),
                           static_cast<QWidget*>(m_name)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PresetButton::setBusy(bool busy) {
    if (busy == m_busy) return;
    m_busy = busy;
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
    painter.setOpacity(Theme::opacity(this) * (isDown() ? 0.7 : 1.0));
    const QRectF r = QRectF(rect());
    QPainterPath tile;
    tile.addRoundedRect(r, kRadius, kRadius);
    painter.fillPath(tile, Theme::secondary().withOpacity(0.08).resolved());
    const QRectF inner = r.adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath border;
    border.addRoundedRect(inner, kRadius - 0.5, kRadius - 0.5);
    painter.strokePath(border, QPen(Theme::hairline().resolved(), 1));
}

PresetRow::PresetRow(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void PresetRow::addButton(PresetButton* button) {
    button->setParent(this);
    m_buttons << button;
    m_arranged.reset();
    button->show();
    updateGeometry();
    // A row not yet on screen has no width of its own: arranging it at its default width would
    // try every wrapping and shrink every name, only to be redone at the first resize.
    if (isVisible()) place();
}

const QList<qreal>& PresetRow::nameAdvances() const {
    // Every arrangement and size hint compares the names at full size: shaped once each.
    const QFont full = nameFont(1);
    if (m_advances.size() != m_buttons.size() || m_advanceFont != full) {
        m_advanceFont = full;
        m_advances.clear();
        const QFontMetricsF metrics(full);
        for (const PresetButton* button : m_buttons)
            m_advances << metrics.horizontalAdvance(button->nameLabel()->fullText());
    }
    return m_advances;
}

PresetRow::Arrangement PresetRow::arrange(int width) const {
    // Layouts ask for the same width several times in a pass.
    if (m_arranged && m_arranged->first == width) return m_arranged->second;
    const Arrangement arrangement = arrangeAnew(width);
    m_arranged = {width, arrangement};
    return arrangement;
}

PresetRow::Arrangement PresetRow::arrangeAnew(int width) const {
    const int count = int(m_buttons.size());
    if (count == 0 || width <= 0) return {std::max(count, 1), 1};
    const QFont full = nameFont(1);
    const QList<qreal>& advances = nameAdvances();
    const qsizetype widest = std::max_element(advances.begin(), advances.end()) - advances.begin();
    const QMargins margins = m_buttons.first()->layout()->contentsMargins();
    Arrangement arrangement{1, kSmallestNameScale};
    int tried = 0;
    for (int rows = 1; rows <= count; ++rows) {
        const int columns = (count + rows - 1) / rows;
        if (columns == tried) continue;
        tried = columns;
        const qreal textWidth =
            (width - kSpacing * (columns - 1)) / qreal(columns) - margins.left() - margins.right();
        arrangement = {columns, 1};
        bool whole = true;
        const auto fit = [&](qsizetype at) {
            // A name that fits at full size needs no fitting; one far too wide even at the
            // smallest size (the width grows about linearly with the size) would be cut there,
            // and trying the sizes in between would load a font for each.
            if (advances[at] <= textWidth) return;
            if (advances[at] * kSmallestNameScale > textWidth * 1.1) {
                arrangement.scale = std::min(arrangement.scale, kSmallestNameScale);
                whole = false;
                return;
            }
            const QString& name = m_buttons[at]->nameLabel()->fullText();
            const TextLabel::Fit fitted = TextLabel::fit(name, full, textWidth, kSmallestNameScale);
            arrangement.scale = std::min(arrangement.scale, fitted.scale);
            whole = whole && fitted.text == name;
        };
        // The widest name first: most arrangements fail on it alone.
        fit(widest);
        if (!whole) continue;
        for (qsizetype at = 0; at < count; ++at)
            fit(at);
        if (whole) return arrangement;
    }
    return arrangement;
}

int PresetRow::rowsOf(int columns) const {
    return columns > 0 ? int((m_buttons.size() + columns - 1) / columns) : 0;
}

int PresetRow::buttonHeight() const {
    return m_buttons.isEmpty() ? 0 : m_buttons.first()->sizeHint().height();
}

int PresetRow::heightForWidth(int width) const {
    const int rows = rowsOf(arrange(width).columns);
    return rows * buttonHeight() + std::max(rows - 1, 0) * kSpacing;
}

QSize PresetRow::sizeHint() const {
    // One row, every name at its full size.
    const QList<qreal>& advances = nameAdvances();
    const qreal widest = advances.isEmpty() ? 0 : *std::max_element(advances.begin(), advances.end());
    const QMargins margins =
        m_buttons.isEmpty() ? QMargins() : m_buttons.first()->layout()->contentsMargins();
    const int count = int(m_buttons.size());
    const int width =
        qCeil((widest + margins.left() + margins.right()) * count) + kSpacing * std::max(count - 1, 0);
    return QSize(width, heightForWidth(width));
}

QSize PresetRow::minimumSizeHint() const {
    return QSize(0, buttonHeight());
}

void PresetRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void PresetRow::place() {
    if (m_buttons.isEmpty()) return;
    const Arrangement arrangement = arrange(width());
    if (!qFuzzyCompare(arrangement.scale, m_scale)) {
        m_scale = arrangement.scale;
        for (PresetButton* button : std::as_const(m_buttons))
            button->setNameScale(m_scale);
    }
    if (arrangement.columns != m_columns) {
        m_columns = arrangement.columns;
        updateGeometry();
    }
    const qreal buttonWidth = (width() - kSpacing * (m_columns - 1)) / qreal(m_columns);
    const int height = buttonHeight();
    for (int i = 0; i < m_buttons.size(); ++i) {
        const qreal left = (i % m_columns) * (buttonWidth + kSpacing);
        const int x = qRound(left);
        m_buttons[i]->setGeometry(x, (i / m_columns) * (height + kSpacing), qRound(left + buttonWidth) - x,
                                  height);
    }
}
