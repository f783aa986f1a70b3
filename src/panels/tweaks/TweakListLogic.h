#pragma once
// What a tweak list shows, as plain values.

#include "tweaks/Tweak.h"

#include <QString>

// A category of tweaks, or the user's favourites.
struct TweakSection {
    enum class Kind { category, favorites };
    Kind kind = Kind::favorites;
    TweakCategory category = TweakCategory::performance; // meaningful for `category` only

    static TweakSection favorites() { return {}; }
    static TweakSection of(TweakCategory category) { return {Kind::category, category}; }

    friend bool operator==(const TweakSection& a, const TweakSection& b) {
        return a.kind == b.kind && (a.kind == Kind::favorites || a.category == b.category);
    }
};

namespace TweakListLogic {

struct Header {
    QString icon;
    QString title;
    QString blurb;
    friend bool operator==(const Header&, const Header&) = default;
};
Header header(const TweakSection& section);

struct EmptyState {
    QString icon;
    QString title;
    QString message;
    friend bool operator==(const EmptyState&, const EmptyState&) = default;
};
EmptyState emptyState();

} // namespace TweakListLogic
