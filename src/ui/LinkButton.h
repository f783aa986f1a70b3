#pragma once

#include "ui/DynamicColor.h"

#include <QAbstractButton>
#include <optional>

// A button drawn as a link: its text in the accent colour, no bezel, the pointing hand over it.
class LinkButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit LinkButton(const QString& text, qreal size = 13, QWidget* parent = nullptr);
    // A quieter one, its text in `colour`, centred with a pixel of room on either side.
    LinkButton(const QString& text, const DynamicColor& colour, qreal size = 13, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<DynamicColor> m_colour;
};
