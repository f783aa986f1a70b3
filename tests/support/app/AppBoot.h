#pragma once
// The application as it starts inside the simulated Mac, without the menu-bar window: the
// migration, the real model and its window "main", shown. For the programs and tests that drive
// the whole application (the gallery, the input tests).

#include "app/AppModel.h"
#include "app/shell/MainWindow.h"

#include <functional>

class AppBoot {
public:
    AppBoot();

    AppModel& model() { return m_model; }
    MainWindow& window() { return m_window; }

    // Waits until boot has ended: its chain is finished and the window has its launch frame.
    bool boot(int timeoutMs = 60000);

    // What settling waits for besides its condition and the end of every animation: the
    // background pool going idle, or (for a state that holds work open on purpose) nothing.
    enum class Wait { idle, busy };
    // Waits until `condition` holds (when given), no animation in the visible windows runs and,
    // with Wait::idle, the background pool is idle; false when that did not happen in time.
    static bool settle(const std::function<bool()>& condition = {}, Wait wait = Wait::idle,
                       int timeoutMs = 20000);

private:
    bool m_migrated;
    AppModel m_model;
    MainWindow m_window;
};
