// Running system actions.
#include "support/TweakEngineFixture.h"

namespace {

// One run of a system action and everything it must leave behind. The first group of fields builds
// the action and sets up the admin prompt. The rest is compared with the engine's message, its
// audit line and its log.
struct ActionRow {
    const char* name;
    Privilege privilege;
    bool destructive;
    // With false, the output is dropped, so "print ignored" still ends in "Tidy Up — done." With
    // true, the trimmed output becomes the message, and output that trims to nothing falls back to
    // the same done sentence. A failed run reports its error text either way.
    bool showsOutput;
    const char* command;
    bool dismiss;
    const char* message;
    // The complete audit line. The error field appears only when the command fails, as "error=-"
    // if it wrote no error text. A dismissed prompt has neither error nor exit there, though its
    // log line still reports exit 1.
    const char* audit;
    int exitCode; // for the "action result" line
};

} // namespace

class EngineAction : public TweakEngineFixture {};

TEST_F(EngineAction, Table) {
    const ActionRow rows[] = {
        {"done sentence", Privilege::user, false, false, "print ignored", false, "Tidy Up — done.",
         "event=action.run destructive=no exit=0 key=act privilege=user result=ok", 0},
        {"shown output, trimmed, lines kept", Privilege::user, false, true,
         "printf '  first line\\nsecond  \\n\\n'", false, "first line\nsecond",
         "event=action.run destructive=no exit=0 key=act privilege=user result=ok", 0},
        {"shown output that is empty", Privilege::user, false, true, "true", false, "Tidy Up — done.",
         "event=action.run destructive=no exit=0 key=act privilege=user result=ok", 0},
        {"failure with its error text", Privilege::admin, true, true,
         "print out; print -u2 'no such volume'; exit 3", false, "Tidy Up failed: no such volume",
         "event=action.run destructive=yes error=\"no such volume\" exit=3 key=act privilege=admin "
         "result=failed",
         3},
        {"failure without error text", Privilege::user, false, false, "exit 4", false, "Tidy Up failed: ",
         "event=action.run destructive=no error=- exit=4 key=act privilege=user result=failed", 4},
        {"dismissed prompt", Privilege::admin, true, false, "true", true, "Cancelled.",
         "event=action.run destructive=yes key=act privilege=admin result=cancelled", 1},
    };
    for (const ActionRow& row : rows) {
        SCOPED_TRACE(row.name);
        SystemAction action{
            QStringLiteral("act"), QStringLiteral("Tidy Up"),      QString(),       QStringLiteral("wind"),
            row.privilege,         QString::fromUtf8(row.command), row.destructive, row.showsOutput};
        dismissPrompt = row.dismiss;
        // The fixture's counter runs on from row to row, so it starts again here for the exact
        // check at the end of the loop.
        adminRuns = 0;
        auto e = engine({}, {action});
        LogCapture log;
        QFuture<void> done = e->run(action);
        // Checked before waiting: the key has to be busy as soon as run() returns, and gone once
        // the future has finished.
        EXPECT_EQ(e->busy(), QSet<QString>{"act"});
        ASSERT_TRUE(await(done));
        EXPECT_TRUE(e->busy().isEmpty());
        EXPECT_EQ(e->lastMessage(), std::optional<QString>(QString::fromUtf8(row.message)));
        EXPECT_EQ(log.auditLines(), QStringList{QString::fromUtf8(row.audit)});
        // The filter keeps just the INFO lines containing "action ", so other messages don't
        // matter, but these two must come in this order.
        EXPECT_EQ(log.messages(QStringLiteral("INFO")).filter(QStringLiteral("action ")),
                  (QStringList{QStringLiteral("action run: act"),
                               QStringLiteral("action result: act exit=%1").arg(row.exitCode)}));
        // A dismissed prompt counts as one admin run too, since the engine has to reach the prompt
        // before it can be turned down. User actions must never get there.
        EXPECT_EQ(adminRuns, row.privilege == Privilege::admin ? 1 : 0);
    }
}

TEST_F(EngineAction, ClearRamRunsThePurgeActionWhenThereIsOne) {
    // The command leaves a file behind, which proves that the action really ran and not just that
    // a message was set.
    SystemAction purge{QStringLiteral("purge-memory"),
                       QStringLiteral("Purge"),
                       QString(),
                       QString(),
                       Privilege::user,
                       QStringLiteral("print -r -- purged > ") + quoted(QStringLiteral("purged")),
                       false,
                       false};
    {
        // With no purge action in the engine, clearRAM() still returns a future that finishes, but
        // it writes no audit line and sets no message.
        auto e = engine({}, {});
        LogCapture log;
        ASSERT_TRUE(await(e->clearRAM()));
        EXPECT_TRUE(log.auditLines().isEmpty());
        EXPECT_FALSE(e->lastMessage());
    }
    auto e = engine({}, {purge});
    ASSERT_TRUE(await(e->clearRAM()));
    EXPECT_EQ(readState(QStringLiteral("purged")), "purged");
    EXPECT_EQ(e->lastMessage(), std::optional<QString>(QStringLiteral("Purge — done.")));
}
