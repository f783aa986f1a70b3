#pragma once

// Brings the application and its window "main" to the front. On macOS: activate the
// application ignoring other apps, then make the first window with identifier "main" key and
// order it front. Call on the main thread.
class AppActivator {
public:
    virtual ~AppActivator() = default;

    virtual void activate() = 0;

    // The activator in use: the system's unless a test installed another; nullptr goes back.
    static AppActivator& current();
    static void setCurrent(AppActivator* activator);
};
