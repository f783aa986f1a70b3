#pragma once

#include <QAbstractButton>

// A button drawn as a link: its text in the accent colour, no bezel, the pointing hand over it.
class LinkButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit LinkButton(const QString& text, qreal size = 13, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
