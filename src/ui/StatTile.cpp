/*
 * Lays out a symbol, a title over a value, and a trend line in one card, and keeps them in step
 * with the tile's own state. Most setters store their value and call refresh, which hands the
 * stored state to the child views and describes the tile to assistive technology again. The symbol
 * image and the trend's tint are held by the child views alone, so their setters go straight
 * there.
 */
#include "ui/StatTile.h"

#include "ui/Boxes.h"
#include "ui/Labels.h"
#include "ui/StableSlot.h"
#include "ui/SymbolView.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/UiAccessibility.h"

#include <QBoxLayout>
#include <algorithm>

StatTile::StatTile(const QString& title, const QString& value, const QString& systemImage, bool accent,
                   const QList<double>& trend, const QColor& trendTint, PeakLabel trendPeakLabel,
                   QWidget* parent)
    : Card(Theme::statusPadding, parent), titleText(title), valueText(value), trendValues(trend),
      peakLabel(std::move(trendPeakLabel)), symbol(new SymbolView(systemImage, 20)),
      titleLabel(Labels::selectable(title, 11, QFont::Normal, Theme::secondary())),
      valueLabel(Labels::selectable(value, 17, QFont::DemiBold)), sparkline(new Sparkline), accented(accent) {
    symbol->setFixedWidth(30);
    valueLabel->setMinimumScaleFactor(0.7);
    // An invalid colour, the parameter's default, stands for the accent colour.
    sparkline->setTint(trendTint.isValid() ? trendTint : Theme::accent());
    sparkline->setCapacity(90);
    // With a capacity of 90 the points lie 89 / (90 - 1) = 1 pixel apart.
    sparkline->setFixedSize(89, 28);

    auto* row = Boxes::row(this, 13);
    row->addWidget(symbol, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(titleLabel);
    // A new value repaints its line and moves nothing.
    texts->addWidget(new StableSlot(valueLabel));
    row->addLayout(texts, 1);
    row->addSpacing(0); // with the spacing on both sides this is the minimum gap of 13
    row->addWidget(sparkline, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    refresh();
}

void StatTile::setTitle(const QString& title) {
    titleText = title;
    titleLabel->setText(title);
    refresh();
}

void StatTile::setValue(const QString& value) {
    valueText = value;
    valueLabel->setText(value);
    refresh();
}

void StatTile::setSystemImage(const QString& systemImage) {
    symbol->setSystemName(systemImage);
}

void StatTile::setAccent(bool accent) {
    accented = accent;
    refresh();
}

void StatTile::setTrend(const QList<double>& trend) {
    trendValues = trend;
    refresh();
}

void StatTile::setTrendTint(const QColor& tint) {
    sparkline->setTint(tint);
}

void StatTile::setTrendPeakLabel(PeakLabel label) {
    peakLabel = std::move(label);
    refresh();
}

QList<Sparkline::GridLevel> StatTile::gridLevels(const QList<double>& trend, const PeakLabel& label) {
    // Calling an empty std::function throws, so a missing label ends here with no grid.
    if (!label) return {};
    // The line is drawn at the trend's top, which is at least 1; it is named by the real peak,
    // so a trend of zeros does not read as a rate that never happened.
    const double peak = trend.isEmpty() ? 0 : *std::max_element(trend.begin(), trend.end());
    return {Sparkline::GridLevel{1, label(peak)}};
}

bool StatTile::showsTrend() const {
    // A single value gives Sparkline::trace no segment to add.
    return trendValues.size() >= 2;
}

// Cheap to call after any change: the symbol's colour, the trend's values and its grid levels are
// each compared by their views, which repaint only for a difference. Fields must be stored before
// the call.
void StatTile::refresh() {
    symbol->setColor(accented ? DynamicColor(Theme::accent()) : Theme::secondary());
    sparkline->setValues(trendValues);
    sparkline->setGridLevels(gridLevels(trendValues, peakLabel));
    sparkline->setVisible(showsTrend());
    UiAccessibility::describe(this, QAccessible::StaticText, titleText, valueText);
}

QWidget* StatTile::valueView() const {
    return valueLabel;
}
