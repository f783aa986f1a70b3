#pragma once

#include <QPainterPath>
#include <QPointer>
#include <QWidget>
#include <functional>

// The keyboard focus ring: while a control holds the focus it got from the keyboard (Tab,
// Shift-Tab or a shortcut), a ring in the accent colour hugs its shape from outside; focus
// from a click shows none, and a click on the ringed control takes its ring away. One ring follows the focus
// through the application. It lies over the control, a child of the control's window, lets every click
// through and keeps out of scrolled views where the control is scrolled partly out of sight.
// Following the focus, it also scrolls a control given the focus by the keyboard or the program
// (not by a click) just into sight with its ring, and gives a control that lost its focus because
// it was disabled or swapped for a stand-in its focus and look back when it returns, as long as
// nothing else took the focus meanwhile.
class FocusRing : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal lineWidth = 3;
    static constexpr qreal defaultRadius = 4;
    // The band of window background between an accent-filled control and its ring.
    static constexpr qreal standOff = 2;

    // A control's outline, in its own coordinates.
    using Shape = std::function<QPainterPath(const QWidget&)>;
    // The control's rectangle with rounded corners.
    static Shape rounded(qreal radius);
    // A capsule (ends of half its height) on `rect`, given in the control's coordinates.
    static QPainterPath capsule(const QRectF& rect);

    // How the ring follows `control`; without one it follows its rectangle, rounded by
    // `defaultRadius`.
    static void setShape(QWidget* control, const Shape& shape);
    // The control shows its focus itself and gets no ring.
    static void setOwnFocusLook(QWidget* control);
    // The control's outline changed while its size did not: the ring follows.
    static void reshape(const QWidget* control);
    // The control is, or no longer is, filled with the accent colour, into which a ring of that
    // colour would melt: its ring stands off it by a band of the window's background.
    static void setAccentFilled(QWidget* control, bool filled);
    static bool accentFilled(const QWidget& control);

    // Follows the focus from now on; once per application, setShape does it too.
    static void install();
    // `control` holds the focus and got it from the keyboard.
    static bool keyboardFocused(const QWidget* control);
    // The control the ring is drawn around now, if any.
    static QWidget* shownAround();
    // The outline the ring follows around `control`, in its coordinates.
    static QPainterPath shapeOf(const QWidget& control);

    // The ring's drawing: `lineWidth` wide outside `shape`, in the painter's coordinates; with
    // `standingOff`, outside a band `standOff` wide in the window's background around it.
    static void paint(QPainter& painter, const QPainterPath& shape, bool standingOff = false);
    // How far outside the control's outline the ring reaches.
    static qreal reach(const QWidget& control);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Tracker;
    static QPointer<Tracker>& trackerSlot();
    explicit FocusRing(QWidget* window);
    void follow(QWidget* control);
    void place();

    QPointer<QWidget> m_control;
};
