// Unlocking and locking administrator access: the prompt, the drop-in, the probe afterwards.
#include "core/CommandRunner.h"
#include "core/Log.h"
#include "platform/AppActivatorFake.h"
#include "tweaks/TweakEngine.h"

#include "support/MacSim.h"
#include "support/SimUser.h"
#include "support/TestSupport.h"

#include <QFileInfo>

namespace {

enum class Op { unlock, lock };

// One scenario: the state of the Mac before, the operation, and what must be seen afterwards in
// the message, the log, the prompts and the file system.
struct AdminRow {
    const char* name;
    bool unlockedBefore;
    // Set after any preparing unlock, so that a knob such as osascript-cancel affects only the
    // operation under test.
    QStringList knobs;
    Op op;
    const char* message; // a message ending in ". " is a prefix followed by the runner's text
    const char* audit;
    const char* doneLine;
    // Prompts shown by the operation alone, without the one that preparing an unlocked Mac costs.
    // The window must be activated the same number of times.
    int prompts;
    // Kept apart from dropInAfter because sudo can be passwordless through another rule while the
    // drop-in does not exist.
    bool unlockedAfter;
    bool dropInAfter;
};

} // namespace

class EngineAdminAccess : public MacSimTest {
protected:
    void SetUp() override {
        MacSimTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the setup would carry on after it failed.
        if (HasFatalFailure()) return;
        AppActivator::setCurrent(&activator);
        CommandRunner::setReactivationStep(&TweakEngine::reactivate);
    }
    void TearDown() override {
        // Both settings outlive a single test, and the activator is a member of this fixture, so
        // the pointers must be cleared before the fixture is destroyed.
        CommandRunner::setReactivationStep(nullptr);
        AppActivator::setCurrent(nullptr);
    }

    // The system environment with an empty catalog, so no tweak or action can add sudo calls or
    // prompts to the ones being counted.
    static TweakEngine::Environment environment() {
        TweakEngine::Environment env = TweakEngine::system();
        env.tweaks.clear();
        env.actions.clear();
        return env;
    }

    // Counts only sudo calls whose arguments match the check for passwordless mode exactly; other
    // sudo calls are left out. With -n sudo fails instead of asking for a password.
    static size_t probes() {
        size_t n = 0;
        for (const QStringList& args : MacSim::argumentsOf(QStringLiteral("sudo")))
            n += args ==
                 QStringList{"-n", "/bin/zsh", "-f", "-c", "export PATH=/usr/bin:/bin:/usr/sbin:/sbin; true"};
        return n;
    }

    AppActivatorFake activator;
};

// Success is judged by the mode found afterwards, not by the exit status. A rejected drop-in gives
// exit=1 yet result=ok when sudo is passwordless anyway, and a lock with exit=0 is result=failed
// when another rule keeps sudo open.
TEST_F(EngineAdminAccess, UnlockAndLockTable) {
    const QString sudoers = QStringLiteral("/etc/sudoers.d/zenlar");
    const AdminRow rows[] = {
        {"unlock",
         false,
         {},
         Op::unlock,
         "Admin unlocked — tweaks now apply without a password.",
         "event=admin.unlock exit=0 sudoers=/etc/sudoers.d/zenlar result=ok",
         "unlockAdmin done exit=0 cancelled=false",
         1,
         true,
         true},
        {"unlock when already passwordless still prompts",
         true,
         {},
         Op::unlock,
         "Admin unlocked — tweaks now apply without a password.",
         "event=admin.unlock exit=0 sudoers=/etc/sudoers.d/zenlar result=ok",
         "unlockAdmin done exit=0 cancelled=false",
         1,
         true,
         true},
        {"unlock cancelled",
         false,
         {"osascript-cancel"},
         Op::unlock,
         "Cancelled.",
         "event=admin.unlock result=cancelled",
         "unlockAdmin done exit=1 cancelled=true",
         1,
         false,
         false},
        {"unlock with a rejected drop-in",
         false,
         {"visudo-reject"},
         Op::unlock,
         "Couldn't unlock admin. ",
         "event=admin.unlock exit=1 sudoers=/etc/sudoers.d/zenlar result=failed",
         "unlockAdmin done exit=1 cancelled=false",
         1,
         false,
         false},
        {"unlock judged by the probe, not the exit status",
         false,
         {"visudo-reject", "sudo-nopasswd"},
         Op::unlock,
         "Admin unlocked — tweaks now apply without a password.",
         "event=admin.unlock exit=1 sudoers=/etc/sudoers.d/zenlar result=ok",
         "unlockAdmin done exit=1 cancelled=false",
         1,
         true,
         false},
        {"lock",
         true,
         {},
         Op::lock,
         "Admin locked — your password will be required again.",
         "event=admin.lock exit=0 sudoers=/etc/sudoers.d/zenlar result=ok",
         "lockAdmin done exit=0 cancelled=false",
         0,
         false,
         false},
        {"lock while another rule keeps sudo passwordless",
         true,
         {"sudo-nopasswd"},
         Op::lock,
         "Couldn't lock admin.",
         "event=admin.lock exit=0 sudoers=/etc/sudoers.d/zenlar result=failed",
         "lockAdmin done exit=0 cancelled=false",
         0,
         true,
         false},
        {"lock when locked goes through the prompt",
         false,
         {},
         Op::lock,
         "Admin locked — your password will be required again.",
         "event=admin.lock exit=0 sudoers=/etc/sudoers.d/zenlar result=ok",
         "lockAdmin done exit=0 cancelled=false",
         1,
         false,
         false},
        {"lock cancelled",
         false,
         {"osascript-cancel"},
         Op::lock,
         "Cancelled.",
         "event=admin.lock result=cancelled",
         "lockAdmin done exit=1 cancelled=true",
         1,
         false,
         false},
    };
    for (const AdminRow& row : rows) {
        SCOPED_TRACE(row.name);
        MacSim::reset();
        activator.calls = 0;
        if (row.unlockedBefore) {
            ASSERT_EQ(CommandRunner::enablePasswordlessAdmin().exitCode, 0);
            // The activation after this preparing prompt is delivered later. Unless it is awaited
            // here, it could arrive after the counter is reset and be counted against the
            // operation.
            ASSERT_TRUE(awaitCondition([&] { return activator.calls == 1; }));
        }
        for (const QString& knob : row.knobs)
            MacSim::setKnob(knob);
        activator.calls = 0;
        // The preparing unlock may already have prompted, so prompts are compared as a difference
        // from this point.
        const int promptsBefore = MacSim::promptCount();

        TweakEngine engine(environment());
        ASSERT_TRUE(await(engine.refreshAdminStatus()));
        // Taken after refreshAdminStatus, so that its own check does not count towards the
        // operation.
        const size_t probesBefore = probes();
        // Starts capturing only now, so the exact comparisons below see nothing from the
        // preparation.
        LogCapture log;
        ASSERT_TRUE(await(row.op == Op::unlock ? engine.unlockAdmin() : engine.lockAdmin()));

        // The expected texts hold a dash outside ASCII, so they are decoded as UTF-8.
        const QString message = QString::fromUtf8(row.message);
        ASSERT_TRUE(engine.lastMessage());
        if (message.endsWith(QLatin1String(". "))) {
            EXPECT_TRUE(engine.lastMessage()->startsWith(message)) << engine.lastMessage()->toStdString();
            EXPECT_GT(engine.lastMessage()->size(), message.size()); // the runner's text follows
        } else {
            EXPECT_EQ(*engine.lastMessage(), message);
        }
        // Comparing the whole list also demands that the operation writes exactly one audit line.
        EXPECT_EQ(log.auditLines(), QStringList{QString::fromUtf8(row.audit)});
        const QString verb =
            row.op == Op::unlock ? QStringLiteral("unlockAdmin") : QStringLiteral("lockAdmin");
        // The filter matches substrings, and "unlockAdmin" contains "lockAdmin", so a lock row
        // would also fail on a stray unlock line.
        EXPECT_EQ(log.messages(QStringLiteral("INFO")).filter(verb),
                  (QStringList{verb + QStringLiteral(" start"), QString::fromUtf8(row.doneLine)}));
        EXPECT_EQ(MacSim::promptCount() - promptsBefore, row.prompts);
        // After a prompt the window comes back to the front, once; the activation was queued
        // before the result that finished the future.
        EXPECT_EQ(activator.calls, row.prompts);
        EXPECT_EQ(engine.adminUnlocked(), row.unlockedAfter);
        // Lock checks the mode once beforehand to choose between sudo and the prompt, hence 1
        // probe. Unlock goes straight to the prompt, hence 0.
        if (QString::fromUtf8(row.audit).contains(QLatin1String("cancelled"))) {
            // A dismissed prompt is not followed by a fresh check of the mode.
            EXPECT_EQ(probes() - probesBefore, row.op == Op::unlock ? 0u : 1u); // lock's own road choice
        }
        EXPECT_EQ(QFileInfo::exists(sudoers), row.dropInAfter);
    }
}

// A name that a sudoers rule cannot hold is refused before the prompt, in the failure sentence.
TEST_F(EngineAdminAccess, UnlockRefusesANameThatDoesNotFitARule) {
    sim::UserEntry user;
    // The space is what makes this name unfit for a rule.
    user.name(QStringLiteral("bad name"));
    TweakEngine engine(environment());
    LogCapture log;
    ASSERT_TRUE(await(engine.unlockAdmin()));
    ASSERT_TRUE(engine.lastMessage());
    EXPECT_EQ(*engine.lastMessage(),
              QLatin1String("Couldn't unlock admin. This account's name can't be used in a sudoers rule."));
    // The refusal is still audited like any failed unlock, with exit=1, although no prompt was
    // shown.
    EXPECT_EQ(
        log.auditLines(),
        QStringList{QStringLiteral("event=admin.unlock exit=1 sudoers=/etc/sudoers.d/zenlar result=failed")});
    // No preparing unlock runs in this test, so the total itself must be 0.
    EXPECT_EQ(MacSim::promptCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/etc/sudoers.d/zenlar")));
}
