#pragma once

// Brings the application and its window "main" to the front. On macOS: activate the
// application ignoring other apps, then make the first window with identifier "main" key and
// order it front. Call on the main thread.
class AppActivator {
public:
    virtual ~AppActivator() = default;

    virtual void activate() = 0;

    // The activator in use; nullptr goes back to none. The application installs the window
    // system's (AppActivatorLinux, in the widget-side library) at start, tests a fake; until
    // then activating does nothing, which keeps this half free of the GUI modules.
    static AppActivator& current();
    static void setCurrent(AppActivator* activator);
};
