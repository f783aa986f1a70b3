#pragma once

#include "ui/Card.h"
#include "ui/Sparkline.h"

#include <functional>
#include <optional>

class SymbolView;
class TextLabel;

// A small card: a symbol, a caption, a value and, with at least two trend values, a trend line.
// Assistive technology reads it as one element: its title as label, its value as value.
class StatTile : public Card {
    Q_OBJECT
public:
    using PeakLabel = std::function<QString(double)>;

    StatTile(const QString& title, const QString& value, const QString& systemImage, bool accent = false,
             const QList<double>& trend = {}, const QColor& trendTint = QColor(),
             PeakLabel trendPeakLabel = {}, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setValue(const QString& value);
    void setSystemImage(const QString& systemImage);
    void setAccent(bool accent);
    void setTrend(const QList<double>& trend);
    void setTrendTint(const QColor& tint);
    void setTrendPeakLabel(PeakLabel label);

    // The trend's grid: one level at the top named by the peak label applied to the largest
    // value (0 for no values), or none without a peak label.
    static QList<Sparkline::GridLevel> gridLevels(const QList<double>& trend, const PeakLabel& peakLabel);
    bool showsTrend() const;
    // The value's own view, for a caller that animates a change of it.
    QWidget* valueView() const;

private:
    void refresh();
    QString titleText;
    QString valueText;
    QList<double> trendValues;
    PeakLabel peakLabel;
    SymbolView* symbol;
    TextLabel* titleLabel;
    TextLabel* valueLabel;
    Sparkline* sparkline;
    bool accented;
};
