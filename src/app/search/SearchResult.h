#pragma once

#include "app/Panel.h"
#include "tweaks/SystemAction.h"
#include "tweaks/Tweak.h"

#include <QHash>
#include <QString>
#include <variant>

// One panel the search can find.
struct SearchPage {
    Panel panel;
    QString title; // also its identity
    QString subtitle;
    QString icon;

    const QString& id() const { return title; }
    friend bool operator==(const SearchPage&, const SearchPage&) = default;
};

inline size_t qHash(const SearchPage& page, size_t seed = 0) noexcept {
    return qHashMulti(seed, page.panel, page.title, page.subtitle, page.icon);
}

// One row of the search results: a page, a tweak or a system action. Its id is the id of the
// searchable item it came from.
struct SearchResultRow {
    enum class Kind { page, tweak, action };
    std::variant<SearchPage, Tweak, SystemAction> payload;

    Kind kind() const { return Kind(payload.index()); }
    const SearchPage* page() const { return std::get_if<SearchPage>(&payload); }
    const Tweak* tweak() const { return std::get_if<Tweak>(&payload); }
    const SystemAction* action() const { return std::get_if<SystemAction>(&payload); }
    QString id() const;
};
