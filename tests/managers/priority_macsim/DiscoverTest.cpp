// The two process lists over canned process tables, and the refresh flags.
#include "PrioritySim.h"

#include "core/Background.h"
#include "support/Builders.h"

#include <QCoreApplication>

namespace {

using PriorityDiscover = PrioritySim;

// The blanks in this path test the reading of ps lines, where the command is the last column and
// has to be taken whole instead of being split at blanks.
const QString kChrome = QStringLiteral("/Applications/Google Chrome.app/Contents/MacOS/Google Chrome");

// Targets come in catalog order and pids ascend within a target, so 900 under ssh stands before
// 702 under mediaanalysisd. The rows go in unsorted, as with 412 before 300, so the order cannot
// come from the table. launchd and Finder match no target and drop out.
TEST_F(PriorityDiscover, TargetListByCatalogThenPid) {
    MacSim::setProcesses({
        row(1, QStringLiteral("/sbin/launchd"), 0, QStringLiteral("root")),
        row(900, QStringLiteral("/usr/sbin/sshd"), 0, QStringLiteral("root")),
        row(412, kChrome, 0, me(), kChrome + QStringLiteral(" --type=renderer")),
        row(300, kChrome, 0),
        // Matched by the ssh pattern and, through its arguments, by the earlier mdns one.
        row(350, QStringLiteral("/usr/sbin/sshd"), 0, QStringLiteral("root"),
            QStringLiteral("sshd: proxy for mDNSResponder")),
        row(188, QStringLiteral("/usr/sbin/mDNSResponder"), -5, QStringLiteral("root")),
        row(702, QStringLiteral("/System/Library/PrivateFrameworks/MediaAnalysis.framework/mediaanalysisd"),
            5),
        row(640, QStringLiteral("/System/Library/CoreServices/Finder.app/Contents/MacOS/Finder"), 0),
    });
    const QList<PriorityProcess> list = PriorityManager::discoverProcesses().processes;
    EXPECT_EQ(
        list,
        (QList<PriorityProcess>{
            build::process(188, QStringLiteral("/usr/sbin/mDNSResponder"), -5, QStringLiteral("mdns")),
            build::process(350, QStringLiteral("/usr/sbin/sshd"), 0, QStringLiteral("mdns")),
            build::process(300, kChrome, 0, QStringLiteral("chrome")),
            build::process(412, kChrome, 0, QStringLiteral("chrome")),
            build::process(900, QStringLiteral("/usr/sbin/sshd"), 0, QStringLiteral("ssh")),
            build::process(
                702,
                QStringLiteral("/System/Library/PrivateFrameworks/MediaAnalysis.framework/mediaanalysisd"), 5,
                QStringLiteral("mediaanalysisd")),
        }));
    // One pgrep per target, then one ps for every pid, each once.
    EXPECT_EQ(callCount(QStringLiteral("pgrep")), 6u);
    ASSERT_EQ(MacSim::argumentsOf(QStringLiteral("ps")).size(), 1u);
    const QStringList ps = MacSim::argumentsOf(QStringLiteral("ps")).front();
    EXPECT_EQ(ps.mid(0, 3), (QStringList{"-o", "pid=,nice=,comm=", "-p"}));
    // Three fixed arguments and six pids. 350 matches two patterns, so a list that kept duplicates
    // would have seven.
    EXPECT_EQ(ps.size(), 3 + 6);
}

// The search still asks pgrep once per target, but with no pid found there is nothing to hand to
// ps, so that call must be skipped.
TEST_F(PriorityDiscover, NoTargetRunningRunsNoPs) {
    EXPECT_EQ(PriorityManager::discoverProcesses().processes, QList<PriorityProcess>{});
    EXPECT_EQ(callCount(QStringLiteral("pgrep")), 6u);
    EXPECT_EQ(callCount(QStringLiteral("ps")), 0u);
}

// A process that ends between pgrep and ps is left out.
TEST_F(PriorityDiscover, APidPsDoesNotReportIsDropped) {
    MacSim::setProcesses({row(188, QStringLiteral("/usr/sbin/mDNSResponder"), 0, QStringLiteral("root")),
                          row(900, QStringLiteral("/usr/sbin/sshd"), 0, QStringLiteral("root"))});
    // Holding ps opens the gap between the two tools: pgrep has already seen 188 and 900 when the
    // table changes.
    MacSim::hold(QStringLiteral("ps"));
    // The search waits for the held ps, so it runs on a background task and leaves this thread
    // free to change the table and release it.
    QFuture<QList<PriorityProcess>> found =
        Background::task([] { return PriorityManager::discoverProcesses().processes; });
    // A held ps proves that the pgrep calls are over. Changing the table sooner could hide 188
    // from pgrep as well, and the case would not be tested.
    ASSERT_TRUE(awaitCondition([] { return MacSim::heldCount(QStringLiteral("ps")) == 1; }));
    MacSim::setProcesses({row(900, QStringLiteral("/usr/sbin/sshd"), 0, QStringLiteral("root"))});
    // The release has to come before the wait on the future, which cannot finish while ps is held.
    MacSim::release(QStringLiteral("ps"));
    ASSERT_TRUE(await(found));
    EXPECT_EQ(found.result(), (QList<PriorityProcess>{build::process(900, QStringLiteral("/usr/sbin/sshd"), 0,
                                                                     QStringLiteral("ssh"))}));
}

// The three processes to leave out have the highest CPU values, so they would head the list if
// they slipped through. They must also go before the cut to 25: cutting first would leave only 22.
TEST_F(PriorityDiscover, LiveListLeavesOutTheKernelLaunchdAndUs) {
    std::vector<SimProcess> rows = {
        row(0, QStringLiteral("kernel_task"), 0, QStringLiteral("root"), {}, QStringLiteral("99.0")),
        row(1, QStringLiteral("/sbin/launchd"), 0, QStringLiteral("root"), {}, QStringLiteral("98.0")),
        row(QCoreApplication::applicationPid(), QStringLiteral("/opt/zenlar tests"), 0, me(), {},
            QStringLiteral("97.0")),
        row(412, kChrome, -5, me(), {}, QStringLiteral("96.5")),
    };
    // Thirty workers and Chrome make 31 candidates, more than the limit of 25, so the cut really
    // happens.
    for (int i = 0; i < 30; ++i)
        rows.push_back(
            row(2000 + i, QStringLiteral("/usr/libexec/worker"), 0, me(), {}, QStringLiteral("1.0")));
    MacSim::setProcesses(rows);

    const QList<PriorityProcess> live = PriorityManager::discoverLive(25).processes;
    ASSERT_EQ(live.size(), 25);
    // A live process that belongs to a catalog target carries that target's id, here chrome; the
    // workers below match none and have no id.
    EXPECT_EQ(live.first(), build::process(412, kChrome, -5, QStringLiteral("chrome"), 96.5));
    EXPECT_EQ(live.first().name, QStringLiteral("Google Chrome"));
    // Chrome takes index 0, so index 1 is pid 2000 and index 24 is pid 2023. The workers tie at
    // 1.0 and must keep ascending pids.
    for (qsizetype i = 1; i < live.size(); ++i)
        EXPECT_EQ(live[i], build::process(2000 + qint32(i) - 1, QStringLiteral("/usr/libexec/worker"), 0,
                                          std::nullopt, 1.0));
}

// Each flag stays up until the last overlapping refresh of its list has ended.
TEST_F(PriorityDiscover, FlagsStayUpUntilTheLastOverlappingRefreshEnds) {
    MacSim::setProcesses({row(188, QStringLiteral("/usr/sbin/mDNSResponder"), 0, QStringLiteral("root"))});
    PriorityManager manager;
    QList<std::pair<bool, bool>> seen;
    // Records both flags at each signal, so the test sees every announced step and not just the
    // final state.
    QObject::connect(&manager, &PriorityManager::changed, [&] {
        seen << std::pair{manager.refreshing(), manager.refreshingLive()};
    });
    // Both refreshes start before either is awaited, which is what makes them overlap.
    const QFuture<void> a = manager.refresh(), b = manager.refresh();
    ASSERT_TRUE(await(a) && await(b));
    // Two starts, then two ends. The third entry is the first refresh ending while the other still
    // runs; a plain flag cleared by whichever ends first would show false there.
    EXPECT_EQ(seen,
              (QList<std::pair<bool, bool>>{{true, false}, {true, false}, {true, false}, {false, false}}));
    EXPECT_EQ(manager.processes().size(), 1);

    // Starts a new record for the live list, whose refreshes must raise only their own flag.
    seen.clear();
    const QFuture<void> c = manager.refreshLive(), d = manager.refreshLive();
    ASSERT_TRUE(await(c) && await(d));
    EXPECT_EQ(seen,
              (QList<std::pair<bool, bool>>{{false, true}, {false, true}, {false, true}, {false, false}}));
    EXPECT_EQ(manager.liveProcesses().size(), 1);
}

} // namespace
