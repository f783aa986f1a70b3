#pragma once

#include "ui/DynamicColor.h"

#include <QAbstractButton>

// A plain button that is only its symbol: no chrome, the pointing hand over it.
class SymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    SymbolButton(const QString& systemName, qreal size, const DynamicColor& color, QWidget* parent = nullptr);

    QString systemName() const { return m_symbol; }
    DynamicColor color() const { return m_color; }
    void setSymbol(const QString& systemName, const DynamicColor& color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    qreal m_size;
    DynamicColor m_color;
};
