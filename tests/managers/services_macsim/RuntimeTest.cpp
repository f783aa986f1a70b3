// What running jobs cost, from the simulated Mac's process table and sockets, and the marks
// the manager shows while its commands run.
#include "ServicesSim.h"

namespace {
using D = ServiceDomain;
using Outcome = ServicesManager::Outcome;
} // namespace

class ServicesRuntime : public ServicesSim {};

// With no pid to measure, the scan must stop after its two launchctl reads, the user domain first
// and then system.
TEST_F(ServicesRuntime, NoRunningJobRunsNeitherPsNorLsof) {
    const ServicesManager::Paths p = ServicesManager::Paths::standard();
    const QString label = QStringLiteral("com.example.idle");
    sim::load(D::user, label, 0, QStringLiteral("0"),
              sim::plist(p.userAgents(), label + QStringLiteral(".plist"), label));
    ServicesManager m;
    ASSERT_TRUE(await(m.scan()));
    ASSERT_EQ(m.services().size(), 1);
    EXPECT_EQ(m.services().first().processCount, 0);
    // Calls are checked rather than results, because a needless ps would leave the figures at zero
    // all the same.
    EXPECT_TRUE(MacSim::calls(QStringLiteral("ps")).empty());
    EXPECT_TRUE(MacSim::calls(QStringLiteral("lsof")).empty());
    EXPECT_EQ(
        MacSim::argumentsOf(QStringLiteral("launchctl")),
        (std::vector<QStringList>{{"print", ServicesManager::domainTarget(D::user)}, {"print", "system"}}));
}

// The figures cover the job's process and its descendants at any depth. CPU is 12.5 + 2.5 + 0.5 =
// 15.5, and memory is 20480 + 4096 + 1024 = 25600 KiB, which divided by 1024 gives 25.0 MB.
TEST_F(ServicesRuntime, ARunningJobSumsItsTree) {
    const ServicesManager::Paths p = ServicesManager::Paths::standard();
    const qint64 top =
        sim::process(QStringLiteral("/opt/homebrew/bin/redis-server"), 1, QStringLiteral("12.5"), 20480);
    const qint64 child =
        sim::process(QStringLiteral("/opt/homebrew/bin/redis helper"), top, QStringLiteral("2.5"), 4096);
    const qint64 grandchild =
        sim::process(QStringLiteral("/usr/bin/worker"), child, QStringLiteral("0.5"), 1024);
    // Port 6379 is open on IPv4 and on IPv6 but must be listed once. The ports sort as numbers: as
    // text, 16379 would come before 6379.
    sim::listen(top, 6, QStringLiteral("IPv4"), QStringLiteral("127.0.0.1"), 6379);
    sim::listen(top, 7, QStringLiteral("IPv6"), QStringLiteral("::1"), 6379);
    sim::listen(grandchild, 3, QStringLiteral("IPv4"), QStringLiteral("*"), 7000);
    sim::listen(child, 9, QStringLiteral("IPv6"), QStringLiteral("::1"), 16379);
    const QString label = QStringLiteral("homebrew.mxcl.redis");
    sim::load(D::user, label, top, QStringLiteral("0"),
              sim::plist(p.userAgents(), label + QStringLiteral(".plist"), label,
                         {QStringLiteral("/opt/homebrew/bin/redis-server")}));

    ServicesManager m;
    ASSERT_TRUE(await(m.scan()));
    const LaunchService* redis = sim::find(m.services(), QStringLiteral("user/homebrew.mxcl.redis"));
    ASSERT_TRUE(redis);
    EXPECT_EQ(redis->pid, top);
    EXPECT_EQ(redis->processCount, 3);
    EXPECT_DOUBLE_EQ(redis->cpu, 15.5);
    EXPECT_DOUBLE_EQ(redis->memoryMB, 25.0);
    EXPECT_EQ(redis->ports, (QList<qint64>{6379, 7000, 16379}));
    EXPECT_EQ(redis->statusText(), QStringLiteral("Running · pid ") + QString::number(top));
    EXPECT_EQ(m.runningCount(), 1);
    EXPECT_DOUBLE_EQ(m.totalMemoryMB(), 25.0);
    // One ps and one lsof serve the whole scan; the tree is put together from the pid and ppid
    // columns.
    EXPECT_EQ(MacSim::argumentsOf(QStringLiteral("ps")),
              (std::vector<QStringList>{{"-Ao", "pid=,ppid=,%cpu=,rss="}}));
    EXPECT_EQ(MacSim::argumentsOf(QStringLiteral("lsof")),
              (std::vector<QStringList>{{"-nP", "-iTCP", "-sTCP:LISTEN"}}));
}

// Overlaps two operations on one job by holding the fake tools in turn. The id must stay in busy()
// until both are done, which a plain set cleared by the first to finish would not manage.
TEST_F(ServicesRuntime, BusyHoldsTheIdUntilTheLaterOfTwoOperationsEnds) {
    const ServicesManager::Paths p = ServicesManager::Paths::standard();
    const QString label = QStringLiteral("com.example.held");
    const qint64 pid = sim::process(QStringLiteral("/usr/local/bin/held"), 1, QStringLiteral("1.0"), 1024);
    sim::load(D::user, label, pid, QStringLiteral("0"),
              sim::plist(p.userAgents(), label + QStringLiteral(".plist"), label));
    // Another running job, so that every scan also runs ps.
    const QString other = QStringLiteral("com.example.other");
    sim::load(D::user, other,
              sim::process(QStringLiteral("/usr/local/bin/other"), 1, QStringLiteral("0.0"), 512),
              QStringLiteral("0"), sim::plist(p.userAgents(), other + QStringLiteral(".plist"), other));
    ServicesManager m;
    ASSERT_TRUE(await(m.scan()));
    const LaunchService* listed = sim::find(m.services(), QStringLiteral("user/") + label);
    ASSERT_TRUE(listed);
    const LaunchService job = *listed; // the rescans replace the list

    // The hold has to be in place before stop() is called, or the bootout could finish before the
    // test looks.
    MacSim::hold(QStringLiteral("launchctl"));
    QFuture<Outcome> stopping = m.stop(job);
    ASSERT_TRUE(awaitCondition([] { return MacSim::heldCount(QStringLiteral("launchctl")) == 1; }));
    // Lets queued events run first, so the checks show that the mark lasts while the command waits
    // and not just until the next turn of the event loop.
    QCoreApplication::processEvents();
    EXPECT_EQ(m.busy(), QSet<QString>{job.id()});
    EXPECT_FALSE(stopping.isFinished());

    // The stop goes on to its rescan and waits in ps; a disable of the same job waits in launchctl.
    MacSim::hold(QStringLiteral("ps"));
    // ps is already held at this point; released in the other order, the rescan could get past ps
    // unseen.
    MacSim::release(QStringLiteral("launchctl"));
    ASSERT_TRUE(awaitCondition([] { return MacSim::heldCount(QStringLiteral("ps")) == 1; }));
    // Held again once the rescan has reached ps, so its launchctl reads are behind it. Any
    // earlier, the hold could catch the rescan in place of the disable.
    MacSim::hold(QStringLiteral("launchctl"));
    // With the last argument false the job is disabled without also being stopped.
    QFuture<Outcome> disabling = m.setEnabled(job, false, false);
    ASSERT_TRUE(awaitCondition([] { return MacSim::heldCount(QStringLiteral("launchctl")) == 1; }));
    EXPECT_TRUE(m.scanning());

    MacSim::release(QStringLiteral("ps"));
    ASSERT_TRUE(await(stopping));
    EXPECT_EQ(stopping.result(), Outcome::ok);
    EXPECT_FALSE(disabling.isFinished());
    EXPECT_EQ(m.busy(), QSet<QString>{job.id()});
    // The stop's rescan is over and the disable, still waiting in launchctl, has not begun its
    // own.
    EXPECT_FALSE(m.scanning());

    MacSim::release(QStringLiteral("launchctl"));
    ASSERT_TRUE(await(disabling));
    EXPECT_EQ(disabling.result(), Outcome::ok);
    EXPECT_TRUE(m.busy().isEmpty());
}

// Two scans of one manager are held at different tools, the first in ps and the second in
// launchctl, so that the first ends while the second is still reading.
TEST_F(ServicesRuntime, OverlappingScansKeepScanningUntilTheLaterEnds) {
    const ServicesManager::Paths p = ServicesManager::Paths::standard();
    const QString label = QStringLiteral("com.example.running");
    sim::load(D::user, label,
              sim::process(QStringLiteral("/usr/local/bin/running"), 1, QStringLiteral("0.0"), 512),
              QStringLiteral("0"), sim::plist(p.userAgents(), label + QStringLiteral(".plist"), label));
    ServicesManager m;
    MacSim::hold(QStringLiteral("ps"));
    QFuture<void> first = m.scan();
    ASSERT_TRUE(awaitCondition([] { return MacSim::heldCount(QStringLiteral("ps")) == 1; }));
    // Set after the first scan has reached ps, so this hold catches the second scan alone.
    MacSim::hold(QStringLiteral("launchctl"));
    QFuture<void> second = m.scan();
    ASSERT_TRUE(awaitCondition([] { return MacSim::heldCount(QStringLiteral("launchctl")) == 1; }));
    EXPECT_TRUE(m.scanning());
    // Neither scan has published yet, so the manager must not claim to know the list.
    EXPECT_FALSE(m.scanned());

    MacSim::release(QStringLiteral("ps"));
    ASSERT_TRUE(await(first));
    EXPECT_FALSE(second.isFinished());
    // The first scan publishes its list at once, without waiting for the second, yet scanning()
    // stays on because a scan is still open. A simple flag would have been cleared here.
    EXPECT_TRUE(m.scanning());
    EXPECT_TRUE(m.scanned());
    EXPECT_EQ(m.services().size(), 1);

    MacSim::release(QStringLiteral("launchctl"));
    ASSERT_TRUE(await(second));
    EXPECT_FALSE(m.scanning());
    EXPECT_TRUE(m.scanned());
}
