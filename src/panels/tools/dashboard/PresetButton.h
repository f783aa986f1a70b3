#pragma once

#include "tweaks/Preset.h"

#include <QAbstractButton>
#include <QFont>
#include <QList>
#include <optional>
#include <utility>

class Spinner;
class SymbolView;
class TextLabel;

// One preset of the dashboard: its symbol over its name on a faint rounded tile, its name and
// blurb as tooltip. While a batch runs it is disabled and a spinner stands in place of the symbol.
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

// The dashboard's presets in rows of equal buttons, 8 apart: as few rows as let every name fit
// its button at one font size (the largest, down to 0.8 of it, at which every name fits), so no
// name is cut and no button looks larger than its neighbours. Only a row too narrow for one
// name a line cuts one.
class PresetRow : public QWidget {
    Q_OBJECT
public:
    explicit PresetRow(QWidget* parent = nullptr);
    void addButton(PresetButton* button);
    qreal nameScale() const { return m_scale; }
    int columns() const { return m_columns; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Arrangement {
        int columns;
        qreal scale;
    };
    Arrangement arrange(int width) const;
    Arrangement arrangeAnew(int width) const;
    int rowsOf(int columns) const;
    int buttonHeight() const;
    void place();
    // The names' advances at full size, in the buttons' order.
    const QList<qreal>& nameAdvances() const;
    QList<PresetButton*> m_buttons;
    mutable QFont m_advanceFont;
    mutable QList<qreal> m_advances;
    qreal m_scale = 1;
    int m_columns = 0;
    mutable std::optional<std::pair<int, Arrangement>> m_arranged;
};
