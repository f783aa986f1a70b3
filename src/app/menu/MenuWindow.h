#pragma once

#include "app/menu/MenuView.h"

#include <QRect>
#include <QWidget>
#include <optional>

class AppModel;

// The menu-bar extra's window: frameless, 288 wide, as tall as its content, dropping down under
// the tray icon (or at the pointer when the tray gives no place) and closing when it loses
// the focus, unless one of its dialogs is open. Without a tray it is an ordinary window at the
// top right of the screen, where a menu-bar window would drop down.
class MenuWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 288;

    MenuWindow(AppModel& model, bool ordinaryWindow, MenuView::Options options = {},
               QWidget* parent = nullptr);

    // Made at the first call (or the first showing).
    MenuView* view();
    void setVisible(bool visible) override;

    bool ordinaryWindow() const { return m_ordinary; }
    // Opens under `anchor` (the tray icon's place), else at the pointer.
    void openAt(std::optional<QRect> anchor);
    void toggleAt(std::optional<QRect> anchor);
    // The window's place: centred under `anchor` and kept on `screen`.
    static QRect dropDownFrame(QSize size, QRect anchor, QRect screen);
    static QRect topRightFrame(QSize size, QRect screen);

protected:
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    AppModel& m_model;
    MenuView::Options m_options;
    bool m_ordinary;
    MenuView* m_view = nullptr;
};
