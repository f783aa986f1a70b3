#pragma once

#include <optional>

// The system's Reduce Motion and Reduce Transparency settings. On macOS these are the
// accessibility display options of the workspace; Linux has no equivalent, so both are off
// unless set here (tests set them; nullopt goes back to off). A change repaints every widget.
class AccessibilityPrefs {
public:
    AccessibilityPrefs() = delete;

    static bool reduceMotion();
    static bool reduceTransparency();

    static void setReduceMotion(std::optional<bool> on);
    static void setReduceTransparency(std::optional<bool> on);
};
