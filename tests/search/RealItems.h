/*
 * Turns a fixed table of pages and the entries of TweakCatalog into SearchableItem lists for
 * ranking tests. An id is the prefix page:, tweak: or action: joined to a title or key, so ids
 * from different lists cannot collide. Each call builds a new list, which the caller may reorder
 * freely.
 */
#pragma once

// The searchable items of the application: the seven pages, the catalogued tweaks and the system
// actions, with the ids, titles and bodies the application model gives them.

#include "search/SearchableItem.h"
#include "tweaks/TweakCatalog.h"

#include <QList>
#include <QStringList>

inline QList<SearchableItem> realPageItems() {
    const struct {
        const char* title;
        const char* subtitle;
    } pages[] = {
        {"Dashboard", "Overview, live CPU / memory / network"},
        {"Favorites", "Your pinned tweaks"},
        {"Benchmark", "CPU & disk speed tests"},
        {"Quick Actions", "One-tap system actions"},
        {"Process Priority", "Renice network & UI processes"},
        {"Disk Cleanup", "Reclaim space from caches, Xcode, Docker"},
        {"Services", "Background launchd jobs — MySQL, PHP, nginx, updaters. Stop or disable them"},
    };
    QList<SearchableItem> items;
    for (const auto& p : pages) {
        const QString title = QString::fromUtf8(p.title);
        // A page has no key, so its title serves in the id as well: "Disk Cleanup" becomes
        // "page:Disk Cleanup".
        items.append({QStringLiteral("page:") + title, title, QString::fromUtf8(p.subtitle)});
    }
    return items;
}

inline SearchableItem realTweakItem(const Tweak& tweak) {
    QStringList tags;
    for (TweakTag tag : allTweakTags()) { // the set has no order; this one is fixed
        if (tweak.hasTag(tag)) tags.append(rawValue(tag));
    }
    QStringList gains;
    for (Gain gain : tweak.gains())
        gains.append(label(gain));
    // Category, tags, gain labels and key all go into the body, so a query can find a tweak by
    // words its title lacks, such as the gain "Better battery".
    const QString body = tweak.summary + u' ' + rawValue(tweak.category) + u' ' + tags.join(u' ') + u' ' +
                         gains.join(u' ') + u' ' + tweak.key;
    return {QStringLiteral("tweak:") + tweak.key, tweak.title, body};
}

inline QList<SearchableItem> realTweakItems() {
    QList<SearchableItem> items;
    for (const Tweak& tweak : TweakCatalog::all())
        items.append(realTweakItem(tweak));
    return items;
}

inline QList<SearchableItem> realActionItems() {
    QList<SearchableItem> items;
    for (const SystemAction& action : TweakCatalog::actions())
        items.append(
            {QStringLiteral("action:") + action.key, action.title, action.summary + u' ' + action.key});
    return items;
}
