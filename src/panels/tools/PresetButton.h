#pragma once

#include "tweaks/Preset.h"

#include <QAbstractButton>

class Spinner;
class SymbolView;
class TextLabel;

// One preset of the dashboard: its symbol over its name on a faint rounded tile, its blurb as
// tooltip. While a batch runs it is disabled and a spinner stands in place of the symbol.
class PresetButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PresetButton(const Preset& preset, QWidget* parent = nullptr);

    const QString& presetId() const { return m_id; }
    void setBusy(bool busy);
    bool busy() const { return m_busy; }
    Spinner* spinner() const { return m_spinner; }
    SymbolView* symbol() const { return m_symbol; }
    TextLabel* nameLabel() const { return m_name; }
    // The name's font as a fraction of its 11 points; a name too wide at it is cut.
    void setNameScale(qreal scale);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_id;
    bool m_busy = false;
    SymbolView* m_symbol;
    Spinner* m_spinner;
    TextLabel* m_name;
    qreal m_nameScale = 1;
};

// The dashboard's presets side by side, sharing the row's width equally. Their names share one
// font size: the largest, down to 0.8 of it, at which every name fits its button; a name that
// does not fit even then is cut with an ellipsis, so no button looks larger than its neighbours.
class PresetRow : public QWidget {
    Q_OBJECT
public:
    explicit PresetRow(QWidget* parent = nullptr);
    void addButton(PresetButton* button);
    qreal nameScale() const { return m_scale; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitNames();
    QList<PresetButton*> m_buttons;
    qreal m_scale = 1;
};
