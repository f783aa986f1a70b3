#pragma once

#include <QRectF>
#include <QSizeF>
#include <optional>

class QWidget;

// The main window's default size: 80 % of the main screen's visible frame (1152 x 720 without a
// screen), at least 880 x 620. Not rounded.
QSizeF defaultWindowSize(std::optional<QSizeF> mainVisible);
// A frame of `size` centred on `targetVisible`.
QRectF launchFrame(QSizeF size, QRectF targetVisible);

// Gives the window "main" its launch frame once per process: the default size from the primary
// screen, centred on the window's own screen (else the primary one). The step is queued from
// the first show, never run inside it; without any screen nothing happens and a later show
// can still apply it.
class LaunchFrameSetter {
public:
    LaunchFrameSetter() = delete;

    static void schedule(QWidget* window);
    static bool applied();
    // The client size and frame position for `window` now; false without a screen.
    static bool frameStep(QWidget* window);
};
