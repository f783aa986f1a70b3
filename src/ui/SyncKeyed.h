#pragma once

#include <QBoxLayout>
#include <QHash>
#include <QList>
#include <QSet>
#include <concepts>
#include <functional>

// Brings the widgets a layout holds for items in line with `items`, in order, from position
// `offset` on: widgets of keys no longer wanted are deleted, a new key gets `make(item)`, a kept
// widget gets `update(item, widget)` and is moved where it belongs. Each widget is kept by its
// key, so nothing is re-created. A key that repeats keeps its first place only.
template <typename Item, typename Key, typename W, typename KeyOf, typename Make, typename Update>
requires std::invocable<KeyOf&, const Item&>
void syncKeyed(QBoxLayout* layout, QHash<Key, W*>& widgets, const QList<Item>& items, KeyOf keyOf, Make make,
               Update update, int offset = 0) {
    QSet<Key> wanted;
    QList<const Item*> placed;
    for (const Item& item : items)
        if (!wanted.contains(keyOf(item))) {
            wanted.insert(keyOf(item));
            placed.append(&item);
        }
    for (auto it = widgets.begin(); it != widgets.end();) {
        if (!wanted.contains(it.key())) {
            delete it.value();
            it = widgets.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = 0; i < placed.size(); ++i) {
        const Item& item = *placed[i];
        W*& widget = widgets[keyOf(item)];
        if (!widget) {
            widget = make(item);
            layout->insertWidget(offset + i, widget);
            continue;
        }
        update(item, widget);
        if (layout->indexOf(widget) != offset + i) {
            layout->removeWidget(widget);
            layout->insertWidget(offset + i, widget);
        }
    }
}

// The same for plain keys whose widgets need no update: `make(key)` builds a new key's widget.
template <typename Key, typename W, typename Make>
void syncKeyed(QBoxLayout* layout, QHash<Key, W*>& widgets, const QList<Key>& keys, Make make,
               int offset = 0) {
    syncKeyed(
        layout, widgets, keys, std::identity(), make, [](const Key&, W*) {}, offset);
}
