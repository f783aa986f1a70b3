/*
 * Draws one gain as a small pill. The constructor lays out the gain's symbol, its label and an up
 * arrow once, and paintEvent puts the tinted background under them.
 */
#include "panels/tweaks/GainChip.h"

#include "ui/SymbolView.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QBoxLayout>
#include <QPainter>

GainChip::GainChip(Gain gain, QWidget* parent) : QWidget(parent), m_gain(gain) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 3, 8, 3);
    layout->setSpacing(4);
    layout->addWidget(new SymbolView(symbol(gain), 11, Theme::accent()), 0, Qt::AlignVCenter);
    layout->addWidget(new TextLabel(label(gain), 11, QFont::DemiBold, Theme::secondary()), 0,
                      Qt::AlignVCenter);
    layout->addWidget(new SymbolView(QStringLiteral("arrow.up"), 8, Theme::accent()), 0, Qt::AlignVCenter);
    // Fixed both ways, so a wider row leaves the chip at its size hint and doesn't stretch the
    // pill.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void GainChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(Theme::opacity(this));
    QColor fill = Theme::accent();
    fill.setAlphaF(0.10f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const QRectF r = QRectF(rect());
    // A radius of half the height makes the ends full half circles: a chip 20 high gets a radius
    // of 10.
    painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
}
