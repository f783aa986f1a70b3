#pragma once

#include <QWidget>

// The welcome page draws the glyph and its shadow itself, where its place holder sits, so
// that the shadow is not clipped and takes no room.
class WelcomePage : public QWidget {
public:
    QWidget* glyph = nullptr;

protected:
    void paintEvent(QPaintEvent*) override;
};
