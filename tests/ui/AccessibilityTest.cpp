/*
 * Reads the widgets the way assistive technology does: Qt supplies each widget's
 * QAccessibleInterface, and the tests compare its role, name, value, state and children with what
 * should be announced. The helpers flatten a widget's accessible tree or read its invisible flag.
 * Some interfaces are kept across a change of the widget, so the tests also show that values and
 * states are read live.
 */
#include "Render.h"
#include "ui/GlyphTile.h"
#include "ui/HeroHeader.h"
#include "ui/MetricMeter.h"
#include "ui/Sparkline.h"
#include "ui/StatTile.h"
#include "ui/Theme.h"
#include "ui/ToggleSwitch.h"

#include <QAccessible>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
// Every interface below `root`, depth first.
void collect(QAccessibleInterface* root, QList<QAccessibleInterface*>& out) {
    // The root goes in first and is used without a check, so it must not be null; children that
    // come back null are skipped.
    out << root;
    for (int i = 0; i < root->childCount(); ++i)
        if (QAccessibleInterface* child = root->child(i)) collect(child, out);
}

QList<QAccessibleInterface*> tree(QWidget* widget) {
    QList<QAccessibleInterface*> out;
    collect(QAccessible::queryAccessibleInterface(widget), out);
    return out;
}

bool hidden(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget)->state().invisible;
}
} // namespace

TEST(Accessibility, componentsReadAsTheirElements) {
    // The hero header: one heading combining title and blurb.
    HeroHeader hero(QStringLiteral("bolt"), QStringLiteral("Quick Actions"),
                    QStringLiteral("One-shot maintenance."));
    QAccessibleInterface* header = QAccessible::queryAccessibleInterface(&hero);
    EXPECT_EQ(header->role(), QAccessible::Heading);
    EXPECT_EQ(header->text(QAccessible::Name), QStringLiteral("Quick Actions, One-shot maintenance."));
    // The hero does contain a GlyphTile widget, found further down with findChild, but it must not
    // appear as an accessible child.
    EXPECT_EQ(header->childCount(), 0);

    // The meter: its title element reads label and detail, valued in whole percent; the numbers
    // and the detail line are hidden.
    MetricMeter meter(41.6, QStringLiteral("CPU"), QStringLiteral("8 cores"), Theme::accent(), {10, 20, 30});
    renderWidget(meter, QSize(300, 90));
    QAccessibleInterface* title = nullptr;
    // The element is looked up by its combined name because its place in the tree is not fixed
    // here; the pointer is used again after the value changes.
    for (QAccessibleInterface* element : tree(&meter))
        if (element->text(QAccessible::Name) == QStringLiteral("CPU, 8 cores")) title = element;
    ASSERT_NE(title, nullptr);
    // 41.6 is rounded, not cut, so 42 is announced.
    EXPECT_EQ(title->text(QAccessible::Value), QStringLiteral("42 percent"));
    EXPECT_EQ(title->childCount(), 0);
    // Exactly one element may be both visible and named, otherwise the same reading would be
    // announced twice.
    int readable = 0;
    for (QAccessibleInterface* element : tree(&meter))
        if (!element->state().invisible && !element->text(QAccessible::Name).isEmpty()) {
            ++readable;
            EXPECT_EQ(element, title) << element->text(QAccessible::Name).toStdString();
        }
    EXPECT_EQ(readable, 1);
    // The interface fetched earlier must report the new value without being queried again.
    meter.setValue(7);
    EXPECT_EQ(title->text(QAccessible::Value), QStringLiteral("7 percent"));

    // The stat tile: title as label, value as value, nothing inside.
    StatTile tile(QStringLiteral("Uptime"), QStringLiteral("3 days"), QStringLiteral("clock"), false,
                  {1, 2, 3});
    QAccessibleInterface* tileElement = QAccessible::queryAccessibleInterface(&tile);
    EXPECT_EQ(tileElement->text(QAccessible::Name), QStringLiteral("Uptime"));
    EXPECT_EQ(tileElement->text(QAccessible::Value), QStringLiteral("3 days"));
    EXPECT_EQ(tileElement->childCount(), 0);

    // Decoration is hidden.
    GlyphTile glyph(QStringLiteral("bolt"), 42);
    Sparkline sparkline({1, 2}, Qt::red, 90, std::nullopt, false, {});
    EXPECT_TRUE(hidden(&glyph));
    EXPECT_TRUE(hidden(&sparkline));
    EXPECT_TRUE(hidden(hero.findChild<GlyphTile*>()));
}

TEST(Accessibility, switchIsACheckBoxWhoseActionOnlyRequests) {
    ToggleSwitch toggle;
    QSignalSpy requests(&toggle, &ToggleSwitch::toggleRequested);
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&toggle);
    EXPECT_EQ(element->role(), QAccessible::CheckBox);
    EXPECT_FALSE(element->state().checked);
    element->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests[0][0].toBool());
    // The request carried true, yet the switch stays off until setOn() is called.
    EXPECT_FALSE(toggle.isOn());
    toggle.setOn(true);
    EXPECT_TRUE(element->state().checked);
}
