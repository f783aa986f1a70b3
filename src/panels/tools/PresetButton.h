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
};
