#pragma once

#include "ui/DynamicColor.h"

#include <QAbstractButton>
#include <QWidget>

class QVBoxLayout;

// A disclosure group: a header button (an arrow that turns from pointing right to pointing
// down, an optional symbol and the title) over a body that shows only while expanded. Clicking
// the header, or Space on it, toggles the group. The title is drawn as it stands ("&" included);
// its size defaults to 13 points. The tint colours the arrow, the symbol and the title.
class Disclosure : public QWidget {
    Q_OBJECT
public:
    explicit Disclosure(const QString& title, const QString& systemImage = QString(), qreal titleSize = 13,
                        QWidget* parent = nullptr);

    bool isExpanded() const { return expanded; }
    void setExpanded(bool expanded);

    QString title() const;
    QAbstractButton* header() const;

    // The body's column: add the content here. Its spacing and the gap above it are the
    // caller's (both 0 at first).
    QVBoxLayout* bodyLayout() const { return bodyColumn; }
    QWidget* body() const { return bodyWidget; }
    void setBodySpacing(qreal spacing);
    void setBodyTopMargin(qreal margin);

    void setTint(const DynamicColor& color);
    DynamicColor tint() const { return ink; }

signals:
    // After every change of the expanded state, from a click or from setExpanded.
    void expandedChanged(bool expanded);

private:
    class Header;
    Header* headerButton;
    QWidget* bodyWidget;
    QVBoxLayout* bodyColumn;
    DynamicColor ink;
    bool expanded = false;
};
