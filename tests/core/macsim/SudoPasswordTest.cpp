// The fake sudo's password road, as a script run in Terminal meets it (the sandbox has no
// terminal, so the prompt reads standard input).
#include "core/ShellQuote.h"

#include "support/MacSim.h"
#include "support/TestSupport.h"
#include "support/TypedRun.h"

#include <QDateTime>

namespace {

using SudoPassword = MacSimTest;

// The single quotes keep the outer bash from expanding $MACSIM_ROOT. The inner sh expands it from
// the environment that sudo hands to the command, so "ran as 1" can only come from there.
const QString kRootMark = QStringLiteral("sh -c 'echo ran as $MACSIM_ROOT'");

// Every call starts a bash of its own, so sudo calls that should share one accepted password must
// stand in the same line. The input is one stream for the whole line, read by the prompts and the
// commands in turn.
sim::TypedRun typed(const QString& line, const QByteArray& input) {
    return sim::runTyped({QStringLiteral("/bin/bash"), QStringLiteral("-c"), line}, input);
}

TEST_F(SudoPassword, AsksUpToThreeTimesAndRunsTheCommandAsRootOnceAccepted) {
    struct Case {
        const char* name;
        const char* knob; // nullptr: no password is set
        const char* input;
        int exit;
        const char* out;
        const char* err;
    };
    // Both texts are compared trimmed, so the rows leave out the last line end. The prompt writes
    // none itself: after "wrong" the refusal follows "Password:" directly, and the second prompt
    // starts on the next line.
    const Case cases[] = {
        {"right at once", "s3cret", "s3cret\n", 0, "ran as 1", "Password:"},
        {"right at the second try", "s3cret", "wrong\ns3cret\n", 0, "ran as 1",
         "Password:Sorry, try again.\nPassword:"},
        {"the last line needs no line end", "s3cret", "s3cret", 0, "ran as 1", "Password:"},
        {"three wrong: the fourth line is never read", "s3cret", "a\nb\nc\ns3cret\n", 1, "",
         "Password:Sorry, try again.\nPassword:Sorry, try again.\nPassword:sudo: 3 incorrect password "
         "attempts"},
        {"no password set refuses every line", nullptr, "\nanything\ns3cret\n", 1, "",
         "Password:Sorry, try again.\nPassword:Sorry, try again.\nPassword:sudo: 3 incorrect password "
         "attempts"},
        {"input ends before a line", "s3cret", "", 1, "", "Password:sudo: no password was provided"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row without a password depends on this: the knob set by the row before must be gone.
        MacSim::reset();
        if (c.knob) MacSim::setKnob(QStringLiteral("sudo-password"), QString::fromUtf8(c.knob));
        const sim::TypedRun run = typed(QStringLiteral("sudo ") + kRootMark, c.input);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exit);
        EXPECT_EQ(run.output.trimmed(), QString::fromUtf8(c.out));
        EXPECT_EQ(run.error.trimmed(), QString::fromUtf8(c.err));
    }
}

TEST_F(SudoPassword, TheAcceptedPasswordHoldsForItsSessionForFiveMinutes) {
    MacSim::setKnob(QStringLiteral("sudo-password"), QStringLiteral("pw"));
    // Later lines of one session are not asked; their standard input is left to the command.
    const sim::TypedRun session = typed(
        QStringLiteral("sudo true && sudo ") + kRootMark + QStringLiteral(" && sudo cat"), "pw\nfor cat\n");
    ASSERT_TRUE(session.finished);
    EXPECT_EQ(session.exitCode, 0);
    // The first sudo may take no more than "pw" and its line end. A prompt that read ahead would
    // swallow "for cat" and leave cat with nothing to print.
    EXPECT_EQ(session.output, QStringLiteral("ran as 1\nfor cat\n"));
    EXPECT_EQ(session.error, QStringLiteral("Password:"));

    // Another session asks again.
    const sim::TypedRun other = typed(QStringLiteral("sudo true"), "");
    // With empty input a prompt can only fail, so this code shows that the password accepted in
    // the first session did not count here.
    EXPECT_EQ(other.exitCode, 1);

    // A password given 300 s ago is asked again; the -n road never takes it.
    const QString aged = QString::number(QDateTime::currentSecsSinceEpoch() - 300) + u'\n';
    // The first sudo takes "pw" and leaves a ticket, which the loop overwrites with the older
    // time. The second sudo then uses up the three wrong lines. The star stands outside the quoted
    // folder so that bash expands it.
    const sim::TypedRun expired =
        typed(QStringLiteral("sudo true && for f in ") + shellQuote(MacSim::stateDir()) +
                  QStringLiteral("/sudo-tickets/*; do printf %s ") + shellQuote(aged) +
                  QStringLiteral(" > \"$f\"; done; sudo true; sudo -n true"),
              "pw\nwrong\nwrong\nwrong\n");
    // The semicolons drop the codes of the earlier calls: this one belongs to sudo -n.
    EXPECT_EQ(expired.exitCode, 1);
    EXPECT_EQ(expired.error,
              QStringLiteral("Password:Password:Sorry, try again.\nPassword:Sorry, try again.\n"
                             "Password:sudo: 3 incorrect password attempts\n"
                             "sudo: a password is required\n"));
}

TEST_F(SudoPassword, ARuleWithoutPasswordRunsTheCommandWithoutAsking) {
    MacSim::setKnob(QStringLiteral("sudo-nopasswd"));
    // No input is given, so a prompt would end in exit code 1 and leave text on the error stream.
    const sim::TypedRun run = typed(QStringLiteral("sudo ") + kRootMark, "");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, QStringLiteral("ran as 1\n"));
    EXPECT_EQ(run.error, QString());
}

} // namespace
