#pragma once

class QWidget;

// Keeps a window-modal window (a sheet, an alert) in front of the window it belongs to. On the
// Mac such a window is part of its window; here it is a window of its own, and raising or
// activating the window under it (the reactivation step after a password prompt, "Open Zenlar",
// a window manager's click) would bury it there, leaving a window that takes no clicks.
class InFront {
public:
    InFront() = delete;

    // From now until `modal` goes: whenever its parent's window is exposed or raised, `modal`
    // is raised over it straight after; whenever that window is activated, `modal` becomes the
    // active window instead, its focus on the control that had it.
    static void keep(QWidget* modal);
    // The same at once, for a `modal` on screen; with `keys`, it also becomes the active window.
    static void bringForward(QWidget* modal, bool keys);
};
