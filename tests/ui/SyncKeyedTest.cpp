/*
 * Checks that syncKeyed brings a layout in line with a list of keyed items while reusing widgets.
 * Column supplies the key, make and update callbacks and records their calls, so a test can
 * compare what was made, updated and shown after each sync. The last test calls syncKeyed directly
 * with plain integers as keys.
 */
#include "ui/SyncKeyed.h"

#include <QBoxLayout>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct Item {
    QString key;
    QString text;
};

// A column with a fixed widget first, then one label per item.
struct Column {
    // Parent of the layout and its widgets, which is why nothing here deletes them.
    QWidget host;
    QVBoxLayout* layout = new QVBoxLayout(&host);
    QHash<QString, QLabel*> labels;
    int made = 0;
    QStringList updated;

    Column() { layout->addWidget(new QWidget); }

    // `updated` covers the latest call only, while `made` counts on across calls. The closing 1 is
    // the first position syncKeyed may use, leaving the fixed widget at 0.
    void sync(const QList<Item>& items) {
        updated.clear();
        syncKeyed(
            layout, labels, items, [](const Item& i) { return i.key; },
            [this](const Item& i) {
                ++made;
                return new QLabel(i.text);
            },
            [this](const Item& i, QLabel* label) {
                updated << i.key;
                label->setText(i.text);
            },
            1);
    }
    QStringList shown() const {
        QStringList texts;
        // Starts after the fixed widget, which is no QLabel and must not reach the cast.
        for (int i = 1; i < layout->count(); ++i)
            texts << static_cast<QLabel*>(layout->itemAt(i)->widget())->text();
        return texts;
    }
};

TEST(SyncKeyed, KeepsWidgetsByKeyUpdatesTheKeptAndPlacesThemInOrder) {
    Column column;
    column.sync({{"a", "A"}, {"b", "B"}, {"c", "C"}});
    QLabel* const b = column.labels.value("b");
    ASSERT_EQ(column.made, 3);
    EXPECT_TRUE(column.updated.isEmpty());

    column.sync({{"c", "C2"}, {"b", "B2"}, {"d", "D"}}); // a goes, d comes, the rest move
    // Three from the first call and one for "d"; "b" and "c" were updated instead.
    EXPECT_EQ(column.made, 4);
    EXPECT_EQ(column.updated, (QStringList{"c", "b"}));
    EXPECT_EQ(column.labels.value("b"), b);
    EXPECT_FALSE(column.labels.contains("a"));
    EXPECT_EQ(column.shown(), (QStringList{"C2", "B2", "D"}));
    EXPECT_EQ(column.layout->count(), 4); // the fixed widget and three labels, nothing left behind
}

TEST(SyncKeyed, ARepeatedKeyKeepsItsFirstPlaceOnly) {
    Column column;
    column.sync({{"a", "A"}, {"b", "B"}, {"a", "A again"}});
    // The second "a" neither makes a label nor changes the first one's text.
    EXPECT_EQ(column.made, 2);
    EXPECT_EQ(column.shown(), (QStringList{"A", "B"}));
}

TEST(SyncKeyed, PlainKeysNeedOnlyAMaker) {
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    QHash<int, QWidget*> widgets;
    // With no update callback and no start position, the widgets fill the layout from 0.
    syncKeyed(layout, widgets, QList<int>{1, 2}, [](int) { return new QWidget; });
    QWidget* const two = widgets.value(2);
    syncKeyed(layout, widgets, QList<int>{2}, [](int) { return new QWidget; });
    EXPECT_EQ(layout->count(), 1);
    // The same widget as before, moved up from position 1 once key 1 was gone.
    EXPECT_EQ(layout->itemAt(0)->widget(), two);
}

} // namespace
