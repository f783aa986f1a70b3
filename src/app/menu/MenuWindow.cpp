/*
 * Hosts the menu's content in a top-level window and decides where that window stands. The content
 * is built on first need by view(), which both setVisible() and openAt() call before anything is
 * shown. From the tray the path is toggleAt(), then openAt(), which sizes, places, shows and
 * activates the window in that order.
 */
#include "app/menu/MenuWindow.h"

#include "app/AppModel.h"
#include "ui/Boxes.h"
#include "ui/FocusRing.h"
#include "ui/KeyboardFocus.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCursor>
#include <QDialog>
#include <QScreen>

MenuWindow::MenuWindow(AppModel& model, bool ordinaryWindow, MenuView::Options options, QWidget* parent)
    : QWidget(parent, ordinaryWindow ? Qt::Window : Qt::Tool | Qt::FramelessWindowHint), m_model(model),
      m_options(options), m_ordinary(ordinaryWindow) {
    setObjectName(QStringLiteral("menuWindow"));
    setWindowTitle(QStringLiteral("Zenlar"));
    // The toolkit's own focus rings stay off: FocusRing draws them, for keyboard focus only.
    setAttribute(Qt::WA_MacShowFocusRect, false);
    FocusRing::install();
    auto* layout = Boxes::column(this, -1);
    // The window keeps to its content's size hint, growing and shrinking as rows come and go.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

MenuView* MenuWindow::view() {
    // Built when first needed: with a tray the window may never open, and at launch its content
    // would otherwise stand between the start and the first paint of "main".
    if (m_view) return m_view;
    m_view = new MenuView(m_model, m_options);
    layout()->addWidget(m_view);
    // Placed here only when the content is made, so a later plain show() leaves the window where
    // the user put it.
    if (m_ordinary) {
        adjustSize();
        if (QScreen* screen = QGuiApplication::primaryScreen())
            move(topRightFrame(size(), screen->availableGeometry()).topLeft());
    }
    return m_view;
}

void MenuWindow::setVisible(bool visible) {
    if (visible) view();
    QWidget::setVisible(visible);
}

QRect MenuWindow::dropDownFrame(QSize size, QRect anchor, QRect screen) {
    QRect frame(QPoint(anchor.center().x() - size.width() / 2, anchor.bottom() + 1), size);
    // The left edge is checked after the right, so it wins when the window is wider than the
    // screen.
    if (frame.right() > screen.right()) frame.moveRight(screen.right());
    if (frame.left() < screen.left()) frame.moveLeft(screen.left());
    if (frame.bottom() > screen.bottom()) frame.moveBottom(anchor.top() - 1); // a tray at the bottom
    return frame;
}

QRect MenuWindow::topRightFrame(QSize size, QRect screen) {
    // right() is the last pixel inside, hence the + 1: on a screen 1440 wide from 0, a width of
    // 288 starts at 1439 - 288 + 1 = 1152.
    return QRect(QPoint(screen.right() - size.width() + 1, screen.top()), size);
}

void MenuWindow::openAt(std::optional<QRect> anchor) {
    view();
    adjustSize();
    const QRect place = anchor ? *anchor : QRect(QCursor::pos(), QSize(1, 1));
    QScreen* screen = QGuiApplication::screenAt(place.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) move(dropDownFrame(size(), place, screen->availableGeometry()).topLeft());
    show();
    raise();
    activateWindow();
}

void MenuWindow::toggleAt(std::optional<QRect> anchor) {
    if (isVisible())
        hide();
    else
        openAt(anchor);
}

bool MenuWindow::focusNextPrevChild(bool next) {
    return KeyboardFocus::focusNextPrevChild(this, next,
                                             [this](bool n) { return QWidget::focusNextPrevChild(n); });
}

bool MenuWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowDeactivate && !m_ordinary && !findChild<QDialog*>()) hide();
    return QWidget::event(event);
}
