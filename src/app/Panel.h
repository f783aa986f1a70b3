#pragma once

#include "tweaks/Tweak.h"

#include <QHash>
#include <optional>

// What the main window's detail shows: a tweak category's list, or one of seven fixed panels.
class Panel {
public:
    enum class Kind {
        category,
        dashboard,
        favorites,
        benchmark,
        actions,
        processPriority,
        diskCleanup,
        services
    };

    static Panel category(TweakCategory category) { return Panel(Kind::category, category); }
    static Panel dashboard() { return Panel(Kind::dashboard); }
    static Panel favorites() { return Panel(Kind::favorites); }
    static Panel benchmark() { return Panel(Kind::benchmark); }
    static Panel actions() { return Panel(Kind::actions); }
    static Panel processPriority() { return Panel(Kind::processPriority); }
    static Panel diskCleanup() { return Panel(Kind::diskCleanup); }
    static Panel services() { return Panel(Kind::services); }

    Kind kind() const { return m_kind; }
    // The category of a category panel; none for the fixed panels.
    std::optional<TweakCategory> tweakCategory() const {
        if (m_kind != Kind::category) return std::nullopt;
        return m_category;
    }

    // The category counts only for category panels.
    friend bool operator==(const Panel& a, const Panel& b) {
        return a.m_kind == b.m_kind && (a.m_kind != Kind::category || a.m_category == b.m_category);
    }

private:
    explicit Panel(Kind kind, TweakCategory category = TweakCategory::performance)
        : m_kind(kind), m_category(category) {}
    Kind m_kind;
    TweakCategory m_category;
};

inline size_t qHash(const Panel& panel, size_t seed = 0) noexcept {
    const size_t kind = ::qHash(static_cast<int>(panel.kind()), seed);
    if (auto c = panel.tweakCategory()) return ::qHash(static_cast<int>(*c), kind);
    return kind;
}
