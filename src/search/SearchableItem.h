#pragma once

#include <QString>

// One thing the search can find: a page, a tweak or a system action.
struct SearchableItem {
    QString id;    // unique among every item ever ranked by one engine, which caches by it
    QString title; // a match here counts more
    QString body;  // further words to match: descriptions, keywords, identifiers

    bool operator==(const SearchableItem&) const = default;
};
