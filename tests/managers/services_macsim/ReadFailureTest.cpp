// A launchctl, ps or lsof that hangs, dies, cannot be found or floods: the scan ends with the
// one sentence saying which tool, shows what it showed before, and the next scan tries again.
#include "ServicesSim.h"

#include <functional>

namespace {

using D = ServiceDomain;
using namespace std::chrono_literals;

struct FaultCase {
    const char* name;
    std::function<void()> fault;
    CommandRunner::ReadBounds reads;
    const char* sentence;
    const char* argument; // a word only the faulty tool's run carries
};

} // namespace

class ServicesReadFailure : public ServicesSim {};

TEST_F(ServicesReadFailure, EndsTheScanWithTheToolsSentenceAndKeepsWhatWasShown) {
    // Far below the minute a held fake waits, far above what a healthy scan takes on a loaded machine.
    const CommandRunner::ReadBounds quick{10s};
    const FaultCase cases[] = {
        {"launchctl hangs", [] { MacSim::hold(QStringLiteral("launchctl")); }, quick,
         "Couldn't read the services: launchctl did not answer.", "print"},
        {"ps hangs", [] { MacSim::hold(QStringLiteral("ps")); }, quick,
         "Couldn't read the services: ps did not answer.", "pid=,ppid=,%cpu=,rss="},
        {"lsof hangs", [] { MacSim::hold(QStringLiteral("lsof")); }, quick,
         "Couldn't read the services: lsof did not answer.", "-sTCP:LISTEN"},
        {"launchctl dies by a signal", [] { MacSim::setKnob(QStringLiteral("die-launchctl")); }, kToolReads,
         "Couldn't read the services: launchctl failed.", "print"},
        {"ps dies by a signal", [] { MacSim::setKnob(QStringLiteral("die-ps"), QStringLiteral("SEGV")); },
         kToolReads, "Couldn't read the services: ps failed.", "pid=,ppid=,%cpu=,rss="},
        {"launchctl is missing", [] { MacSim::takeAway(QStringLiteral("launchctl")); }, kToolReads,
         "Couldn't read the services: launchctl failed.", "print"},
        // An hour to answer: only the cap can end this read.
        {"launchctl floods",
         [] { MacSim::setKnob(QStringLiteral("flood-launchctl")); },
         {std::chrono::hours(1), 1 << 20},
         "Couldn't read the services: launchctl failed.",
         "print"},
    };
    const ServicesManager::Paths p = ServicesManager::Paths::standard();
    const QString label = QStringLiteral("homebrew.mxcl.redis");
    const qint64 pid =
        sim::process(QStringLiteral("/opt/homebrew/bin/redis-server"), 1, QStringLiteral("1.5"), 2048);
    sim::listen(pid, 6, QStringLiteral("IPv4"), QStringLiteral("127.0.0.1"), 6379);
    sim::load(D::user, label, pid, QStringLiteral("0"),
              sim::plist(p.userAgents(), label + QStringLiteral(".plist"), label));

    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        MacSim::reset();
        ServicesManager::Environment environment = ServicesManager::system();
        environment.paths = p;
        environment.reads = c.reads;
        ServicesManager m(environment);

        // The first scan fails: nothing is known yet, and nothing says there is nothing.
        c.fault();
        ASSERT_TRUE(await(m.scan(), 60000));
        EXPECT_FALSE(m.scanning());
        EXPECT_FALSE(m.scanned());
        EXPECT_TRUE(m.services().isEmpty());
        EXPECT_EQ(m.lastMessage(), QString::fromUtf8(c.sentence));
        EXPECT_EQ(processesWithArgument(c.argument), 0);

        // The next scan tries again and publishes.
        MacSim::reset();
        ASSERT_TRUE(await(m.scan()));
        EXPECT_TRUE(m.scanned());
        const QList<LaunchService> shown = m.services();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown.first().ports, QList<qint64>{6379});

        // A later failure leaves the list, the groups and the counts as they were.
        c.fault();
        ASSERT_TRUE(await(m.scan(), 60000));
        EXPECT_FALSE(m.scanning());
        EXPECT_EQ(m.services(), shown);
        EXPECT_EQ(m.runningCount(), 1);
        EXPECT_EQ(m.groups().size(), 1);
        EXPECT_EQ(m.lastMessage(), QString::fromUtf8(c.sentence));
        EXPECT_EQ(processesWithArgument(c.argument), 0);
    }
    MacSim::reset();
}
