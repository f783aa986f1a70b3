// Disabling every enabled job of one kind, one after another.
#include "ServicesSim.h"

namespace {

using D = ServiceDomain;

// The prefix has no dot at its end, so it matches the begin line and the closing line. The events
// of the single jobs are left out.
QStringList batchEvents(const LogCapture& log) {
    QStringList out;
    for (const QString& line : log.auditLines())
        if (line.startsWith(QLatin1String("event=service.disableAll"))) out.append(line);
    return out;
}

} // namespace

class ServicesDisableAll : public ServicesSim {
protected:
    // Three updaters: two agents of the user and one daemon, all enabled and loaded.
    void layUpdaters() {
        // Mixing the domains matters: the two agents need no admin rights and the daemon does, so
        // one batch covers both ways of running commands.
        const ServicesManager::Paths p = ServicesManager::Paths::standard();
        for (const char* label : {"com.example.a.updater", "com.example.b.updater"}) {
            const QString l = QString::fromUtf8(label);
            sim::load(D::user, l, 0, QStringLiteral("0"),
                      sim::plist(p.userAgents(), l + QStringLiteral(".plist"), l));
        }
        const QString l = QStringLiteral("com.example.c.updater");
        sim::load(D::system, l, 0, QStringLiteral("0"),
                  sim::plist(p.libraryDaemons, l + QStringLiteral(".plist"), l));
        // The batch works on the groups of the last scan, so the jobs have to be laid down first.
        // A failed assertion in this helper ends only the helper, not the test that called it.
        ASSERT_TRUE(await(m.scan()));
        ASSERT_EQ(m.groups().size(), 1);
        ASSERT_EQ(m.groups().first().items.size(), 3);
    }
    // GoogleTest builds a new fixture for each test, so no message or list carries over from one
    // to the next.
    ServicesManager m;
};

TEST_F(ServicesDisableAll, AllThreeDisabled) {
    layUpdaters();
    LogCapture log;
    ASSERT_TRUE(await(m.disableAll(ServiceKind::updater)));
    // The batch sums up in one sentence that replaces those of the single jobs.
    EXPECT_EQ(m.lastMessage(), QStringLiteral("Auto-updaters: 3 disabled."));
    EXPECT_EQ(batchEvents(log),
              (QStringList{"event=service.disableAll.begin count=3 kind=updater",
                           "event=service.disableAll disabled=3 kind=updater remaining=0 result=ok"}));
    // Five lines in all: the begin line, one for each of the three jobs, and the closing line.
    EXPECT_EQ(log.auditLines().size(), 5);
    // The groups already show the new state, with no further scan by the test.
    EXPECT_FALSE(m.groups().first().canDisableAny());
    EXPECT_TRUE(m.busy().isEmpty());
}

TEST_F(ServicesDisableAll, TheSecondPromptCancelledStopsTheBatch) {
    // Every job goes through the prompt: the user's agents too would not, so make them daemons.
    const ServicesManager::Paths p = ServicesManager::Paths::standard();
    for (const char* label : {"com.example.a.updater", "com.example.b.updater", "com.example.c.updater"}) {
        const QString l = QString::fromUtf8(label);
        sim::load(D::system, l, 0, QStringLiteral("0"),
                  sim::plist(p.libraryDaemons, l + QStringLiteral(".plist"), l));
    }
    ASSERT_TRUE(await(m.scan()));
    // The value makes the second dialog the cancelled one: the first job is disabled, the second
    // is refused.
    MacSim::setKnob(QStringLiteral("osascript-cancel"), QStringLiteral("2"));
    LogCapture log;
    ASSERT_TRUE(await(m.disableAll(ServiceKind::updater)));
    EXPECT_EQ(m.lastMessage(), QStringLiteral("Cancelled after disabling 1 of 3."));
    // The third job never gets as far as a dialog, since cancelling ends the whole batch.
    EXPECT_EQ(MacSim::promptCount(), 2);
    // Remaining counts the cancelled job together with the one not tried: 3 - 1 = 2.
    EXPECT_EQ(batchEvents(log),
              (QStringList{"event=service.disableAll.begin count=3 kind=updater",
                           "event=service.disableAll disabled=1 kind=updater remaining=2 result=cancelled"}));
}

// A job that fails is counted and reported, and the batch ends as failed, not as cancelled. The
// two agents don't depend on sudo and still succeed.
TEST_F(ServicesDisableAll, TwoOfThreeWhenTheLastCannotBeRun) {
    layUpdaters();
    // The daemon's admin run finds sudo gone after its probe.
    MacSim::setKnob(QStringLiteral("sudo-nopasswd"));
    MacSim::setKnob(QStringLiteral("sudo-gone-after-probe"));
    LogCapture log;
    ASSERT_TRUE(await(m.disableAll(ServiceKind::updater)));
    EXPECT_EQ(m.lastMessage(), QStringLiteral("Auto-updaters: 2 disabled, 1 couldn't be."));
    EXPECT_EQ(batchEvents(log).last(),
              QStringLiteral("event=service.disableAll disabled=2 kind=updater remaining=1 result=failed"));
}

TEST_F(ServicesDisableAll, NothingEnabledAndTheSecurityKind) {
    layUpdaters();
    for (const char* label : {"com.example.a.updater", "com.example.b.updater"})
        sim::override(D::user, QString::fromUtf8(label), true);
    sim::override(D::system, QStringLiteral("com.example.c.updater"), true);
    // The overrides were changed behind the manager's back, so it must scan again before it can
    // know that nothing is left to disable.
    ASSERT_TRUE(await(m.scan()));
    LogCapture log;
    ASSERT_TRUE(await(m.disableAll(ServiceKind::updater)));
    EXPECT_EQ(m.lastMessage(), QStringLiteral("Nothing to disable in Auto-updaters."));
    // No job of this kind exists at all, and the sentence is the same as for a group whose jobs
    // are all disabled.
    ASSERT_TRUE(await(m.disableAll(ServiceKind::vendor)));
    EXPECT_EQ(m.lastMessage(), QStringLiteral("Nothing to disable in App helpers."));
    ASSERT_TRUE(await(m.disableAll(ServiceKind::security)));
    // The text still names the app helpers: the security kind returns without writing a message,
    // so the previous one remains.
    EXPECT_EQ(m.lastMessage(), QStringLiteral("Nothing to disable in App helpers."));
    // With nothing to do, not even a begin line is written.
    EXPECT_TRUE(log.auditLines().isEmpty());
}
