#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class Sparkline;
class Spinner;
class TextLabel;
class MeterHeader;

// A percentage row: a coloured dot and label, an optional action chip, the whole percentage in
// 22 semibold, a trend line on a 0-100 scale (with at least two trend values) and a detail line.
// Assistive technology reads "<label>, <detail>" with the value "<p> percent".
class MetricMeter : public QWidget {
    Q_OBJECT
public:
    struct Action {
        QString label; // shown on the chip
        QString title; // tooltip and accessibility label
        QString systemImage;
        bool busy = false;
        std::function<void()> run;
    };

    MetricMeter(double value, const QString& label, const QString& detail, const QColor& tint,
                const QList<double>& trend = {}, std::optional<Action> action = std::nullopt,
                QWidget* parent = nullptr);

    void setValue(double value);
    void setLabel(const QString& label);
    void setDetail(const QString& detail);
    void setTint(const QColor& tint);
    void setTrend(const QList<double>& trend);
    void setAction(std::optional<Action> action);

    // The whole percentage shown: 0 for a value that is not finite or is 0 or below, else the
    // value capped at 100 and rounded half away from zero.
    static qint64 percent(double value);
    static QString accessibleLabel(const QString& label, const QString& detail);
    static QString accessibleValue(double value);

    bool showsTrend() const;
    // The action chip, or nullptr without an action.
    QAbstractButton* actionButton() const;

private:
    void refresh();
    double meterValue;
    QString labelText;
    QString detailText;
    QColor tintColor;
    QList<double> trendValues;
    MeterHeader* header;
    Sparkline* sparkline;
    TextLabel* detailLabel;
};

// The meter's action chip: symbol and label in a tinted capsule, or only a mini spinner (and
// disabled) while the action is busy.
class MeterActionButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit MeterActionButton(QWidget* parent = nullptr);
    void setAction(const MetricMeter::Action& action, const QColor& tint);
    bool busy() const { return isBusy; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Distance from the top to the text baseline (the spinner's bottom while busy).
    qreal baseline() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSizeF chipSize() const;
    QString symbol;
    QString text;
    QColor tint;
    bool isBusy = false;
    std::function<void()> run;
    Spinner* spinner;
};
