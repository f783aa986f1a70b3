#pragma once

#include "ui/DynamicColor.h"

#include <QWidget>

// One symbol image at a size in points, in a colour that follows the appearance.
class SymbolView : public QWidget {
    Q_OBJECT
public:
    explicit SymbolView(const QString& systemName = QString(), qreal size = 13,
                        const DynamicColor& color = DynamicColor(), QWidget* parent = nullptr);

    void setSystemName(const QString& name);
    void setSymbolSize(qreal size);
    void setColor(const DynamicColor& color);
    QString systemName() const { return symbol; }
    DynamicColor color() const { return ink; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol;
    qreal points;
    DynamicColor ink;
};
