// Batches: the recommended set, revert-all, presets and the wizard's keys.
#include "support/TweakEngineFixture.h"

namespace {

// One tweak of a row, turned by the loop below into a Tweak whose state is a small file holding ON
// or OFF. Applying and reverting rewrite that file, and the status command prints it.
struct Member {
    const char* key;
    bool recommended;
    // Blocks the tweak only in rows where sipOn is true. A blocked tweak is not tried: a
    // recommended batch counts it under "need SIP off", and a preset leaves it out of its count.
    bool sipRequired;
    // Both commands become "true", which exits with 0 and leaves the file alone. The engine
    // therefore can't go by the exit code: it has to notice that the state read afterwards is
    // still the old one.
    bool failing;        // its commands change nothing
    const char* initial; // "ON", "OFF", "?" (its status read runs out of time) or nullptr (no file)
};

// The engine call a row makes. presetById goes through the id lookup and can meet an unknown id,
// while preset hands over the Preset object itself. keys is the wizard's way in, a bare set of
// tweak keys.
enum class Op { recommended, revertAll, presetById, preset, keys };

// A set of tweaks, one batch call on them, and what must be seen during and after it.
struct BatchRow {
    const char* name;
    QList<Member> tweaks;
    bool sipOn;
    // With false, every state is still unread when the batch starts. A recommended tweak is then
    // skipped and counted as unread, even though its file says OFF.
    bool scanFirst;
    Op op;
    const char* argument; // preset id, or the wizard's keys separated by blanks
    const char* message;
    // The tweak.set lines of the single tweaks are left out of this list. Recommended and wizard
    // batches expect no lines of their own. Revert-all and presets write a begin and end pair when
    // there is work, and a preset that is already active writes one skipped line.
    QStringList events; // the batch's own audit lines
    // Recommended and revert-all never switch it on when they find nothing to do, nor does an
    // unknown preset. A known preset and the wizard do so even when no tweak has to change, as
    // with the wizard's empty set.
    bool batch;         // batchRunning is seen switching on
    // Keys in the order of the tweaks list, since the lists are compared element by element. A
    // tweak that can't be read is never among them.
    QStringList appliedAfter;
};

// Called once for the engine and again by the loop that looks up a preset object, so both work
// from equal but separate lists. The predicates match on the key alone: "pick-ab" covers two
// tweaks and "pick-a" one.
QList<Preset> fixturePresets() {
    return {
        Preset{"pick-ab", "Picks", "star", "a and b",
               [](const Tweak& t) { return t.key == QLatin1String("a") || t.key == QLatin1String("b"); }},
        Preset{"pick-a", "Solo", "star", "a", [](const Tweak& t) { return t.key == QLatin1String("a"); }},
    };
}

} // namespace

class EngineBatch : public TweakEngineFixture {};

TEST_F(EngineBatch, SentencesAndEvents) {
    // The counts in a sentence are separate. With SIP on, a and b pending, c failing, and d and e
    // needing SIP off, the result is 2 applied, 1 not applied and 2 blocked. Unread tweaks count
    // only if the batch would have included them: an unread tweak that isn't recommended goes
    // unmentioned. Revert-all ignores the recommended flag and leaves "lowpowermode-off" out, so
    // that tweak and one other, both ON, give count=1. The wizard's sentence never changes, and
    // its key "gone", which no tweak has, is passed over.
    const BatchRow rows[] = {
        {"recommended, one pending",
         {{"a", true, false, false, "OFF"}, {"b", false, false, false, "OFF"}},
         false,
         true,
         Op::recommended,
         "",
         "Applied 1 tweak.",
         {},
         true,
         {"a"}},
        {"recommended with a failure and two blocked",
         {{"a", true, false, false, "OFF"},
          {"b", true, false, false, "OFF"},
          {"c", true, false, true, "OFF"},
          {"d", true, true, false, "OFF"},
          {"e", true, true, false, "OFF"}},
         true,
         true,
         Op::recommended,
         "",
         "Applied 2 tweaks. 1 couldn't be applied. 2 need SIP off.",
         {},
         true,
         {"a", "b"}},
        {"recommended, all set",
         {{"a", true, false, false, "ON"},
          {"b", true, false, false, "ON"},
          {"c", true, false, false, "ON"},
          {"d", true, false, false, "ON"},
          {"e", false, false, false, "OFF"}},
         false,
         true,
         Op::recommended,
         "",
         "You're all set — 4 recommended tweaks already active.",
         {},
         false,
         {"a", "b", "c", "d"}},
        {"recommended, all set but two blocked",
         {{"a", true, false, false, "ON"},
          {"b", true, false, false, "ON"},
          {"c", true, false, false, "ON"},
          {"d", true, false, false, "ON"},
          {"e", true, true, false, "OFF"},
          {"f", true, true, false, "OFF"}},
         true,
         true,
         Op::recommended,
         "",
         "4 active; 2 need SIP off.",
         {},
         false,
         {"a", "b", "c", "d"}},
        {"recommended, nothing read yet",
         {{"a", true, false, false, "OFF"}},
         false,
         false,
         Op::recommended,
         "",
         "You're all set — 0 recommended tweaks already active. 1 couldn't be read and was skipped.",
         {},
         false,
         {}},
        {"recommended with one of each kind left out",
         {{"a", true, false, false, "OFF"},
          {"b", true, false, true, "OFF"},
          {"c", true, true, false, "OFF"},
          {"d", true, false, false, "?"},
          {"e", false, false, false, "?"}},
         true,
         true,
         Op::recommended,
         "",
         "Applied 1 tweak. 1 couldn't be applied. 1 need SIP off. 1 couldn't be read and was skipped.",
         {},
         true,
         {"a"}},
        {"recommended, all set but two unread",
         {{"a", true, false, false, "ON"}, {"b", true, false, false, "?"}, {"c", true, false, false, "?"}},
         false,
         true,
         Op::recommended,
         "",
         "You're all set — 1 recommended tweaks already active. 2 couldn't be read and were skipped.",
         {},
         false,
         {"a"}},
        {"recommended, one blocked and one unread",
         {{"a", true, false, false, "ON"}, {"b", true, true, false, "OFF"}, {"c", true, false, false, "?"}},
         true,
         true,
         Op::recommended,
         "",
         "1 active; 1 need SIP off. 1 couldn't be read and was skipped.",
         {},
         false,
         {"a"}},
        {"revert-all, nothing applied",
         {{"a", false, false, false, "OFF"}},
         false,
         true,
         Op::revertAll,
         "",
         "Nothing to revert — everything is stock.",
         {},
         false,
         {}},
        {"revert-all, one that fails",
         {{"a", false, false, true, "ON"}},
         false,
         true,
         Op::revertAll,
         "",
         "Reverted 0 tweaks to stock. 1 couldn't be reverted.",
         {"event=revertAll.begin count=1", "event=revertAll.end failed=1 reverted=0 result=failed"},
         true,
         {"a"}},
        {"revert-all, two",
         {{"a", false, false, false, "ON"},
          {"b", true, false, false, "ON"},
          {"c", false, false, false, "OFF"}},
         false,
         true,
         Op::revertAll,
         "",
         "Reverted 2 tweaks to stock.",
         {"event=revertAll.begin count=2", "event=revertAll.end failed=0 reverted=2 result=ok"},
         true,
         {}},
        {"revert-all, one",
         {{"a", false, false, false, "ON"}},
         false,
         true,
         Op::revertAll,
         "",
         "Reverted 1 tweak to stock.",
         {"event=revertAll.begin count=1", "event=revertAll.end failed=0 reverted=1 result=ok"},
         true,
         {}},
        {"revert-all leaves Low Power Mode off and says so",
         {{"a", false, false, false, "ON"}, {"lowpowermode-off", false, false, false, "ON"}},
         false,
         true,
         Op::revertAll,
         "",
         "Reverted 1 tweak to stock. LOWPOWERMODE-OFF stays on, as on a new Mac.",
         {"event=revertAll.begin count=1", "event=revertAll.end failed=0 reverted=1 result=ok"},
         true,
         {"lowpowermode-off"}},
        {"revert-all with a failure beside Low Power Mode off",
         {{"lowpowermode-off", false, false, false, "ON"}, {"a", false, false, true, "ON"}},
         false,
         true,
         Op::revertAll,
         "",
         "Reverted 0 tweaks to stock. 1 couldn't be reverted. LOWPOWERMODE-OFF stays on, as on a new Mac.",
         {"event=revertAll.begin count=1", "event=revertAll.end failed=1 reverted=0 result=failed"},
         true,
         {"lowpowermode-off", "a"}},
        {"revert-all with only Low Power Mode off applied",
         {{"lowpowermode-off", false, false, false, "ON"}, {"a", false, false, false, "OFF"}},
         false,
         true,
         Op::revertAll,
         "",
         "Nothing to revert — everything is stock.",
         {},
         false,
         {"lowpowermode-off"}},
        {"preset already active",
         {{"a", false, false, false, "ON"}, {"b", false, false, false, "ON"}},
         false,
         true,
         Op::presetById,
         "pick-ab",
         "Picks: already active (2 tweaks).",
         {"event=preset.apply preset=pick-ab reason=already-active result=skipped"},
         true,
         {"a", "b"}},
        {"preset of one key, already active",
         {{"a", false, false, false, "ON"}},
         false,
         true,
         Op::presetById,
         "pick-a",
         "Solo: already active (1 tweaks).",
         {"event=preset.apply preset=pick-a reason=already-active result=skipped"},
         true,
         {"a"}},
        {"preset skips a tweak that needs SIP off",
         {{"a", false, false, false, "ON"}, {"b", false, true, false, "OFF"}},
         true,
         true,
         Op::presetById,
         "pick-ab",
         "Picks: already active (1 tweaks).",
         {"event=preset.apply preset=pick-ab reason=already-active result=skipped"},
         true,
         {"a"}},
        {"preset already active but for one unread",
         {{"a", false, false, false, "ON"}, {"b", false, false, false, "?"}},
         false,
         true,
         Op::presetById,
         "pick-ab",
         "Picks: already active (2 tweaks). 1 couldn't be read and was skipped.",
         {"event=preset.apply preset=pick-ab reason=already-active result=skipped"},
         true,
         {"a"}},
        {"preset applies one and skips one unread",
         {{"a", false, false, false, "OFF"}, {"b", false, false, false, "?"}},
         false,
         true,
         Op::preset,
         "pick-ab",
         "Picks preset — applied 1 tweak. 1 couldn't be read and was skipped.",
         {"event=preset.begin count=1 preset=pick-ab",
          "event=preset.end applied=1 failed=0 preset=pick-ab result=ok"},
         true,
         {"a"}},
        {"preset applies one",
         {{"a", false, false, false, "ON"}, {"b", false, false, false, "OFF"}},
         false,
         true,
         Op::preset,
         "pick-ab",
         "Picks preset — applied 1 tweak.",
         {"event=preset.begin count=1 preset=pick-ab",
          "event=preset.end applied=1 failed=0 preset=pick-ab result=ok"},
         true,
         {"a", "b"}},
        {"preset with a failure",
         {{"a", false, false, true, "OFF"}, {"b", false, false, false, "OFF"}},
         false,
         true,
         Op::presetById,
         "pick-ab",
         "Picks preset — applied 1 tweak. 1 couldn't be applied.",
         {"event=preset.begin count=2 preset=pick-ab",
          "event=preset.end applied=1 failed=1 preset=pick-ab result=failed"},
         true,
         {"b"}},
        {"unknown preset",
         {{"a", false, false, false, "OFF"}},
         false,
         true,
         Op::presetById,
         "nope",
         "That preset isn't available.",
         {},
         false,
         {}},
        {"wizard, empty set",
         {{"a", false, false, false, "OFF"}},
         false,
         true,
         Op::keys,
         "",
         "Your tailored setup is ready.",
         {},
         true,
         {}},
        {"wizard, mixed set",
         {{"a", false, false, false, "ON"},
          {"b", false, false, false, "OFF"},
          {"c", false, false, false, "OFF"}},
         false,
         true,
         Op::keys,
         "a b gone",
         "Your tailored setup is ready.",
         {},
         true,
         {"a", "b"}},
        {"wizard with an unread key",
         {{"a", false, false, false, "OFF"}, {"b", false, false, false, "?"}},
         false,
         true,
         Op::keys,
         "a b",
         "Your tailored setup is ready.",
         {},
         true,
         {"a"}},
    };

    for (const BatchRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A new directory for each row, because the rows reuse keys such as "a" and a state file
        // left by one would change the next. It is declared before the engine, so it is removed
        // only after the engine is gone.
        QTemporaryDir rowDir;
        QList<Tweak> tweaks;
        QSet<QString> unreadable; // status commands
        for (const Member& member : row.tweaks) {
            const QString key = QString::fromUtf8(member.key);
            // Quoted for the shell commands only. The QFile below opens the same path unquoted,
            // since no shell reads it there.
            const QString path = shellQuote(rowDir.path() + u'/' + key);
            Tweak t;
            t.key = key;
            // The upper-case title is what the sentences show, which is why the key
            // "lowpowermode-off" appears as LOWPOWERMODE-OFF in the expected messages.
            t.title = key.toUpper();
            t.recommended = member.recommended;
            t.sipRequired = member.sipRequired;
            t.applyCommand =
                member.failing ? QStringLiteral("true") : QStringLiteral("print -r -- ON > ") + path;
            t.revertCommand =
                member.failing ? QStringLiteral("true") : QStringLiteral("print -r -- OFF > ") + path;
            t.statusCommand = QStringLiteral("cat ") + path + QStringLiteral(" 2>/dev/null");
            // A plain substring is enough to tell the two states apart, as "OFF" does not contain
            // "ON".
            t.appliedWhenOutputContains = QStringLiteral("ON");
            tweaks << t;
            // The null check comes first because QByteArray would turn a null pointer into an
            // empty array. Going through QByteArray compares the text, where == on two char
            // pointers would compare addresses. An unreadable member gets no state file, as its
            // status command never reaches the shell.
            if (member.initial && QByteArray(member.initial) == "?") {
                unreadable << t.statusCommand;
            } else if (member.initial) {
                QFile f(rowDir.path() + u'/' + key);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(QByteArray(member.initial) + '\n');
            }
        }
        sip = row.sipOn;
        TweakEngine::Environment env = environment(tweaks, {}, fixturePresets());
        // The capture copies the fixture's probe before the assignment replaces it. Calling
        // env.probeShell from inside the lambda would lead back to the lambda itself. A listed
        // command gets a stopped result at once, so the row need not wait for a real time limit,
        // and every other command runs as before.
        env.probeShell = [unreadable, inner = env.probeShell](const QString& command,
                                                              std::chrono::seconds limit) {
            if (unreadable.contains(command)) return CommandResult{{}, QStringLiteral("stopped"), 1, true};
            return inner(command, limit);
        };
        // Built only after the probe has been replaced, so that the scan and the reads during the
        // batch both go through it.
        auto e = std::make_unique<TweakEngine>(env);
        if (row.scanFirst) scan(*e);
        bool sawBatch = false;
        // The flag is off again by the time the future finishes, so it has to be caught while the
        // batch runs. The |= keeps a true once seen, whatever later signals report. Connecting
        // after the scan keeps the scan's own signals out of the result.
        QObject::connect(e.get(), &TweakEngine::changed, [&] { sawBatch |= e->batchRunning(); });

        // Started after the scan, so the audit lines come from the batch alone.
        LogCapture log;
        QFuture<void> done;
        const QString argument = QString::fromUtf8(row.argument);
        switch (row.op) {
        case Op::recommended:
            done = e->applyRecommended();
            break;
        case Op::revertAll:
            done = e->revertAll();
            break;
        case Op::presetById:
            done = e->applyPreset(argument);
            break;
        case Op::preset:
            // Picks the object by id and passes it to apply(), without going through the engine's
            // lookup in applyPreset().
            for (const Preset& preset : fixturePresets())
                if (preset.id == argument) done = e->apply(preset);
            break;
        case Op::keys: {
            // Splitting an empty argument would otherwise give one empty key. Skipping empty parts
            // makes it an empty set, which the wizard's empty row needs.
            const QStringList keys = argument.split(u' ', Qt::SkipEmptyParts);
            done = e->apply(QSet<QString>(keys.cbegin(), keys.cend()));
            break;
        }
        }
        ASSERT_TRUE(await(done));

        EXPECT_EQ(e->lastMessage(), std::optional<QString>(QString::fromUtf8(row.message)));
        QStringList events;
        // The blank at the end of the prefix makes it match the whole event name, not a longer one
        // that begins the same way.
        for (const QString& line : log.auditLines())
            if (!line.startsWith(QLatin1String("event=tweak.set "))) events << line;
        EXPECT_EQ(events, row.events);
        // Compared for equality, so a batch that switches the flag on without need fails as well
        // as one that never does.
        EXPECT_EQ(sawBatch, row.batch);
        EXPECT_FALSE(e->batchRunning());
        QStringList applied;
        // Asks the engine for its own view of the state, not the files, so a batch that changed a
        // file but did not update the engine would fail here.
        for (const Tweak& t : tweaks)
            if (e->stateOf(t.key) == TweakState::applied) applied << t.key;
        EXPECT_EQ(applied, row.appliedAfter);
    }
}

// Two batches overlap, and the first ends while the second is still at work. A flag that each
// batch simply cleared at its end would go off too early.
TEST_F(EngineBatch, BatchRunningStaysOnWhileAnyBatchRuns) {
    Tweak a = stateTweak(QStringLiteral("a"), QStringLiteral("A"));
    Tweak b = stateTweak(QStringLiteral("b"), QStringLiteral("B"));
    // The gates hold each apply command until the test opens them, so the overlap does not depend
    // on how fast the commands run.
    a.applyCommand = gated(a.applyCommand);
    b.applyCommand = gated(b.applyCommand);
    writeState(QStringLiteral("a"), "OFF");
    writeState(QStringLiteral("b"), "OFF");
    auto e = engine({a, b});
    // Needed before the batches: a key whose state has not been read is skipped, so its command
    // would never arrive at the gate.
    scan(*e);

    QFuture<void> first = e->apply(QSet<QString>{"a"});
    // Waiting here settles the numbering. Arrival 1 is surely a's command and arrival 2 b's, so
    // open(1) below releases the first batch and not the second.
    ASSERT_TRUE(awaitCondition([&] { return arrived(1); }));
    QFuture<void> second = e->apply(QSet<QString>{"b"});
    ASSERT_TRUE(awaitCondition([&] { return arrived(2); }));
    EXPECT_TRUE(e->batchRunning());

    open(1);
    ASSERT_TRUE(await(first));
    EXPECT_TRUE(e->batchRunning()); // the second still sets its tweak
    open(2);
    ASSERT_TRUE(await(second));
    EXPECT_FALSE(e->batchRunning());
    // Both tweaks must count as applied, which shows that neither batch lost its change or undid
    // the other's.
    EXPECT_EQ(e->appliedCount(), 2);
}
