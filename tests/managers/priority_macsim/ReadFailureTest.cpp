// A ps or pgrep that hangs, dies, cannot be found or floods: the refresh ends, keeps the list
// it showed, and hands the one sentence naming the tool to the status line.
#include "PrioritySim.h"

#include <functional>

namespace {

using namespace std::chrono_literals;

class PriorityReadFailure : public PrioritySim {};

struct FaultCase {
    const char* name;
    std::function<void()> fault;
    bool live; // the busiest list; else the targets'
    CommandRunner::ReadBounds reads;
    const char* sentence;
    const char* argument; // a word only the faulty tool's run carries
};

TEST_F(PriorityReadFailure, EndsTheRefreshWithTheToolsSentenceAndKeepsTheList) {
    // Far below the minute a held fake waits, far above what a healthy refresh takes on a loaded machine.
    const CommandRunner::ReadBounds quick{10s};
    const FaultCase cases[] = {
        {"pgrep hangs", [] { MacSim::hold(QStringLiteral("pgrep")); }, false, quick,
         "Couldn't read the processes: pgrep did not answer.", "mDNSResponder"},
        {"ps hangs over the targets", [] { MacSim::hold(QStringLiteral("ps")); }, false, quick,
         "Couldn't read the processes: ps did not answer.", "pid=,nice=,comm="},
        {"ps hangs over the busiest", [] { MacSim::hold(QStringLiteral("ps")); }, true, quick,
         "Couldn't read the processes: ps did not answer.", "pid=,nice=,%cpu=,comm="},
        {"ps dies by a signal", [] { MacSim::setKnob(QStringLiteral("die-ps")); }, true, kToolReads,
         "Couldn't read the processes: ps failed.", "pid=,nice=,%cpu=,comm="},
        {"ps is missing", [] { MacSim::takeAway(QStringLiteral("ps")); }, false, kToolReads,
         "Couldn't read the processes: ps failed.", "pid=,nice=,comm="},
        // An hour to answer: only the cap can end this read.
        {"ps floods",
         [] { MacSim::setKnob(QStringLiteral("flood-ps")); },
         true,
         {std::chrono::hours(1), 1 << 20},
         "Couldn't read the processes: ps failed.",
         "pid=,nice=,%cpu=,comm="},
    };
    MacSim::setProcesses({row(1, QStringLiteral("/sbin/launchd"), 0, QStringLiteral("root")),
                          row(188, QStringLiteral("/usr/sbin/mDNSResponder"), 0, QStringLiteral("root"), {},
                              QStringLiteral("4.0"))});
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        MacSim::reset();
        PriorityManager::Environment environment = PriorityManager::system();
        environment.reads = c.reads;
        PriorityManager m(environment);
        QStringList reported;
        m.setOnReadFailure([&reported](const QString& sentence) { reported << sentence; });
        const auto refresh = [&m, &c] { return c.live ? m.refreshLive() : m.refresh(); };
        const auto list = [&m, &c] { return c.live ? m.liveProcesses() : m.processes(); };
        const auto refreshing = [&m, &c] { return c.live ? m.refreshingLive() : m.refreshing(); };

        // The first refresh fails: no count is known yet.
        c.fault();
        ASSERT_TRUE(await(refresh(), 60000));
        EXPECT_FALSE(refreshing());
        EXPECT_FALSE(m.refreshed());
        EXPECT_TRUE(list().isEmpty());
        EXPECT_EQ(reported, QStringList{QString::fromUtf8(c.sentence)});
        EXPECT_EQ(processesWithArgument(c.argument), 0);

        // The next one tries again.
        MacSim::reset();
        ASSERT_TRUE(await(refresh()));
        const QList<PriorityProcess> shown = list();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown.first().id, 188);
        EXPECT_EQ(m.refreshed(), !c.live);

        // A later failure keeps what was shown.
        c.fault();
        ASSERT_TRUE(await(refresh(), 60000));
        EXPECT_FALSE(refreshing());
        EXPECT_EQ(list(), shown);
        EXPECT_EQ(reported.size(), 2);
        EXPECT_EQ(reported.last(), QString::fromUtf8(c.sentence));
        EXPECT_EQ(processesWithArgument(c.argument), 0);
    }
    MacSim::reset();
}

} // namespace
