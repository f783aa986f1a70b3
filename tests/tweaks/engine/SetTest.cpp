// Setting one tweak: refusals, the command, the re-read, the status line, the audit event
// and the state-change hook.
#include "support/TweakEngineFixture.h"

#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>

namespace {

// Put on the status line before each set, so a row with no message of its own can show that the
// line was left alone rather than emptied.
const char* const kEarlier = "An earlier sentence.";

// Rows are filled by position, and neighbouring fields often share a type, so a swapped pair of
// values still compiles. A new field has to be added at the same place in every row. The fields up
// to dismiss set up the case; the ones from runs on are what is expected.
struct SetRow {
    const char* name;
    Privilege privilege;
    bool sipRequired;
    bool sipOn;
    // With SIP required and on, a file holding OFF reads unavailable, but one holding ON still
    // reads applied. That is how "switching off while SIP is on" can start from applied and end
    // unavailable once its command has written OFF.
    const char* initial; // state file before the scan; nullptr: the tweak is never read first
    const char* apply;   // nullptr: write ON
    const char* revert;  // nullptr: write OFF
    TweakState target;
    bool dismiss;        // the password prompt is dismissed
    bool runs;           // the command runs (held open until the test releases it)
    const char* message; // nullptr: the earlier sentence stays
    // Compared as a whole line, so field order counts: after the event name the fields run
    // alphabetically, with result last.
    const char* audit;   // nullptr: no event
    // Also the expected number of status reads after the command. It is 0 for the cancelled rows
    // although their runs is true, so the two fields can't be merged.
    int hookCalls;
    TweakState after;
};

} // namespace

class EngineSet : public TweakEngineFixture {};

// Each row builds its own engine around one tweak whose state is a line in a file, optionally
// scans it, then starts a set. Commands that run are held at a named pipe, so the test can look at
// the engine midway before letting them finish. The message, audit line, hook, state and read
// count are then compared with the row.
TEST_F(EngineSet, Table) {
    const SetRow rows[] = {
        {"target unknown does nothing", Privilege::user, false, false, "OFF", nullptr, nullptr,
         TweakState::unknown, false, false, nullptr, nullptr, 0, TweakState::notApplied},
        {"target unavailable does nothing", Privilege::user, false, false, "OFF", nullptr, nullptr,
         TweakState::unavailable, false, false, nullptr, nullptr, 0, TweakState::notApplied},
        {"needs SIP off while SIP is on", Privilege::admin, true, true, nullptr, nullptr, nullptr,
         TweakState::applied, false, false, "Fixture isn't available on this Mac (SIP is enabled).",
         "event=tweak.set from=unknown key=fx privilege=admin reason=unavailable to=applied result=skipped",
         0, TweakState::unknown},
        {"unavailable refuses switching off too", Privilege::user, true, true, "OFF", nullptr, nullptr,
         TweakState::notApplied, false, false, "Fixture isn't available on this Mac (SIP is enabled).",
         "event=tweak.set from=unavailable key=fx privilege=user reason=unavailable to=notApplied "
         "result=skipped",
         0, TweakState::unavailable},
        {"already in state", Privilege::user, false, false, "ON", nullptr, nullptr, TweakState::applied,
         false, false, nullptr,
         "event=tweak.set from=applied key=fx privilege=user reason=already-in-state to=applied "
         "result=skipped",
         0, TweakState::applied},
        {"apply", Privilege::user, false, false, "OFF", nullptr, nullptr, TweakState::applied, false, true,
         "Fixture applied.",
         "event=tweak.set actual=applied exit=0 from=notApplied key=fx privilege=user to=applied result=ok",
         1, TweakState::applied},
        {"never read: the command runs", Privilege::admin, false, false, nullptr, nullptr, nullptr,
         TweakState::applied, false, true, "Fixture applied.",
         "event=tweak.set actual=applied exit=0 from=unknown key=fx privilege=admin to=applied result=ok", 1,
         TweakState::applied},
        {"exit 1 but the state is reached", Privilege::admin, false, false, "OFF",
         "print -r -- ON > $F; exit 1", nullptr, TweakState::applied, false, true, "Fixture applied.",
         "event=tweak.set actual=applied exit=1 from=notApplied key=fx privilege=admin to=applied result=ok",
         1, TweakState::applied},
        {"revert that changes nothing, silently", Privilege::user, false, false, "ON", nullptr, "true",
         TweakState::notApplied, false, true, "Couldn't revert Fixture. System reported no change.",
         "event=tweak.set actual=applied error=\"System reported no change.\" exit=0 from=applied key=fx "
         "privilege=user to=notApplied result=failed",
         1, TweakState::applied},
        {"apply that fails with a reason", Privilege::user, false, false, "OFF",
         "print -u2 'disk is locked'; exit 2", nullptr, TweakState::applied, false, true,
         "Couldn't apply Fixture. disk is locked",
         "event=tweak.set actual=notApplied error=\"disk is locked\" exit=2 from=notApplied key=fx "
         "privilege=user to=applied result=failed",
         1, TweakState::notApplied},
        {"switching off while SIP is on", Privilege::admin, true, true, "ON", nullptr, nullptr,
         TweakState::notApplied, false, true, "Couldn't revert Fixture. System reported no change.",
         "event=tweak.set actual=unavailable error=\"System reported no change.\" exit=0 from=applied key=fx "
         "privilege=admin to=notApplied result=failed",
         1, TweakState::unavailable},
        {"dismissed password prompt", Privilege::admin, false, false, "OFF", nullptr, nullptr,
         TweakState::applied, true, true, "Cancelled.",
         "event=tweak.set from=notApplied key=fx privilege=admin to=applied result=cancelled", 0,
         TweakState::notApplied},
        {"user command reporting a cancel", Privilege::user, false, false, "ON", nullptr,
         "print -u2 'USER CANCELED'; exit 1", TweakState::notApplied, false, true, "Cancelled.",
         "event=tweak.set from=applied key=fx privilege=user to=notApplied result=cancelled", 0,
         TweakState::applied},
    };

    for (const SetRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A new directory per row means the state file, the read log and the pipe never carry over
        // from the row before.
        QTemporaryDir rowDir;
        // Quoted because it is pasted into shell text; the C++ file calls below build the plain
        // path instead.
        const QString stateFile = shellQuote(rowDir.path() + QStringLiteral("/fx"));
        const QString fifo = rowDir.path() + QStringLiteral("/hold");
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // Builds a command that first waits on the pipe, then does the row's work. $F is replaced
        // before the waiting text is put in front, so that text is never altered.
        auto body = [&](const char* text, const char* fallback) {
            QString b = QString::fromUtf8(text ? text : fallback);
            return holdOn(fifo) + b.replace(QStringLiteral("$F"), stateFile);
        };
        Tweak t;
        t.key = QStringLiteral("fx");
        t.title = QStringLiteral("Fixture");
        t.privilege = row.privilege;
        t.sipRequired = row.sipRequired;
        t.applyCommand = body(row.apply, "print -r -- ON > $F");
        t.revertCommand = body(row.revert, "print -r -- OFF > $F");
        // Each run appends one line to fx.reads before printing the state, which makes reads
        // countable. The suffix follows the quoted path directly, and the shell joins the two into
        // one file name. A missing state file gives empty output, with cat's complaint dropped.
        t.statusCommand = QStringLiteral("print x >> ") + stateFile + QStringLiteral(".reads; cat ") +
                          stateFile + QStringLiteral(" 2>/dev/null");
        t.appliedWhenOutputContains = QStringLiteral("ON");

        // These fixture members outlive a row, so all three are set again before the next engine
        // is built.
        sip = row.sipOn;
        dismissPrompt = row.dismiss;
        adminRuns = 0;
        auto e = engine({t});
        // Without an initial value there is neither a file nor a scan, so the set starts from
        // unknown, as those rows' audit lines show.
        if (row.initial) {
            QFile f(rowDir.path() + QStringLiteral("/fx"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(row.initial) + '\n');
            f.close();
            scan(*e);
        }
        e->setLastMessage(QString::fromUtf8(kEarlier));
        QStringList hook;
        // Installed after the scan, so the hook and the signal handler below record only what the
        // set causes.
        e->setOnStateChange([&hook](const Tweak& tweak) { hook << tweak.key; });
        bool sawBusy = false;
        // Stays true once any change signal arrives with a busy tweak, so a refused row also fails
        // if it was marked busy only briefly.
        QObject::connect(e.get(), &TweakEngine::changed, [&] { sawBusy |= !e->busy().isEmpty(); });
        auto readCount = [&] {
            QFile f(rowDir.path() + QStringLiteral("/fx.reads"));
            return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
        };
        // The scan has already read the status, so only the difference from here counts.
        const int readsBefore = readCount();

        LogCapture log;
        QFuture<void> done = e->set(t, row.target);
        if (row.runs) {
            EXPECT_EQ(e->busy(), QSet<QString>{"fx"});
            // Lets pending events be delivered, so a set that finished too early would show up in
            // the next check.
            QCoreApplication::processEvents();
            EXPECT_FALSE(done.isFinished());
            EXPECT_EQ(e->lastMessage(), std::optional<QString>(kEarlier)); // nothing decided yet
            // Has to come before the wait below, because the command can't end while it is held.
            release(fifo);
        } else {
            // Only switching on a SIP-bound tweak waits, for the SIP reading.
            EXPECT_EQ(done.isFinished(), !(row.sipRequired && row.target == TweakState::applied));
        }
        ASSERT_TRUE(await(done));

        EXPECT_TRUE(e->busy().isEmpty());
        EXPECT_EQ(sawBusy, row.runs);
        EXPECT_EQ(e->lastMessage(),
                  std::optional<QString>(QString::fromUtf8(row.message ? row.message : kEarlier)));
        EXPECT_EQ(log.auditLines(), row.audit ? QStringList{QString::fromUtf8(row.audit)} : QStringList{});
        EXPECT_EQ(hook.size(), row.hookCalls);
        EXPECT_EQ(e->stateOf(QStringLiteral("fx")), row.after);
        EXPECT_EQ(readCount() - readsBefore,
                  row.hookCalls); // re-read exactly when the command ran to its end
        // The dismissed prompt counts as an administrator run too, so that row expects 1 although
        // nothing was changed.
        EXPECT_EQ(adminRuns, row.runs && row.privilege == Privilege::admin ? 1 : 0);
    }
}

// The SIP reading can run csrutil or wait for another read: the main thread goes on meanwhile,
// and once it ends the refusals read exactly as they do without the wait.
TEST_F(EngineSet, AHeldSipReadingLeavesTheMainThreadFree) {
    Tweak t = stateTweak(QStringLiteral("fx"), QStringLiteral("Fixture"));
    t.sipRequired = true;
    // Its filter accepts every tweak, yet fx is the only one and SIP rules it out, hence the "0
    // tweaks" in the expected message.
    const Preset preset{"pick-fx", "Picks", "star", "fx", [](const Tweak&) { return true; }};
    std::atomic<bool> held{true};
    std::atomic<int> readings{0};
    TweakEngine::Environment env = environment({t}, {}, {preset});
    std::atomic<bool> readOnMain{false};
    // Captures locals by reference; they are declared before the engine, so they are destroyed
    // after it.
    env.sipEnabled = [&] {
        // Counted before the wait, so a value of 1 means a reading has begun, not that it has
        // ended.
        ++readings;
        // Held on the main thread, the test itself would hang: note it instead.
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            readOnMain = true;
        else
            while (held.load())
                QThread::usleep(200);
        return true;
    };
    TweakEngine e(env);

    struct Op {
        const char* name;
        // Stored as a callable so that the operation starts only after the hold and the counter
        // are reset.
        std::function<QFuture<void>()> start;
        const char* message;
        const char* audit;
    };
    const Op ops[] = {
        {"set", [&] { return e.set(t, TweakState::applied); },
         "Fixture isn't available on this Mac (SIP is enabled).",
         "event=tweak.set from=unknown key=fx privilege=user reason=unavailable to=applied result=skipped"},
        {"preset", [&] { return e.applyPreset(QStringLiteral("pick-fx")); },
         "Picks: already active (0 tweaks).",
         "event=preset.apply preset=pick-fx reason=already-active result=skipped"},
    };
    for (const Op& op : ops) {
        SCOPED_TRACE(op.name);
        // The previous operation left the hold open, so it is closed again before the next one
        // starts.
        held = true;
        readings = 0;
        LogCapture log;
        QFuture<void> done = op.start();
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(1);
        // Three ticks show that the main thread's event loop kept turning, and the count shows
        // that the reading had started. Without the second condition the checks below could pass
        // before there was anything to wait for.
        ASSERT_TRUE(awaitCondition([&] { return ticks >= 3 && readings.load() == 1; }));
        EXPECT_FALSE(done.isFinished());
        EXPECT_TRUE(log.auditLines().isEmpty());

        held = false;
        ASSERT_TRUE(await(done));
        EXPECT_EQ(e.lastMessage(), std::optional<QString>(QString::fromUtf8(op.message)));
        EXPECT_EQ(log.auditLines(), QStringList{QString::fromUtf8(op.audit)});
        // Never reset between operations, so a reading on the main thread during the first also
        // fails the second.
        EXPECT_FALSE(readOnMain.load());
    }
}
