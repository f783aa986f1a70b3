// The cleanup manager through the real catalog and the simulated Mac's tools.

#include "DiskSim.h"

#include "core/Log.h"

#include <QTemporaryDir>
#include <functional>
#include <unistd.h>

namespace {

using DiskCleanup = DiskSim;

// Runs the whole catalog against a nearly empty home, with one npm file, one cache under an Apple
// name and three unavailable simulators as the only data.
TEST_F(DiskCleanup, ScanMeasuresEveryItemAndChecksFirst) {
    put(".npm/_cacache/index", 8192);
    put("Library/Caches/com.apple.x/db", 50000);
    tool("xcrun/unavailable", "3\n");
    DiskCleanupManager manager;
    int changes = 0;
    // Thirteen items are measured but two signals are expected, so a scan doesn't announce its
    // results one by one.
    QObject::connect(&manager, &DiskCleanupManager::changed, [&] { ++changes; });
    const QFuture<void> done = manager.scan();
    // The flag is already set when scan() returns, before its future has finished.
    EXPECT_TRUE(manager.scanning());
    ASSERT_TRUE(await(done));
    EXPECT_FALSE(manager.scanning());
    EXPECT_EQ(changes, 2);

    struct Row {
        const char* id;
        const char* size;
        bool available;
    };
    // 0B means measured and empty, while a dash means no size. A dash doesn't settle availability:
    // the QuickLook cache has no size and can still be cleared. The 50000 bytes under com.apple.x
    // don't count, so user caches show 0B. The 3 is a number of devices, not of bytes.
    const Row rows[] = {
        {"trash", "0B", true}, // no ~/.Trash: du prints nothing
        {"user-caches", "0B", true},
        {"xcode-derived", "—", false},
        {"xcode-device-support", "—", false},
        {"simulator-caches", "—", false},
        {"unavailable-simulators", "3", true},
        {"homebrew-cache", "0B", true},
        {"npm-cache", "8.0K", true},
        {"pip-cache", "0B", true},
        {"crash-reports", "—", false},
        {"quicklook-cache", "—", true},
        {"mobilesync-backups", "—", false},
        {"docker-raw", "—", false},
    };
    ASSERT_EQ(manager.sizes().size(), 13);
    for (const Row& r : rows) {
        EXPECT_EQ(manager.sizes().value(QString::fromLatin1(r.id)), QString::fromUtf8(r.size)) << r.id;
        EXPECT_EQ(manager.available().value(QString::fromLatin1(r.id)), r.available) << r.id;
    }
    // A failing check keeps its size command from running.
    EXPECT_EQ(duCallsNaming(QStringLiteral("DerivedData")), 0);
    EXPECT_EQ(duCallsNaming(QStringLiteral("DiagnosticReports")), 0);
    EXPECT_EQ(duCallsNaming(QStringLiteral("Docker.raw")), 0);
    // The Trash shows the opposite case: its folder is missing too, but it has no failing check,
    // so du is still called once for it.
    EXPECT_EQ(duCallsNaming(QStringLiteral("/.Trash")), 1);
    // "—" and the device count add nothing; the npm cache is all there is.
    EXPECT_EQ(manager.totalReclaimableBytes(), 8000);
    // du prints 8192 bytes as 8.0K, and that text is read back with a decimal K, which gives 8000.
    EXPECT_EQ(manager.sweepReclaimableBytes(), 8000);
    QStringList sweep;
    // A sweep takes what is available, whatever its size, with one exception here: the Trash is
    // available but left out.
    for (const CleanupItem& i : manager.sweepItems())
        sweep << i.id;
    EXPECT_EQ(sweep, (QStringList{"user-caches", "unavailable-simulators", "homebrew-cache", "npm-cache",
                                  "pip-cache", "quicklook-cache"}));
}

TEST_F(DiskCleanup, AToolTakenAwayIsNotInstalled) {
    // pip and pip3 are one tool under two names, so both go.
    for (const char* tool : {"npm", "pip", "pip3"})
        MacSim::takeAway(QString::fromLatin1(tool));
    // Makes sure that no other npm answers from the path; otherwise the rest would test nothing.
    EXPECT_NE(CommandRunner::shell(QStringLiteral("command -v npm")).exitCode, 0);
    DiskCleanupManager manager;
    ASSERT_TRUE(await(manager.scan()));
    for (const char* id : {"npm-cache", "pip-cache"}) {
        EXPECT_EQ(manager.sizes().value(QString::fromLatin1(id)), QStringLiteral("—")) << id;
        EXPECT_FALSE(manager.available().value(QString::fromLatin1(id))) << id;
        // An item whose tool is missing must not be offered to a sweep either.
        for (const CleanupItem& i : manager.sweepItems())
            EXPECT_NE(i.id, QLatin1String(id));
    }
    MacSim::reset();
    EXPECT_EQ(CommandRunner::shell(QStringLiteral("command -v npm")).output,
              QStringLiteral("/usr/local/bin/npm"));
}

TEST_F(DiskCleanup, CleanMeasuresAgainAndReports) {
    struct Case {
        const char* name;
        CleanupItem item;
        const char* message;
        const char* sizeAfter;
        int exit;
    };
    // A command that writes to both streams and fails. It keeps the npm item's id and size
    // command, so the size after is that of the untouched npm file, 4.0K. The message must quote
    // standard error and not "partial".
    CleanupItem bothStreams = item("npm-cache");
    bothStreams.title = QStringLiteral("Synthetic");
    bothStreams.clearCommand = QStringLiteral("echo partial; echo 'disk is read-only' >&2; exit 3");
    // A success with a summary line quotes it, and one without says "done.": npm prints nothing on
    // standard output, and QuickLook's reset line reports nothing freed. 20480 bytes are the 20KB
    // that brew names. A failed clear is still measured again, hence the 4.0K for Docker.
    const Case cases[] = {
        {"npm", item("npm-cache"), "npm Cache: done.", "0B", 0},
        {"brew", item("homebrew-cache"),
         "Homebrew Cache: This operation has freed approximately 20KB of disk space.", "0B", 0},
        {"pip", item("pip-cache"), "pip Cache: Files removed: 1", "0B", 0},
        {"quicklook", item("quicklook-cache"), "QuickLook Thumbnail Cache: done.", "—", 0},
        {"trash", item("trash"), "Empty Trash: done.", "0B", 0},
        // The daemon's error reaches the output through 2>&1; the error text stays empty.
        {"docker-stopped", item("docker-raw"),
         "Docker Data (Docker.raw) failed. Cannot connect to the Docker daemon at "
         "unix:///Users/tester/.docker/run/docker.sock. Is the docker daemon running?",
         "4.0K", 1},
        {"both-streams", bothStreams, "Synthetic failed. disk is read-only", "4.0K", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one home and one simulator, so both are prepared again for each: the
        // simulator is reset and the same files are written whichever item is cleaned.
        MacSim::reset();
        put(".npm/_cacache/index", 4096);
        put("Library/Caches/Homebrew/downloads/wget.bottle.tar.gz", 20480);
        put("Library/Caches/pip/wheels/a.whl", 100);
        put(".Trash/old.txt", 5000);
        put("Library/Containers/com.docker.docker/Data/vms/0/data/Docker.raw", 4096);
        LogCapture log;
        DiskCleanupManager manager;
        ASSERT_TRUE(await(manager.clean(c.item)));
        EXPECT_EQ(manager.lastMessage(), QString::fromUtf8(c.message));
        EXPECT_EQ(manager.sizes().value(c.item.id), QString::fromUtf8(c.sizeAfter));
        EXPECT_TRUE(manager.busy().isEmpty());
        // Only a scan fills in availability; a clean alone leaves it empty. For the same reason
        // the audit line below has "-" as its size before.
        EXPECT_TRUE(manager.available().isEmpty());
        EXPECT_EQ(log.auditLines(),
                  QStringList{Log::auditLine(QStringLiteral("cleanup.clean"),
                                             {{QStringLiteral("item"), c.item.id},
                                              {QStringLiteral("sizeBefore"), QStringLiteral("-")},
                                              {QStringLiteral("sizeAfter"), QString::fromUtf8(c.sizeAfter)},
                                              {QStringLiteral("exit"), QString::number(c.exit)}},
                                             c.exit == 0 ? Log::Outcome::ok : Log::Outcome::failed)});
        // A size of 0B is also what a missing Trash gives, so the file itself is checked.
        if (c.item.id == QLatin1String("trash")) {
            EXPECT_FALSE(QFileInfo::exists(home(".Trash/old.txt")));
        }
    }
}

TEST_F(DiskCleanup, OneExactCleanLine) {
    // Three blocks of 4096 bytes. From 10 upward du drops the decimal, so the line below has 12K
    // where 8192 bytes would give 8.0K.
    put(".npm/_cacache/index", 12288);
    LogCapture log;
    DiskCleanupManager manager;
    ASSERT_TRUE(await(manager.scan()));
    ASSERT_TRUE(await(manager.clean(item("npm-cache"))));
    // Spelled out as text rather than built with Log::auditLine, so a change in the line's format
    // fails here. The fields between event and result are in alphabetical order.
    EXPECT_EQ(log.auditLines(),
              QStringList{QStringLiteral(
                  "event=cleanup.clean exit=0 item=npm-cache sizeAfter=0B sizeBefore=12K result=ok")});
    // The clear ran before the second measure.
    const std::vector<FakeCall> calls = MacSim::calls();
    // The size is unsigned, so without this check the subtraction below could wrap round to a huge
    // index.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.at(calls.size() - 2).tool, QStringLiteral("npm"));
    EXPECT_EQ(calls.back().tool, QStringLiteral("du"));
}

TEST_F(DiskCleanup, UserCachesMeasureOnlyWhatIsNamed) {
    put("Library/Caches/com.apple.x/db", 40000);
    // The Apple prefix is matched without regard to case, so this folder is left out of the
    // measure just like the one above.
    put("Library/Caches/COM.APPLE.Y/db", 40000);
    // A large working folder that a du without operands would measure.
    QTemporaryDir work;
    {
        // The inner block closes the file, so its 3 MiB are written out before the scan starts.
        QFile big(work.filePath(QStringLiteral("big")));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        big.write(QByteArray(3 << 20, 'b'));
    }
    const QString before = QDir::currentPath();
    // Commands started by the scan inherit this folder. With no cache left to name, a du without
    // operands would measure it and report about 3 MiB instead of 0B.
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    DiskCleanupManager manager;
    ASSERT_TRUE(await(manager.scan()));
    // Restored before the temporary folder is removed at the end of the test.
    QDir::setCurrent(before);
    EXPECT_EQ(manager.sizes().value(QStringLiteral("user-caches")), QStringLiteral("0B"));
    // Each recorded call must have at least one argument that isn't an option.
    for (const QStringList& args : MacSim::argumentsOf(QStringLiteral("du"))) {
        bool operand = false;
        for (const QString& a : args)
            operand = operand || !a.startsWith(QLatin1Char('-'));
        EXPECT_TRUE(operand) << args.join(' ').toStdString();
    }

    put("Library/Caches/Foo/a", 20480);
    put("Library/Caches/Name With Space/b", 8192);
    ASSERT_TRUE(await(manager.scan()));
    // 20480 and 8192 bytes make 28672, which is 28K. The name with spaces has to reach du as one
    // operand for its 8K to be counted.
    EXPECT_EQ(manager.sizes().value(QStringLiteral("user-caches")), QStringLiteral("28K"));
    // Works out the same sum independently: du prints one row per folder and awk adds their first
    // columns, 20 and 8.
    const QString sk =
        CommandRunner::shell(
            QStringLiteral("/opt/macsim/real/du -sk ~/Library/Caches/Foo "
                           "~/Library/Caches/Name\\ With\\ Space | awk '{ s += $1 } END { print s }'"))
            .output;
    EXPECT_EQ(sk, QStringLiteral("28"));

    ASSERT_TRUE(await(manager.clean(item("user-caches"))));
    QStringList left = FileOps::entryNames(home("Library/Caches"));
    left.sort();
    // The clear spares what the measure leaves out, whatever the case of the prefix, so the size
    // can drop to 0B with both folders still there.
    EXPECT_EQ(left, (QStringList{"COM.APPLE.Y", "com.apple.x"}));
    EXPECT_EQ(manager.sizes().value(QStringLiteral("user-caches")), QStringLiteral("0B"));
}

// 50,000 entries whose paths together pass the argument limit are measured all the same.
TEST_F(DiskCleanup, UserCachesMeasureAFolderOfAnyCount) {
    // The only entry with any content. If a measure split over several calls lost a part or kept
    // only the last one, this size could go missing.
    put("Library/Caches/org.example.app/blob", qsizetype{7} * 1024 * 1024);
    const QString caches = home("Library/Caches");
    for (int n = 0; n < 50000; ++n) {
        // Pads the number with zeros to 60 characters, so the names alone come to 3,000,000
        // characters before their folder is added. The files stay empty and add nothing to the
        // sum.
        QFile entry(caches + QLatin1Char('/') + QStringLiteral("%1").arg(n, 60, 10, QLatin1Char('0')));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly)) << n;
    }
    DiskCleanupManager manager(over({item("user-caches")}));
    QStringList reported;
    // Collects the failure sentences so that the test can demand none: a list of arguments that is
    // too long must not end as a reported failure.
    manager.setOnReadFailure([&reported](const QString& sentence) { reported << sentence; });
    ASSERT_TRUE(await(manager.scan(), 600000));
    EXPECT_EQ(reported, QStringList());
    EXPECT_EQ(manager.sizes().value(QStringLiteral("user-caches")), QStringLiteral("7.0M"));
}

// A leftover inside a folder that a clear empties goes with it: the list and its bytes (and so the
// banner's total) lose it at once, with no new leftovers scan; one elsewhere stays.
TEST_F(DiskCleanup, ALeftoverInsideAClearedFolderLeavesTheListWithTheClear) {
    const QTemporaryDir elsewhere;
    const QTemporaryDir noApps;
    const QString inside = home("Library/Caches/com.example.Gone");
    const QString outside = elsewhere.filePath(QStringLiteral("org.example.Kept"));
    // The first list holds the folders searched for leftovers, the second the folders of installed
    // apps. The latter is an empty folder, so no app claims either of the two leftovers.
    const OrphanedAppScanner::Environment leftovers{
        {home("Library/Caches"), elsewhere.path()}, {noApps.path()}, OrphanedAppScanner::system().remove};
    // Both ways of clearing must update the list, so the same checks run after a single clean and
    // after a sweep.
    const struct {
        const char* name;
        std::function<QFuture<void>(DiskCleanupManager&)> clear;
    } rows[] = {
        {"a clean", [](DiskCleanupManager& m) { return m.clean(item("user-caches")); }},
        {"a sweep", [](DiskCleanupManager& m) { return m.cleanAll(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Written again for each row, since the clear of the row before removed it.
        put("Library/Caches/com.example.Gone/blob", 1000000);
        QDir().mkpath(outside);
        {
            QFile blob(outside + QStringLiteral("/blob"));
            ASSERT_TRUE(blob.open(QIODevice::WriteOnly));
            blob.write(QByteArray(4000, 'k'));
        }
        // With user caches as the only item, a sweep clears the same folder as the single clean.
        DiskCleanupManager::Environment environment = over({item("user-caches")});
        environment.leftovers = leftovers;
        DiskCleanupManager manager(environment);
        ASSERT_TRUE(await(manager.scanOrphaned()));
        ASSERT_EQ(manager.orphanedPaths(), (QStringList{inside, outside}));
        // Measured rather than taken as 4000, so the test doesn't depend on how the size of a
        // folder is counted.
        const qint64 kept = OrphanedAppScanner::directorySize(outside);
        ASSERT_EQ(manager.orphanedBytes(), OrphanedAppScanner::directorySize(inside) + kept);

        ASSERT_TRUE(await(row.clear(manager)));
        EXPECT_FALSE(QFileInfo::exists(inside));
        // No second leftovers scan runs before this, so the clear itself must have dropped the
        // entry.
        EXPECT_EQ(manager.orphanedPaths(), QStringList{outside});
        EXPECT_EQ(manager.orphanedBytes(), kept);
        // The emptied caches add nothing, so the leftover outside is all that remains of the
        // total.
        EXPECT_EQ(manager.totalReclaimableBytes(), double(kept));
    }
}

TEST_F(DiskCleanup, BusyHoldsTheIdWhileTheToolRuns) {
    MacSim::hold(QStringLiteral("npm"));
    DiskCleanupManager manager;
    const QFuture<void> done = manager.clean(item("npm-cache"));
    // Waits until the tool is really running; only then is the clean known to be under way.
    ASSERT_TRUE(awaitCondition([] { return MacSim::heldCount(QStringLiteral("npm")) == 1; }));
    // Delivers pending events first, so the id must still be held after the event loop has had its
    // turn.
    QCoreApplication::processEvents();
    EXPECT_EQ(manager.busy(), QSet<QString>{QStringLiteral("npm-cache")});
    EXPECT_FALSE(done.isFinished());
    // The clean can't finish while npm is held, so the release has to come before the wait.
    MacSim::release(QStringLiteral("npm"));
    ASSERT_TRUE(await(done));
    EXPECT_TRUE(manager.busy().isEmpty());
}

} // namespace
