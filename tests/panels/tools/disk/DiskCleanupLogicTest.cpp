/*
 * Feeds hand-built DiskCleanupSnapshot values to the DiskCleanupLogic functions and compares the
 * texts, controls and dialogs that come back with literals. Tests of cards and dialogs start from
 * catalog(), which fills in the manager's real items, and then set just the fields a case depends
 * on; item() fetches single entries of the same catalogue by id. The tests are parameterised
 * through PANEL_LOCALES, and the same English expectations must hold for every parameter. Within a
 * test the snapshot is often changed step by step, so the order of its assertions matters.
 */
#include "panels/tools/disk/DiskCleanupLogic.h"
#include "managers/DiskCleanupManager.h"
#include "panels/tools/PanelLocale.h"

#include <gtest/gtest.h>

namespace {

using namespace DiskCleanupLogic;

// Hands out a reference into the list from items(), which callers keep across statements, so that
// list must outlive the call. An unknown id is recorded as a failure and yields a blank item,
// which lets the rest of the test run.
const CleanupItem& item(const char* id) {
    for (const CleanupItem& i : DiskCleanupManager::items())
        if (i.id == QLatin1String(id)) return i;
    // Static because a reference to it is returned.
    static const CleanupItem none;
    ADD_FAILURE() << "no item " << id;
    return none;
}

// Sets nothing but the items: sizes, availability and busy ids start out empty, so a test sees
// only the state it adds itself.
DiskCleanupSnapshot catalog() {
    DiskCleanupSnapshot s;
    s.items = DiskCleanupManager::items();
    return s;
}

// Adds nothing to its base; it gives these tests a suite name of their own for the parameters to
// attach to.
class DiskCleanupLogicTest : public PanelLocaleTest {};
PANEL_LOCALES(DiskCleanupLogicTest);

TEST_P(DiskCleanupLogicTest, FormattedGB) {
    // The unit is chosen from the raw bytes, before rounding. 999,999,999 is below 1e9, so it
    // stays in megabytes and rounds to "1000 MB", while 1e9 itself becomes "1.0 GB". Megabytes
    // carry no decimals, gigabytes one.
    const std::pair<double, const char*> rows[] = {
        {1.5e9, "1.5 GB"}, {2.5e8, "250 MB"}, {999'999'999, "1000 MB"}, {1e9, "1.0 GB"}, {0, "0 MB"}};
    for (const auto& [bytes, expected] : rows)
        EXPECT_EQ(formattedGB(bytes).toStdString(), expected) << bytes;
}

TEST_P(DiskCleanupLogicTest, Banner) {
    DiskCleanupSnapshot s = catalog();
    // Nothing reclaimable means no banner at all, rather than one that says zero.
    EXPECT_EQ(banner(s), std::nullopt);

    // Leftovers alone: no sweep, no button.
    s.totalReclaimableBytes = 4096;
    // 4096 bytes round to "~0 MB", yet the banner appears: its presence depends on the byte count,
    // not on the rounded text.
    EXPECT_EQ(
        banner(s),
        (Banner{QStringLiteral("~0 MB reclaimable right now."),
                QStringLiteral("Nothing safe left to sweep — what remains needs a deliberate tap below."),
                Control::none}));

    // The headline takes its figure from the total, the line below from the sweep alone, hence 1.5
    // GB above and 250 MB beneath.
    s.sweepItems = {item("npm-cache")};
    s.sweepReclaimableBytes = 2.5e8;
    s.totalReclaimableBytes = 1.5e9;
    EXPECT_EQ(banner(s),
              (Banner{QStringLiteral("~1.5 GB reclaimable right now."),
                      QStringLiteral("One tap clears 1 safe cache (~250 MB). Trash, Docker and your "
                                     "backups are left alone."),
                      Control::button}));

    // Only the number of items changes, so the plural must come from the list's length while the
    // size stays at 250 MB.
    s.sweepItems << item("pip-cache");
    EXPECT_EQ(banner(s)->subline,
              QStringLiteral("One tap clears 2 safe caches (~250 MB). Trash, Docker and your "
                             "backups are left alone."));
    // This id stands for the whole sweep; as long as it is busy the button gives way to a spinner.
    s.busy = {QStringLiteral("clean-all")};
    EXPECT_EQ(banner(s)->control, Control::spinner);
}

// Progress comes first: never scanned, scanning and removing all show a spinner. Only a scan hides
// the count, though; a removal keeps "3 found" in view. After a finished scan, paths bring the
// button, and unreadable apps replace "None found" with a note, because the empty result can't be
// relied on.
TEST_P(DiskCleanupLogicTest, LeftoversCard) {
    struct Row {
        const char* name;
        bool scanning;
        bool removing;
        int paths;
        qint64 bytes;
        std::optional<QString> pill;
        Control control;
        // Defaulted, as is the note, so that rows without unreadable apps can leave both out.
        int unreadable = 0;
        std::optional<QString> note = std::nullopt;
    };
    // A negative byte count reads as "0 bytes" and doesn't remove the button, which depends on the
    // paths. In the last row the note is withheld during the rescan, as its count may be about to
    // change.
    const Row rows[] = {
        {"never scanned", false, false, 0, 0, std::nullopt, Control::spinner},
        {"scanning", true, false, 3, 1536, std::nullopt, Control::spinner},
        {"removing", false, true, 3, 1536, QStringLiteral("3 found · 1.5 KB"), Control::spinner},
        {"none", false, false, 0, 0, QStringLiteral("None found"), Control::none},
        {"three", false, false, 3, 1536, QStringLiteral("3 found · 1.5 KB"), Control::button},
        {"a negative count", false, false, 2, -5, QStringLiteral("2 found · 0 bytes"), Control::button},
        {"one app unread", false, false, 0, 0, std::nullopt, Control::none, 1,
         QStringLiteral("Leftovers not shown: 1 app could not be read.")},
        {"two apps unread", false, false, 0, 0, std::nullopt, Control::none, 2,
         QStringLiteral("Leftovers not shown: 2 apps could not be read.")},
        {"rescanning with apps unread", true, false, 0, 0, std::nullopt, Control::spinner, 2},
    };
    for (const Row& row : rows) {
        DiskCleanupSnapshot s = catalog();
        s.scanningOrphaned = row.scanning;
        // The row's name is an input here: exactly "never scanned" leaves the flag off, so
        // renaming that row changes what it tests. The string_view makes this a comparison of
        // text, not of pointers.
        s.orphanedScanned = row.name != std::string_view("never scanned");
        if (row.removing) s.busy = {QStringLiteral("orphaned-leftovers")};
        // The index makes each path distinct; only their number reaches the expected texts.
        for (int i = 0; i < row.paths; ++i)
            s.orphanedPaths << QStringLiteral("/Users/tester/Library/Caches/com.gone.app%1").arg(i);
        s.orphanedBytes = row.bytes;
        s.orphanedUnreadableApps = row.unreadable;
        EXPECT_EQ(leftovers(s), (Leftovers{row.pill, row.control, row.note})) << row.name;
    }
}

// Three conditions compete for the trailing control, in this order: scanning with no size yet,
// unavailable, busy. In the expected entries the first flag follows availability, the second
// follows busy, and an unavailable item is dimmed to 0.55.
TEST_P(DiskCleanupLogicTest, EntryStates) {
    const CleanupItem& npm = item("npm-cache");
    struct Row {
        const char* name;
        bool scanning;
        // Unset means no size has been stored, which differs from a stored dash.
        std::optional<QString> size;
        // Unset counts as available: the busy row has no value here and still expects full
        // opacity.
        std::optional<bool> available;
        bool busy;
        Entry expected;
    };
    const QString dash = QStringLiteral("—");
    const Row rows[] = {
        {"no size while scanning beats unavailable",
         true,
         std::nullopt,
         false,
         true,
         {false, true, std::nullopt, std::nullopt, Trailing::spinner, 0.55}},
        {"unavailable beats busy",
         false,
         dash,
         false,
         true,
         {false, true, std::nullopt, std::nullopt, Trailing::notInstalled, 0.55}},
        {"busy",
         true,
         QStringLiteral("1.2G"),
         std::nullopt,
         true,
         {true, true, QStringLiteral("1.2G"), std::nullopt, Trailing::spinner, 1}},
        {"an available dash shows as given",
         false,
         dash,
         true,
         false,
         {true, false, dash, std::nullopt, Trailing::button, 1}},
        {"a count shows as given",
         false,
         QStringLiteral("3"),
         std::nullopt,
         false,
         {true, false, QStringLiteral("3"), std::nullopt, Trailing::button, 1}},
        {"not measured, not scanning",
         false,
         std::nullopt,
         std::nullopt,
         false,
         {true, false, std::nullopt, std::nullopt, Trailing::button, 1}},
    };
    for (const Row& row : rows) {
        DiskCleanupSnapshot s = catalog();
        s.scanning = row.scanning;
        // Keys are inserted only for set values, so the unset cases exercise a missing key rather
        // than an empty entry.
        if (row.size) s.sizes.insert(npm.id, *row.size);
        if (row.available) s.available.insert(npm.id, *row.available);
        if (row.busy) s.busy.insert(npm.id);
        EXPECT_EQ(entry(s, npm), row.expected) << row.name;
    }
    const DiskCleanupSnapshot s = catalog();
    EXPECT_EQ(entry(s, npm).riskPill, std::nullopt);
    EXPECT_EQ(entry(s, item("xcode-device-support")).riskPill, QStringLiteral("Moderate"));
    // A copy, because npm refers to the catalogue's own item. Only the risk changes, so the pill
    // must come from it.
    CleanupItem advanced = npm;
    advanced.risk = Risk::advanced;
    EXPECT_EQ(entry(s, advanced).riskPill, QStringLiteral("Advanced"));
}

TEST_P(DiskCleanupLogicTest, Confirmations) {
    DiskCleanupSnapshot s = catalog();
    s.sweepItems = {item("npm-cache"), item("pip-cache")};
    // Titles are listed in the order of sweepItems, not their ids.
    EXPECT_EQ(sweepSummary(s),
              QStringLiteral("Clears: npm Cache, pip Cache.\n\nEvery one of these is regenerable — "
                             "the app or tool rebuilds it on next use. Your Trash, Docker data and "
                             "device backups are not touched."));

    // Captures s by reference, so each call sees the snapshot as it is then. "none" stands for no
    // dialog, which lets every case compare plain strings.
    const auto title = [&](const DiskCleanupPending& pending) {
        const std::optional<Dialog> d = entryDialog(s, pending);
        return d ? d->title : QStringLiteral("none");
    };
    EXPECT_EQ(title({}), QStringLiteral("none"));
    const std::optional<Dialog> trash = entryDialog(s, {QStringLiteral("trash"), false, false});
    EXPECT_EQ(trash, (Dialog{QStringLiteral("Empty Trash?"),
                             QStringLiteral("Permanently deletes everything in the Trash."),
                             QStringLiteral("Empty"), true, QString()}));
    // The verb is the item's own action label, here Prune, put before a title that doesn't already
    // start with it.
    EXPECT_EQ(title({QStringLiteral("docker-raw"), false, false}),
              QStringLiteral("Prune Docker Data (Docker.raw)?"));
    // An entry pending beats the leftovers; an unknown id presents nothing, even with them pending.
    EXPECT_EQ(title({QStringLiteral("trash"), true, false}), QStringLiteral("Empty Trash?"));
    EXPECT_EQ(title({QStringLiteral("nonesuch"), false, false}), QStringLiteral("none"));
    // The verb is said once, and only a whole leading word counts as it.
    const struct {
        const char* verb;
        const char* title;
        const char* question;
    } questions[] = {{"Empty", "Empty Trash", "Empty Trash?"},
                     {"Clear", "Homebrew Cache", "Clear Homebrew Cache?"},
                     {"Clear", "Clearance Cache", "Clear Clearance Cache?"},
                     {"Delete", "Delete", "Delete?"},
                     {"Empty", "empty Trash", "Empty empty Trash?"}};
    for (const auto& q : questions) {
        // Works on a copy, so the shared catalogue keeps its label and title.
        CleanupItem entry = item("trash");
        entry.actionLabel = QString::fromUtf8(q.verb);
        entry.title = QString::fromUtf8(q.title);
        EXPECT_EQ(entryQuestion(entry), QString::fromUtf8(q.question));
    }
    // The same unknown id resolves to no item, in line with the missing dialog above.
    EXPECT_EQ(confirmingItem(s, {QStringLiteral("nonesuch"), false, false}), std::nullopt);

    s.orphanedPaths = {QStringLiteral("/Users/tester/Library/Caches/com.gone.one")};
    // No entry id and the second flag set: this selects the leftovers dialog.
    const std::optional<Dialog> one = entryDialog(s, {std::nullopt, true, false});
    EXPECT_EQ(
        one,
        (Dialog{QStringLiteral("Remove 1 orphaned leftover?"),
                QStringLiteral("These belong to apps no longer installed on this Mac. This can't be undone."),
                QStringLiteral("Remove"), true,
                QStringLiteral("/Users/tester/Library/Caches/com.gone.one")}));
    s.orphanedPaths << QStringLiteral("/Users/tester/Library/Preferences/com.gone.two.plist");
    const std::optional<Dialog> two = entryDialog(s, {std::nullopt, true, false});
    EXPECT_EQ(two->title, QStringLiteral("Remove 2 orphaned leftovers?"));
    // Paths are joined by single line breaks with none at the end, in the order they were found.
    EXPECT_EQ(two->detail, QStringLiteral("/Users/tester/Library/Caches/com.gone.one\n"
                                          "/Users/tester/Library/Preferences/com.gone.two.plist"));

    s.sweepItems = {item("npm-cache")};
    // The message is sweepSummary() of the same snapshot, so the dialog names exactly the items
    // its title counts.
    EXPECT_EQ(sweepDialog(s), (Dialog{QStringLiteral("Clean 1 safe caches?"), sweepSummary(s),
                                      QStringLiteral("Clean Up Now"), false, QString()}));
    // Every item handed over is counted, trash included; choosing what belongs in a sweep happens
    // before this function.
    s.sweepItems = {item("npm-cache"), item("pip-cache"), item("trash")};
    EXPECT_EQ(sweepDialog(s).title, QStringLiteral("Clean 3 safe caches?"));
}

} // namespace
