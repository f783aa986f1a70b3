// The safe sweep and overlapping operations.

#include "DiskSim.h"

#include "core/Log.h"

#include <QTemporaryDir>

namespace {

using Sweep = DiskSim;

// Keeps the audit lines of one event, in the order they were logged. The blank after the name is
// part of the match: "cleanup.clean" must not also pick up an event whose name only begins that
// way, such as "cleanup.clean-all".
QStringList eventsNamed(const LogCapture& log, const char* event) {
    QStringList lines;
    for (const QString& line : log.auditLines())
        if (line.startsWith(QStringLiteral("event=") + QLatin1String(event) + QLatin1Char(' ')))
            lines << line;
    return lines;
}

// The sweep is frozen at npm, the fourth of its six items, so that its state can be read halfway,
// and is then let go and checked at its end.
TEST_F(Sweep, CleansTheSafeItemsOneAfterAnotherThenRescans) {
    put(".npm/_cacache/index", 8192);
    put("Library/Caches/pip/wheels/a.whl", 4096);
    put("Library/Caches/Foo/a", 20480);
    DiskCleanupManager manager;
    ASSERT_TRUE(await(manager.scan()));
    // The total takes K as 1000: 8192 bytes show as 8K and count as 8000, and 20480 + 4096 bytes
    // under Library/Caches show as 24K and count as 24000.
    ASSERT_EQ(manager.totalReclaimableBytes(), 8000 + 4000 + 24000); // user-caches holds pip too: "24K"

    LogCapture log;
    // The hold must be in place before the sweep starts, or npm could be over before anything is
    // looked at.
    MacSim::hold(QStringLiteral("npm"));
    const QFuture<void> done = manager.cleanAll();
    // A second sweep while the first runs does nothing at all.
    const QFuture<void> refused = manager.cleanAll();
    // Checked before any event is processed: the refused call returns a future that is already
    // finished, and the later checks on the log show that it cleaned nothing.
    EXPECT_TRUE(refused.isFinished());
    ASSERT_TRUE(awaitCondition([] { return MacSim::heldCount(QStringLiteral("npm")) == 1; }));
    // Gives a pip that was wrongly started early the chance to show itself before its arguments
    // are checked.
    QCoreApplication::processEvents();
    // While a sweep runs, its own mark stands in the busy set beside the id of the item being
    // cleaned.
    EXPECT_EQ(manager.busy(), (QSet<QString>{"clean-all", "npm-cache"}));
    EXPECT_TRUE(MacSim::argumentsOf(QStringLiteral("pip")).empty()); // the next item waits its turn
    MacSim::release(QStringLiteral("npm"));
    ASSERT_TRUE(await(done));
    EXPECT_TRUE(manager.busy().isEmpty());
    EXPECT_FALSE(manager.scanning());

    // The order matters as much as the ids: it is the order in which the sweep takes the items,
    // and the sweep's own audit line lists them the same way.
    const QStringList ids{"user-caches", "unavailable-simulators", "homebrew-cache", "npm-cache",
                          "pip-cache",   "quicklook-cache"};
    QStringList cleaned;
    // Cuts the id out of each line: what follows "item=" up to the next blank, so "item=npm-cache
    // sizeBefore=..." gives "npm-cache".
    for (const QString& line : eventsNamed(log, "cleanup.clean"))
        cleaned << line.section(QStringLiteral("item="), 1).section(QLatin1Char(' '), 0, 0);
    EXPECT_EQ(cleaned, ids);
    // The message rounds to whole megabytes, so 36000 bytes read as 0 MB, while the audit line
    // below keeps the exact number.
    EXPECT_EQ(manager.lastMessage(), QStringLiteral("Cleaned 6 items · about 0 MB freed."));
    EXPECT_EQ(eventsNamed(log, "cleanup.sweep"),
              QStringList{QStringLiteral("event=cleanup.sweep bytesFreed=36000 items=") + ids.join(',') +
                          QStringLiteral(" result=ok")});
    EXPECT_EQ(manager.totalReclaimableBytes(), 0);
}

// Builds an item whose size is simply the text in a file: measuring prints the file and cleaning
// overwrites it with `after`, so a test decides what the next measure reads. The path stands
// between single quotes in both commands and so must not hold one itself.
CleanupItem fileSized(const QString& id, const QString& file, const char* after, bool destructive = false) {
    CleanupItem item;
    item.id = id;
    item.title = id;
    item.sizeCommand = QStringLiteral("cat '") + file + QStringLiteral("'");
    item.clearCommand =
        QStringLiteral("echo ") + QLatin1String(after) + QStringLiteral(" > '") + file + QStringLiteral("'");
    item.destructive = destructive;
    return item;
}

// In "none" the only item is destructive, so the sweep passes over it and logs "-" for its items.
// In "grows" both items share the file: 2.4G twice before, far more after the cleans write 5G and
// then 9T, and the freed figure stops at 0 instead of going negative.
TEST_F(Sweep, CountsAndFreedFigure) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("size"));
    struct Case {
        const char* name;
        QList<CleanupItem> items;
        const char* message;
        const char* event;
    };
    const Case cases[] = {
        {"none",
         {fileSized(QStringLiteral("x"), file, "0B", /*destructive=*/true)},
         "Cleaned 0 items · about 0 MB freed.",
         "event=cleanup.sweep bytesFreed=0 items=- result=ok"},
        {"one",
         {fileSized(QStringLiteral("x"), file, "0B")},
         "Cleaned 1 item · about 2.4 GB freed.",
         "event=cleanup.sweep bytesFreed=2400000000 items=x result=ok"},
        {"grows",
         {fileSized(QStringLiteral("x"), file, "5G"), fileSized(QStringLiteral("y"), file, "9T")},
         "Cleaned 2 items · about 0 MB freed.",
         "event=cleanup.sweep bytesFreed=0 items=x,y result=ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clean of the case before has overwritten the file, so each case puts 2.4G back
        // first. The scan then has to come before the sweep, which needs a size to compare with.
        ASSERT_TRUE(FileOps::writeUtf8(file, QStringLiteral("2.4G\n")));
        DiskCleanupManager manager(over(c.items));
        ASSERT_TRUE(await(manager.scan()));
        LogCapture log;
        ASSERT_TRUE(await(manager.cleanAll()));
        EXPECT_EQ(manager.lastMessage(), QString::fromUtf8(c.message));
        EXPECT_EQ(eventsNamed(log, "cleanup.sweep"), QStringList{QString::fromUtf8(c.event)});
    }
}

// A command that waits until the test removes the token file it made in `dir`.
QString waitForToken(const QTemporaryDir& dir) {
    // Every run gets a file name of its own from mktemp, so two runs wait on two files and
    // removing one file ends just one run.
    return QStringLiteral("f=$(mktemp '") + dir.path() +
           QStringLiteral("/run.XXXXXX'); while [ -e \"$f\" ]; do sleep 0.05; done");
}

// One name for each command still waiting. Sorting makes the first name a steady choice, but does
// not tell which of two calls made it.
QStringList tokens(const QTemporaryDir& dir) {
    QStringList names = FileOps::entryNames(dir.path());
    names.sort();
    return names;
}

// Unlike a second sweep, a second clean of the same item is not refused: both run, and the item
// stays busy until neither does.
TEST_F(Sweep, OverlappingCleansOfOneItemKeepItBusyUntilTheLastEnds) {
    QTemporaryDir dir;
    CleanupItem slow = item("npm-cache");
    slow.clearCommand = waitForToken(dir);
    DiskCleanupManager manager;
    const QFuture<void> first = manager.clean(slow);
    const QFuture<void> second = manager.clean(slow);
    ASSERT_TRUE(awaitCondition([&] { return tokens(dir).size() == 2; }));
    FileOps::removeAll(dir.filePath(tokens(dir).first()));
    // Which call owns the removed token is unknown, so either future may be the one that ends.
    ASSERT_TRUE(awaitCondition([&] { return first.isFinished() || second.isFinished(); }));
    // A mark that the first end simply cleared would fail here; the manager has to know that
    // another clean of the item is still running.
    EXPECT_TRUE(manager.busy().contains(QStringLiteral("npm-cache")));
    FileOps::removeAll(dir.filePath(tokens(dir).first()));
    ASSERT_TRUE(await(first));
    ASSERT_TRUE(await(second));
    EXPECT_TRUE(manager.busy().isEmpty());
}

// The same rule for scans: two run side by side, and scanning() holds until both are over.
TEST_F(Sweep, OverlappingScansKeepScanningUntilTheLastEnds) {
    QTemporaryDir dir;
    CleanupItem slow;
    slow.id = QStringLiteral("slow");
    // The size is printed only after the token is gone, so a scan cannot finish or show 1K before
    // the test allows it.
    slow.sizeCommand = waitForToken(dir) + QStringLiteral("; echo 1K");
    DiskCleanupManager manager(over({slow}));
    const QFuture<void> first = manager.scan();
    const QFuture<void> second = manager.scan();
    ASSERT_TRUE(awaitCondition([&] { return tokens(dir).size() == 2; }));
    FileOps::removeAll(dir.filePath(tokens(dir).first()));
    ASSERT_TRUE(awaitCondition([&] { return first.isFinished() || second.isFinished(); }));
    EXPECT_TRUE(manager.scanning());
    // The scan that ended has already delivered its size, though the other one is still waiting.
    EXPECT_EQ(manager.sizes().value(QStringLiteral("slow")), QStringLiteral("1K"));
    FileOps::removeAll(dir.filePath(tokens(dir).first()));
    ASSERT_TRUE(await(first));
    ASSERT_TRUE(await(second));
    EXPECT_FALSE(manager.scanning());
}

} // namespace
