#pragma once

#include "platform/AppActivator.h"

// Finds the first top-level widget, else window, whose object name is "main", raises it and
// asks the window system to activate it. Nothing happens when there is none.
class AppActivatorLinux : public AppActivator {
public:
    void activate() override;
};
