#pragma once

#include "app/Panel.h"

#include <QPointer>
#include <QWidget>
#include <chrono>
#include <optional>

class AppModel;
class KeyedClearTimer;
class QSplitter;
class SheetPresenter;
class Toast;
class WaitClock;

// The main window's content: the sidebar and the detail in a split view, the detail showing the
// search results while the model is searching and the selected panel's view otherwise, the scan
// and onboarding sheets, and the status line's toast. It keeps nothing of its own: all it shows
// comes from the model and the engine.
class MainWindowView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::chrono::milliseconds toastWait{2600};
        WaitClock* clock = nullptr; // none: real timers
    };

    explicit MainWindowView(AppModel& model, QWidget* parent = nullptr);
    MainWindowView(AppModel& model, Options options, QWidget* parent = nullptr);
    ~MainWindowView() override;

    QSplitter* splitter() const { return m_splitter; }
    QWidget* sidebar() const { return m_sidebar; }
    // The neutral widget that holds the keyboard focus while no control has it.
    QWidget* focusRest() const { return m_focusRest; }
    QWidget* detail() const { return m_detail; }
    // The view the detail shows now (none while the window is closed).
    QWidget* detailView() const { return m_view; }
    Toast* toast() const { return m_toast; }
    SheetPresenter* scanSheet() const { return m_scanSheet; }
    SheetPresenter* onboardingSheet() const { return m_onboardingSheet; }

    // The scan sheet is shown exactly while a scan's progress or summary is present, and the
    // user can dismiss it only once the progress is gone.
    static bool scanSheetShown(bool progress, bool summary) { return progress || summary; }
    static bool scanSheetDismissable(bool progress) { return !progress; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void route();
    void dropView();

    AppModel& m_model;
    QSplitter* m_splitter;
    QWidget* m_focusRest;
    QWidget* m_sidebar;
    QWidget* m_detail;
    QPointer<QWidget> m_view;
    // What m_view shows: none for the search results.
    std::optional<Panel> m_viewPanel;
    Toast* m_toast;
    KeyedClearTimer* m_toastTimer;
    SheetPresenter* m_scanSheet;
    SheetPresenter* m_onboardingSheet;
};
