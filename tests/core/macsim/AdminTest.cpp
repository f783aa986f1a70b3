// The root roads against the simulated Mac's fake sudo, osascript and visudo.
#include "core/AdminStream.h"
#include "core/CommandRunner.h"
#include "core/Graphemes.h"
#include "core/Log.h"
#include "core/SystemInfo.h"

#include "support/MacSim.h"
#include "support/SimFiles.h"
#include "support/SimUser.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <atomic>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString dropIn = QStringLiteral("/etc/sudoers.d/zenlar");
// sudo skips files in this folder whose name contains a dot, so a rule under this name has no
// effect until it is renamed.
const QString pending = QStringLiteral("/etc/sudoers.d/zenlar.new");
// A drop-in under another name. The tests plant it to see that enabling and disabling clear it
// away, and that a dismissed prompt leaves it alone.
const QString former = QStringLiteral("/etc/sudoers.d/corvanel");
// What sudo is handed when CommandRunner asks whether passwordless mode is on. It does nothing but
// succeed, so its result speaks only of sudo's consent.
const QString probeLine = QStringLiteral("export PATH=/usr/bin:/bin:/usr/sbin:/sbin; true");

// A file that can't be opened reads as empty. Where a missing file and an empty one must be told
// apart, the tests check for existence separately.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed ASSERT returns from this helper only; the calling test records the failure and goes on.
// The macro also needs the function to return void.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

QByteArray expectedDropIn(const QString& user) {
    return QStringLiteral("# zenlar — apply admin tweaks without re-entering your password.\n"
                          "# Delete this file (or use zenlar > Lock Admin) to revoke.\n")
               .toUtf8() +
           user.toUtf8() + " ALL=(root) NOPASSWD: /bin/zsh\n";
}

// Puts a counter in place of CommandRunner's reactivation step. The prompt road runs that step
// once per prompt and the sudo road not at all, so the count tells which road was taken.
class AdminTest : public MacSimTest {
protected:
    void SetUp() override {
        MacSimTest::SetUp();
        // A fatal failure in the base's SetUp only returns from that function, so it has to be
        // looked for here before going on.
        if (HasFatalFailure()) return;
        reactivations = 0;
        // The step keeps a pointer to this fixture, so TearDown has to take it out again; a
        // command run later would otherwise count into a destroyed object.
        CommandRunner::setReactivationStep([this] { ++reactivations; });
    }
    void TearDown() override { CommandRunner::setReactivationStep(nullptr); }

    // Atomic, so the count holds whichever thread runs the step.
    std::atomic<int> reactivations{0};
};

// ---------------------------------------------------------------------------------------------
// Both roads of CommandRunner::admin with the real payload.

TEST_F(AdminTest, BothRoadsRunTheCommandExactlyAsZshWould) {
    // Quotes, dollars, backslashes, text outside ASCII and blank lines would each come out changed
    // if a layer on the way to the root shell interpreted them once more.
    const QString command = QStringLiteral(R"~(printf '%s\n' "It's \"quoted\"" 'single $HOME \$x \\ back'
echo "$((6 * 7)) dollars: $HOME"
echo 'Grüße — 日本 🇫🇷'
print -r -- 'raw \t \\n'
echo second line; echo; echo after blank)~");
    // The output of the user's own shell is the yardstick: both roads must give the same text,
    // line feeds included.
    const CommandResult plain = CommandRunner::shell(command);
    ASSERT_EQ(plain.exitCode, 0) << plain.error.toStdString();
    ASSERT_TRUE(plain.output.contains(QLatin1Char('\n')));

    struct Road {
        const char* name;
        bool passwordless;
        const char* startLine;
        int prompts;
        int reactivations;
    };
    for (const Road& road : {Road{"sudo", true, "admin start (sudo -n): ", 0, 0},
                             Road{"prompt", false, "admin start (osascript prompt): ", 1, 1}}) {
        // Drops the knobs and recorded calls of the round before, so the prompt road starts
        // without sudo's consent. The reactivation count belongs to the fixture and has to be
        // cleared separately.
        MacSim::reset();
        reactivations = 0;
        if (road.passwordless) MacSim::setKnob(QStringLiteral("sudo-nopasswd"));
        LogCapture log;
        const CommandResult result = CommandRunner::admin(command);
        EXPECT_EQ(result.exitCode, 0) << road.name << ": " << result.error.toStdString();
        EXPECT_EQ(result.output, plain.output) << road.name;
        // AppleScript's "do shell script" turns line feeds into carriage returns unless told
        // otherwise, so this matters most on the prompt road.
        EXPECT_FALSE(result.output.contains(QLatin1Char('\r'))) << road.name;
        EXPECT_EQ(MacSim::promptCount(), road.prompts) << road.name;
        EXPECT_EQ(reactivations.load(), road.reactivations) << road.name;
        const QStringList info = log.messages(QStringLiteral("INFO"));
        // One line for the start, which names the road, and one for the end. A probe that gets its
        // answer, yes or no, adds none.
        ASSERT_EQ(info.size(), 2) << road.name << ": " << info.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(info[0].startsWith(QLatin1String(road.startLine) + QLatin1String("printf '%s\\n'")))
            << road.name << ": " << info[0].toStdString();
        EXPECT_TRUE(info[1].startsWith(QLatin1String("admin done exit=0 out="))) << road.name;

        // The command travelled as the root payload, decoded by base64 -D as fake root.
        const std::vector<FakeCall> base64 = MacSim::calls(QStringLiteral("base64"));
        // Only the command is encoded. The probe reaches sudo as a plain line and so needs no
        // decoding.
        ASSERT_EQ(base64.size(), 1u) << road.name;
        EXPECT_EQ(base64[0].arguments, QStringList({QStringLiteral("-D")})) << road.name;
        EXPECT_TRUE(base64[0].asRoot) << road.name;
        if (road.passwordless) {
            EXPECT_TRUE(MacSim::calls(QStringLiteral("osascript")).empty());
            // The last call is the command itself; the probe went to sudo before it.
            EXPECT_EQ(MacSim::argumentsOf(QStringLiteral("sudo")).back(),
                      QStringList({"-n", "/bin/zsh", "-f", "-c", CommandRunner::rootPayload(command)}));
        } else {
            EXPECT_EQ(MacSim::argumentsOf(QStringLiteral("osascript")),
                      std::vector<QStringList>({{"-e", CommandRunner::promptSource(command)}}));
        }
    }
}

TEST_F(AdminTest, DismissedPromptIsReportedWithItsExitCode) {
    MacSim::setKnob(QStringLiteral("osascript-cancel"));
    LogCapture log;
    // With the prompt dismissed the command never runs, yet the reactivation step does, and the
    // log still gets its closing line. The exact code is left open: it only has to be nonzero and
    // the same in the log as in the result.
    const CommandResult result = CommandRunner::admin(QStringLiteral("touch /etc/should-not-exist"));
    EXPECT_NE(result.exitCode, 0);
    EXPECT_TRUE(result.error.contains(QLatin1String("User canceled"), Qt::CaseInsensitive))
        << result.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/etc/should-not-exist")));
    EXPECT_EQ(reactivations.load(), 1);
    const QStringList info = log.messages(QStringLiteral("INFO"));
    ASSERT_EQ(info.size(), 2);
    EXPECT_TRUE(info[0].startsWith(QLatin1String("admin start (osascript prompt): ")));
    EXPECT_TRUE(info[1].startsWith(QStringLiteral("admin done exit=%1 ").arg(result.exitCode)))
        << info[1].toStdString();
}

TEST_F(AdminTest, ProbeFollowsTheSudoersState) {
    EXPECT_FALSE(CommandRunner::hasPasswordlessAdmin());
    MacSim::setKnob(QStringLiteral("sudo-nopasswd"));
    // The answer is not remembered from the first call: a change of the sudoers state shows at the
    // next probe.
    EXPECT_TRUE(CommandRunner::hasPasswordlessAdmin());
}

// A sudo that never answers the probe reads as locked: the command takes the prompt road, as
// on a locked Mac, and the log says why in one line.
TEST_F(AdminTest, AProbeThatNeverAnswersTakesThePromptRoad) {
    // sudo would grant the command, so it is only the missing answer that sends it to the prompt.
    MacSim::setKnob(QStringLiteral("sudo-nopasswd"));
    MacSim::setKnob(QStringLiteral("hang-sudo"));
    const int prompts = MacSim::promptCount();
    LogCapture log;
    // The short limits keep the test quick, and the probe's 200 milliseconds must turn up again in
    // the log line checked below.
    const CommandResult result = CommandRunner::adminWithin(
        QStringLiteral("echo done"),
        {std::chrono::milliseconds(200), std::chrono::milliseconds(200), std::chrono::seconds(60)});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, QStringLiteral("done"));
    EXPECT_EQ(MacSim::promptCount(), prompts + 1);
    EXPECT_EQ(log.messages(QStringLiteral("INFO")).filter(QStringLiteral("admin probe")),
              QStringList{QStringLiteral(
                  "admin probe: the command was stopped after 200 milliseconds; using the password prompt")});
    EXPECT_FALSE(CommandRunner::hasPasswordlessAdminWithin(std::chrono::milliseconds(200)));
    EXPECT_EQ(processesWithArgument("100000"), 0);
}

// ---------------------------------------------------------------------------------------------
// Switching passwordless mode on and off.

TEST_F(AdminTest, EnablingInstallsTheDropInBehindThePrompt) {
    // Planted first, so that its absence at the end shows that enabling removed it.
    writeFile(former, "someone ALL=(root) NOPASSWD: /bin/zsh\n");
    const CommandResult result = CommandRunner::enablePasswordlessAdmin();
    EXPECT_EQ(result.exitCode, 0) << result.error.toStdString();
    EXPECT_EQ(result.output, QLatin1String("OK"));
    EXPECT_EQ(readFile(dropIn), expectedDropIn(CommandRunner::processUserName()));
    struct stat st {};
    ASSERT_EQ(::stat(dropIn.toUtf8().constData(), &st), 0);
    // st_mode also holds the file type, so the mask keeps just the permission bits: 0100440 &
    // 07777 gives 0440. Mode and owner matter as much as the text, because sudo refuses a sudoers
    // file that has the wrong owner or that others can write.
    EXPECT_EQ(st.st_mode & 07777, 0440u);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_gid, 0u);
    EXPECT_FALSE(QFileInfo::exists(pending));
    EXPECT_FALSE(QFileInfo::exists(former));
    EXPECT_EQ(MacSim::promptCount(), 1);
    EXPECT_EQ(reactivations.load(), 1);
    // Checked under the name sudo ignores, before it went live.
    EXPECT_EQ(MacSim::argumentsOf(QStringLiteral("visudo")), std::vector<QStringList>({{"-cf", pending}}));
    // Ownership is set under the pending name too, so the rule already belongs to root when it
    // takes its final name.
    EXPECT_EQ(MacSim::argumentsOf(QStringLiteral("chown")),
              std::vector<QStringList>({{"root:wheel", pending}}));

    // No knob grants anything in this test: the fake sudo's consent comes from the drop-in just
    // installed.
    EXPECT_TRUE(CommandRunner::hasPasswordlessAdmin());
    LogCapture log;
    CommandRunner::admin(QStringLiteral("true"));
    EXPECT_EQ(log.messages(QStringLiteral("INFO")).value(0), QLatin1String("admin start (sudo -n): true"));
    // Still the one prompt of the enabling; the command after it went through sudo.
    EXPECT_EQ(MacSim::promptCount(), 1);
}

TEST_F(AdminTest, EnablingTwiceLeavesOneIdenticalDropInAndPromptsBothTimes) {
    ASSERT_EQ(CommandRunner::enablePasswordlessAdmin().exitCode, 0);
    const QByteArray first = readFile(dropIn);
    ASSERT_TRUE(CommandRunner::hasPasswordlessAdmin());
    // Passwordless mode is already on here, yet enabling asks again and does not use the sudo
    // road, so prompts and reactivations both reach 2.
    ASSERT_EQ(CommandRunner::enablePasswordlessAdmin().exitCode, 0);
    EXPECT_EQ(readFile(dropIn), first);
    // Hidden files are listed as well, so a leftover under another name would show, the pending
    // file among them.
    EXPECT_EQ(QDir(QStringLiteral("/etc/sudoers.d")).entryList(QDir::Files | QDir::Hidden),
              QStringList({"zenlar"}));
    EXPECT_EQ(MacSim::promptCount(), 2);
    EXPECT_EQ(reactivations.load(), 2);
}

TEST_F(AdminTest, DisablingRemovesBothDropIns) {
    ASSERT_EQ(CommandRunner::enablePasswordlessAdmin().exitCode, 0);
    // Written after enabling, which would have removed it.
    writeFile(former, "someone ALL=(root) NOPASSWD: /bin/zsh\n");
    // Enabling had a prompt of its own. Counting from here leaves only what disabling adds.
    const int prompts = MacSim::promptCount();
    const CommandResult result = CommandRunner::disablePasswordlessAdmin();
    EXPECT_EQ(result.exitCode, 0) << result.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dropIn));
    EXPECT_FALSE(QFileInfo::exists(former));
    EXPECT_FALSE(CommandRunner::hasPasswordlessAdmin());
    // The drop-in authorised its own removal: no prompt.
    EXPECT_EQ(MacSim::promptCount(), prompts);
}

TEST_F(AdminTest, DisablingWithoutPasswordlessModeGoesThroughThePrompt) {
    // With no drop-in there is no sudo road, so the removal has to ask for the password. Finding
    // nothing to remove still counts as success.
    const CommandResult result = CommandRunner::disablePasswordlessAdmin();
    EXPECT_EQ(result.exitCode, 0) << result.error.toStdString();
    EXPECT_EQ(MacSim::promptCount(), 1);
    EXPECT_EQ(reactivations.load(), 1);

    // The same call once more, now dismissed: the removal never runs as root, so the planted file
    // has to survive.
    MacSim::setKnob(QStringLiteral("osascript-cancel"));
    writeFile(former, "someone ALL=(root) NOPASSWD: /bin/zsh\n");
    const CommandResult cancelled = CommandRunner::disablePasswordlessAdmin();
    EXPECT_NE(cancelled.exitCode, 0);
    EXPECT_TRUE(cancelled.error.contains(QLatin1String("User canceled")));
    EXPECT_TRUE(QFileInfo::exists(former));
}

TEST_F(AdminTest, DismissedEnablingTouchesNothing) {
    writeFile(former, "someone ALL=(root) NOPASSWD: /bin/zsh\n");
    MacSim::setKnob(QStringLiteral("osascript-cancel"));
    // The installation runs as a whole behind the prompt, the removal of the older drop-in
    // included. A dismissed prompt therefore leaves the folder as it was, though the reactivation
    // step still runs.
    const CommandResult result = CommandRunner::enablePasswordlessAdmin();
    EXPECT_NE(result.exitCode, 0);
    EXPECT_TRUE(result.error.contains(QLatin1String("User canceled")));
    EXPECT_FALSE(QFileInfo::exists(dropIn));
    EXPECT_TRUE(QFileInfo::exists(former));
    EXPECT_EQ(reactivations.load(), 1);
}

// The login name comes from the user database; a fixture names the process's user id there.
class UserNameTest : public AdminTest {
protected:
    // May be called again within a test to change the name. The check makes sure that
    // CommandRunner reads the new entry before the test builds on it.
    void nameUser(const QString& name) {
        user.name(name);
        ASSERT_EQ(CommandRunner::processUserName(), name);
    }

    sim::UserEntry user;
};

TEST_F(UserNameTest, NameWithASingleQuoteStaysOneWord) {
    // The name passes through a shell command on its way into the file. Its quote must arrive
    // there as a character and not open or close a quoted word.
    nameUser(QStringLiteral("o'brien"));
    const CommandResult result = CommandRunner::enablePasswordlessAdmin();
    EXPECT_EQ(result.exitCode, 0) << result.error.toStdString();
    const QList<QByteArray> lines = readFile(dropIn).split('\n');
    // Two comment lines, the rule, and the empty piece after the last line feed; the rule is
    // therefore lines[2].
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[2], "o'brien ALL=(root) NOPASSWD: /bin/zsh");
    EXPECT_TRUE(CommandRunner::hasPasswordlessAdmin());
}

TEST_F(UserNameTest, RejectedDropInLeavesNoneBehind) {
    struct Case {
        const char* name;
        bool existedBefore;
    };
    // Both cases end without a drop-in. A rejected rule does not leave an earlier valid one in
    // force, so the Mac goes back to asking for the password.
    for (const Case& c : {Case{"fresh", false}, Case{"replacing a valid one", true}}) {
        MacSim::reset();
        // A name that visudo accepts, so that the second case can install a valid drop-in before
        // the rejected one comes.
        nameUser(QStringLiteral("root"));
        if (c.existedBefore) {
            ASSERT_EQ(CommandRunner::enablePasswordlessAdmin().exitCode, 0) << c.name;
            ASSERT_TRUE(QFileInfo::exists(dropIn));
        }
        nameUser(QStringLiteral("bad.name"));
        // A dot is allowed in a name, so bad.name passes fitsSudoersRule and gets past the prompt.
        // Only the fake visudo turns it down, which is the step under test here.
        MacSim::setKnob(QStringLiteral("visudo-reject"), QStringLiteral("bad.name"));
        writeFile(former, "someone ALL=(root) NOPASSWD: /bin/zsh\n");
        const CommandResult result = CommandRunner::enablePasswordlessAdmin();
        EXPECT_EQ(result.exitCode, 1) << c.name;
        EXPECT_TRUE((result.error + result.output).contains(QLatin1String("INVALID"))) << c.name;
        // The verdict has to be in the error text and not merely somewhere in the output.
        EXPECT_TRUE(result.error.contains(QLatin1String("INVALID")))
            << c.name << ": " << result.error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dropIn)) << c.name;
        EXPECT_FALSE(QFileInfo::exists(pending)) << c.name;
        EXPECT_FALSE(QFileInfo::exists(former)) << c.name;
        EXPECT_FALSE(CommandRunner::hasPasswordlessAdmin()) << c.name;
    }
}

// sudoers reads lists, groups, negations, aliases and options into a name: only a plain one is
// written, a single quote included.
TEST(SudoersName, OnlyAPlainNameFitsARule) {
    // sudoers takes a word as an alias when it starts with a capital and goes on with capitals,
    // digits or underscores only. STAFF_2 and B are such words and ALL is built in, while ALl has
    // a small letter and 501 starts with a digit, so both of these fit. The empty name and letters
    // outside ASCII are refused too.
    const struct {
        QString name;
        bool fits;
    } rows[] = {
        {QStringLiteral("bob"), true},
        {QStringLiteral("o'brien"), true},
        {QStringLiteral("j.doe"), true},
        {QStringLiteral("first_last-2"), true},
        {QStringLiteral("_www"), true},
        {QStringLiteral("Bob"), true},
        {QStringLiteral("ALl"), true},
        {QStringLiteral("501"), true},
        {QStringLiteral("ALL"), false},
        {QStringLiteral("STAFF_2"), false},
        {QStringLiteral("B"), false},
        {QStringLiteral("bob,ALL"), false},
        {QStringLiteral("%staff"), false},
        {QStringLiteral("a!b"), false},
        {QStringLiteral("!bob"), false},
        {QStringLiteral("x=y"), false},
        {QStringLiteral("-bob"), false},
        {QStringLiteral("#501"), false},
        {QStringLiteral("a:b"), false},
        {QStringLiteral("a\\b"), false},
        {QStringLiteral("a/b"), false},
        {QStringLiteral("bob\n"), false},
        {QStringLiteral("bob name"), false},
        {QStringLiteral("jos\u00E9"), false},
        {QString(), false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CommandRunner::fitsSudoersRule(row.name), row.fits) << row.name.toStdString();
}

// A name that does not fit a sudoers rule is refused before the prompt, and nothing is written.
// $USER is never the name: whoever starts the application sets it.
TEST_F(UserNameTest, NameThatDoesNotFitARuleIsRefusedBeforeThePrompt) {
    // An unset variable is kept apart from an empty one, so that the environment can be put back
    // just as it was.
    const std::optional<QByteArray> shellUser =
        qEnvironmentVariableIsSet("USER") ? std::optional(qgetenv("USER")) : std::nullopt;
    struct Case {
        const char* name;
        std::optional<QString> login; // none: no entry in the user database
    };
    const Case cases[] = {
        {"no entry, with a $USER that writes a rule of its own", std::nullopt},
        {"a blank", QStringLiteral("bad name")},
        {"a tab", QStringLiteral("bad\tname")},
        {"an escape", QStringLiteral("bad\x1b[2Jname")},
        {"every user", QStringLiteral("ALL")},
        {"a group", QStringLiteral("%staff")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MacSim::reset();
        reactivations = 0;
        // Set in each round, also where the user has an entry. Written in place of the name, this
        // text would be a complete rule, and its # would turn the rest of the intended line into a
        // comment.
        qputenv("USER", "mallory ALL=(ALL) NOPASSWD: ALL\n#");
        if (c.login) {
            nameUser(*c.login);
        } else {
            user.remove();
            // No entry gives an empty name, not the value of $USER, and an empty name fits no
            // rule.
            EXPECT_EQ(CommandRunner::processUserName(), QString());
        }
        const CommandResult result = CommandRunner::enablePasswordlessAdmin();
        // Put back before the result is checked, so the next round and later tests find the
        // environment unchanged.
        if (shellUser)
            qputenv("USER", *shellUser);
        else
            qunsetenv("USER");
        EXPECT_EQ(result.error, QLatin1String("This account's name can't be used in a sudoers rule."));
        EXPECT_EQ(result.output, QString());
        EXPECT_EQ(result.exitCode, 1);
        // The refusal comes from CommandRunner itself: no prompt, no reactivation and no file, not
        // even a pending one.
        EXPECT_EQ(MacSim::promptCount(), 0);
        EXPECT_TRUE(MacSim::calls(QStringLiteral("osascript")).empty());
        EXPECT_EQ(reactivations.load(), 0);
        EXPECT_TRUE(QDir(QStringLiteral("/etc/sudoers.d")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

// ---------------------------------------------------------------------------------------------
// The root stream.

// What one stream delivered, filled from the stream's threads.
struct Sink {
    // Guards lines, which a stream's thread appends to while the test reads. The end count is
    // atomic and needs no lock.
    std::mutex lock;
    QStringList lines;
    std::atomic<int> ends{0};

    // The function returned holds a bare pointer, so the Sink has to live until the stream has
    // made its last call.
    std::function<void(const QString&)> onLine() {
        return [this](const QString& line) {
            std::lock_guard<std::mutex> guard(lock);
            lines << line;
        };
    }
    // Counts instead of setting a flag, so that an end reported twice would be noticed.
    std::function<void()> onEnd() {
        return [this] { ++ends; };
    }
    // Gives back a copy made under the lock, which the caller can read while more lines arrive.
    QStringList received() {
        std::lock_guard<std::mutex> guard(lock);
        return lines;
    }
    // Satisfied by the first end. Tests that need exactly one look at the count again after
    // releasing the handle.
    bool waitForEnd() {
        return awaitCondition([this] { return ends.load() > 0; });
    }
    bool waitForLines(int n) {
        // At least n: a quick stream may already be past it when the condition is looked at.
        return awaitCondition([this, n] { return received().size() >= n; });
    }
};

// Opens the sudo road for each test, as there is no stream without it. A test that calls
// MacSim::reset loses the knob and has to set it again.
class StreamTest : public AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        if (HasFatalFailure()) return;
        MacSim::setKnob(QStringLiteral("sudo-nopasswd"));
    }
};

// Never finishes by itself, so an end that a test sees comes from a stop or a release. At about
// twenty lines a second, waiting for a line or two stays short.
const QString ticking = QStringLiteral("while :; do echo tick; sleep 0.05; done");

TEST_F(StreamTest, DeliversCompleteLinesInOrderUntilTheEnd) {
    auto sink = std::make_shared<Sink>();
    // The pauses make the lines arrive one by one. The bare echo must come through as an empty
    // line, while the last text has no line feed, is no complete line and is not delivered.
    const QString command = QStringLiteral(
        "for i in 1 2 3; do echo \"line $i\"; sleep 0.2; done; echo; echo 'Grüße'; printf 'no line feed'");
    LogCapture log;
    auto handle = CommandRunner::streamAdmin(command, sink->onLine(), sink->onEnd());
    ASSERT_TRUE(handle);
    ASSERT_TRUE(sink->waitForEnd());
    EXPECT_EQ(sink->received(), QStringList({"line 1", "line 2", "line 3", "", QStringLiteral("Grüße")}));
    // The command has 93 characters and the log line takes 80 of them, so the shortening is
    // checked as well.
    EXPECT_EQ(log.messages(QStringLiteral("INFO")),
              QStringList({QStringLiteral("admin stream start: ") + graphemePrefix(command, 80),
                           QStringLiteral("admin stream ended")}));
    EXPECT_EQ(MacSim::promptCount(), 0);
    EXPECT_EQ(reactivations.load(), 0);
    // Standard error is discarded, and sudo was asked exactly the passwordless way.
    EXPECT_EQ(MacSim::argumentsOf(QStringLiteral("sudo")).back(),
              QStringList({"-n", "/bin/zsh", "-f", "-c", CommandRunner::rootPayload(command)}));
    // Releasing the handle of a stream that has already ended must neither signal sudo nor report
    // a second end.
    handle.reset();
    EXPECT_EQ(sink->ends.load(), 1);
    EXPECT_TRUE(MacSim::argumentsOf(QStringLiteral("sudo-signal")).empty());
}

TEST_F(StreamTest, ErrorOutputNeverReachesTheLines) {
    auto sink = std::make_shared<Sink>();
    // The error text is written between two ordinary lines, so it would show up in the middle if
    // the two outputs were joined.
    auto handle = CommandRunner::streamAdmin(QStringLiteral("echo out; echo err >&2; echo out2"),
                                             sink->onLine(), sink->onEnd());
    ASSERT_TRUE(handle);
    ASSERT_TRUE(sink->waitForEnd());
    EXPECT_EQ(sink->received(), QStringList({"out", "out2"}));
}

TEST_F(StreamTest, StoppingTwiceOrStopThenReleaseTerminatesOnce) {
    for (const bool releaseAfterStop : {false, true}) {
        MacSim::reset();
        MacSim::setKnob(QStringLiteral("sudo-nopasswd"));
        auto sink = std::make_shared<Sink>();
        auto handle = CommandRunner::streamAdmin(ticking, sink->onLine(), sink->onEnd());
        ASSERT_TRUE(handle);
        // A first line shows that sudo is up with its signal handlers in place. A request that
        // came sooner could end it without being recorded, and the count of TERM below would fail.
        ASSERT_TRUE(sink->waitForLines(1));
        handle->stop();
        EXPECT_TRUE(handle->stopped());
        // Counted once stop has returned. The shell may print a little longer, but from here on no
        // line may be handed over.
        const int delivered = int(sink->received().size());
        if (releaseAfterStop)
            handle.reset();
        else
            handle->stop();
        ASSERT_TRUE(sink->waitForEnd()) << releaseAfterStop;
        // No line after stop, one terminate request, one end.
        EXPECT_EQ(sink->received().size(), delivered) << releaseAfterStop;
        EXPECT_EQ(MacSim::argumentsOf(QStringLiteral("sudo-signal")), std::vector<QStringList>({{"TERM"}}))
            << releaseAfterStop;
        // After two stops this is a third request to end the stream; after a release the handle is
        // already empty. Neither may add an end.
        handle.reset();
        EXPECT_EQ(sink->ends.load(), 1) << releaseAfterStop;
    }
}

TEST_F(StreamTest, ReleasingTheHandleStopsTheStream) {
    auto sink = std::make_shared<Sink>();
    auto handle = CommandRunner::streamAdmin(ticking, sink->onLine(), sink->onEnd());
    ASSERT_TRUE(handle);
    ASSERT_TRUE(sink->waitForLines(2));
    // Read now, because the handle is gone when the process is looked up below.
    const pid_t pid = handle->pid();
    handle.reset();
    ASSERT_TRUE(sink->waitForEnd());
    EXPECT_EQ(MacSim::argumentsOf(QStringLiteral("sudo-signal")), std::vector<QStringList>({{"TERM"}}));
    // A process that has ended but has not been waited for keeps its entry in /proc. Its absence
    // shows that the child was also reaped before onEnd was called.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)));
}

TEST_F(StreamTest, StopFromInsideOnLineEndsTheStream) {
    auto sink = std::make_shared<Sink>();
    std::shared_ptr<CommandRunner::StreamHandle> handle;
    std::mutex handleLock;
    auto onLine = [&, sink](const QString& line) {
        // The line is recorded first, so the one that triggers the stop is still counted.
        sink->onLine()(line);
        std::lock_guard<std::mutex> guard(handleLock);
        if (handle) handle->stop();
    };
    {
        // The first line can arrive before streamAdmin has returned. Holding the lock across the
        // start makes the callback wait until the handle is assigned, so that the very first line
        // stops the stream and exactly one tick is received.
        std::lock_guard<std::mutex> guard(handleLock);
        handle = CommandRunner::streamAdmin(ticking, onLine, sink->onEnd());
        ASSERT_TRUE(handle);
    }
    ASSERT_TRUE(sink->waitForEnd());
    EXPECT_EQ(sink->received(), QStringList({"tick"}));
    std::lock_guard<std::mutex> guard(handleLock);
    handle.reset();
}

TEST_F(StreamTest, WithoutPasswordlessModeThereIsNoStream) {
    // Takes back what the fixture's SetUp granted.
    MacSim::clearKnob(QStringLiteral("sudo-nopasswd"));
    auto sink = std::make_shared<Sink>();
    LogCapture log;
    auto handle = CommandRunner::streamAdmin(QStringLiteral("echo never"), sink->onLine(), sink->onEnd());
    EXPECT_FALSE(handle);
    // A missing passwordless mode is an ordinary answer and not a failure: nothing is logged, no
    // prompt is raised, and the caller learns of it from the empty handle.
    EXPECT_TRUE(log.fileMessages().isEmpty()) << log.fileMessages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(MacSim::promptCount(), 0);
    EXPECT_TRUE(MacSim::calls(QStringLiteral("osascript")).empty());
    // The probe is the only call; the command itself never reaches sudo.
    EXPECT_EQ(MacSim::argumentsOf(QStringLiteral("sudo")),
              std::vector<QStringList>({{"-n", "/bin/zsh", "-f", "-c", probeLine}}));
    // A stream that never started reports no end, so a caller must look at the handle before it
    // waits for one.
    EXPECT_EQ(sink->ends.load(), 0);
}

TEST_F(StreamTest, LaunchFailureIsLoggedAndGivesNoStream) {
    // The probe still succeeds, and sudo is missing only when the stream itself is launched. This
    // reaches the failure that lies between the check and the start.
    MacSim::setKnob(QStringLiteral("sudo-gone-after-probe"));
    auto sink = std::make_shared<Sink>();
    LogCapture log;
    auto handle = CommandRunner::streamAdmin(QStringLiteral("echo never"), sink->onLine(), sink->onEnd());
    EXPECT_FALSE(handle);
    const QStringList errors = log.messages(QStringLiteral("ERROR"));
    ASSERT_EQ(errors.size(), 1) << log.fileMessages().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(errors[0].startsWith(QLatin1String("admin stream launch failed: ")))
        << errors[0].toStdString();
    // Longer than the bare prefix, so some reason has to follow it.
    EXPECT_GT(errors[0].size(), QStringLiteral("admin stream launch failed: ").size());
    EXPECT_EQ(sink->ends.load(), 0);
}

// Used on folders in /proc/self, where an entry stands for an open descriptor or a thread.
int countEntries(const QString& folder) {
    return int(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

// Processes of the sandbox other than this test and PID 1.
QStringList otherProcesses() {
    QStringList found;
    const QString self = QString::number(::getpid());
    // /proc names the folder of a process by its id and holds other folders too, such as sys.
    // Those fail the conversion to a number and are passed over.
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        pid.toInt(&number);
        if (!number || pid == self || pid == QLatin1String("1")) continue;
        // The arguments in cmdline are separated by zero bytes, which become spaces for the
        // failure message. A process that ends in the meantime leaves this part empty but is still
        // listed by its id.
        found << pid + QLatin1Char(' ') +
                     QString::fromUtf8(readFile(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline")))
                         .replace(QChar(0), QChar(' '));
    }
    return found;
}

TEST_F(StreamTest, ManyStartsAndStopsLeakNothing) {
    // One cycle first, so what the process opens once (the log file, its writer) is counted in.
    {
        auto sink = std::make_shared<Sink>();
        auto handle = CommandRunner::streamAdmin(ticking, sink->onLine(), sink->onEnd());
        ASSERT_TRUE(handle);
        handle.reset();
        ASSERT_TRUE(sink->waitForEnd());
        Log::flush();
        ASSERT_TRUE(awaitCondition([] { return otherProcesses().isEmpty(); }));
    }
    // Forgets the signal recorded in the first cycle, so that the count at the end covers the 200
    // rounds alone. The knob goes with it and is set again.
    MacSim::reset();
    MacSim::setKnob(QStringLiteral("sudo-nopasswd"));
    const int fds = countEntries(QStringLiteral("/proc/self/fd"));
    const int threads = countEntries(QStringLiteral("/proc/self/task"));
    ASSERT_TRUE(otherProcesses().isEmpty()) << otherProcesses().join(QLatin1Char('|')).toStdString();
    // The two remainders mix four courses: round 0 waits for a line and stops, round 1 releases at
    // once, round 2 waits and releases, round 3 stops at once.
    for (int i = 0; i < 200; ++i) {
        auto sink = std::make_shared<Sink>();
        auto handle = CommandRunner::streamAdmin(ticking, sink->onLine(), sink->onEnd());
        ASSERT_TRUE(handle) << i;
        if (i % 2 == 0) {
            ASSERT_TRUE(sink->waitForLines(1)) << i;
        }
        if (i % 3 == 0)
            handle->stop();
        else
            handle.reset();
        ASSERT_TRUE(sink->waitForEnd()) << i;
        // In the rounds that called stop, this releases a handle whose stream is over; in the
        // others it is empty already. The count must stay at one either way.
        handle.reset();
        ASSERT_EQ(sink->ends.load(), 1) << i;
    }
    // The waiter threads end right after their onEnd; the orphaned sleeps of the loop soon after.
    // Fewer than before is no leak: an idle pool thread of an earlier test may expire meanwhile.
    EXPECT_TRUE(awaitCondition([&] { return countEntries(QStringLiteral("/proc/self/task")) <= threads; }))
        << countEntries(QStringLiteral("/proc/self/task")) << " threads, " << threads << " before";
    EXPECT_EQ(countEntries(QStringLiteral("/proc/self/fd")), fds);
    EXPECT_TRUE(awaitCondition([] { return otherProcesses().isEmpty(); }))
        << otherProcesses().join(QLatin1Char('|')).toStdString();
    // One terminate per cycle at most; a request that reaches sudo before its handlers are
    // installed ends it unrecorded, which only the cycles that never waited for a line risk.
    const size_t relayed = MacSim::argumentsOf(QStringLiteral("sudo-signal")).size();
    // The 100 even rounds waited for a line, so each of them has its signal on record. The 100 odd
    // ones add anything from none to all of theirs.
    EXPECT_GE(relayed, 100u);
    EXPECT_LE(relayed, 200u);
}

// ---------------------------------------------------------------------------------------------
// Root shells and what a program of the user can write: the user's startup files and PATH.

class PlantedTest : public AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        if (HasFatalFailure()) return;
        // Each planted piece, when it runs, adds its word to the marks.
        sim::write(home.file(QStringLiteral(".zshenv")), "print -r -- zshenv >>" + marks().toUtf8() + "\n");
        // Stands before the real cat in PATH, leaves its mark and then hands over to /usr/bin/cat.
        // The output is right either way, so only the marks tell which one ran.
        const QString cat = home.file(QStringLiteral("bin/cat"));
        sim::write(cat, "#!/bin/sh\necho cat >>" + marks().toUtf8() + "\nexec /usr/bin/cat \"$@\"\n");
        // A search along PATH passes over a file that can't be executed, and the plant would then
        // show nothing.
        ASSERT_TRUE(QFile::setPermissions(cat, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(home.file(QStringLiteral("bin"))) + ':' + m_path);
    }
    void TearDown() override {
        // An empty value means that SetUp stopped before it changed PATH, so there is nothing to
        // put back.
        if (!m_path.isEmpty()) qputenv("PATH", m_path);
        AdminTest::TearDown();
    }

    QString marks() const { return home.file(QStringLiteral("marks")); }
    // The words of the pieces that ran since the last call.
    QStringList takeMarks() const {
        // If no planted piece ran there is no marks file; it reads as empty and gives an empty
        // list.
        QStringList words = QString::fromUtf8(readFile(marks())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QFile::remove(marks());
        return words;
    }

    TemporaryHome home;

private:
    QByteArray m_path;
};

TEST_F(PlantedTest, NoRootShellReadsTheUsersStartupFilesOrPath) {
    // The plant works: the user's own shell runs both.
    EXPECT_EQ(CommandRunner::shell(QStringLiteral("printf x | cat")).output, QLatin1String("x"));
    // The startup file is read before the shell gets to the pipe, hence the order. Taking the
    // marks here also lets the rounds below start from none.
    EXPECT_EQ(takeMarks(), QStringList({"zshenv", "cat"}));

    const QString fixedPath = QStringLiteral("/usr/bin:/bin:/usr/sbin:/sbin");
    for (const bool passwordless : {true, false}) {
        SCOPED_TRACE(passwordless ? "sudo -n" : "password prompt");
        MacSim::reset();
        if (passwordless) MacSim::setKnob(QStringLiteral("sudo-nopasswd"));
        // On the sudo road the probe is a root shell as well, so calling it here puts it under the
        // check of the marks.
        EXPECT_EQ(CommandRunner::hasPasswordlessAdmin(), passwordless);
        // Names cat without a folder on purpose: the planted one would run if the user's PATH came
        // through.
        const CommandResult piped = CommandRunner::admin(QStringLiteral("printf ok | cat"));
        EXPECT_EQ(piped.output, QLatin1String("ok")) << piped.error.toStdString();
        // What the command's own children are handed.
        EXPECT_EQ(CommandRunner::admin(QStringLiteral("/usr/bin/printenv PATH")).output, fixedPath);
        // Each round also goes through the other root shells its road offers: the stream and the
        // disabling with sudo, the enabling with the prompt.
        if (passwordless) {
            auto sink = std::make_shared<Sink>();
            auto handle = CommandRunner::streamAdmin(QStringLiteral("printf 'ok\\n' | cat"), sink->onLine(),
                                                     sink->onEnd());
            ASSERT_TRUE(handle);
            ASSERT_TRUE(sink->waitForEnd());
            EXPECT_EQ(sink->received(), QStringList({"ok"}));
            EXPECT_EQ(CommandRunner::disablePasswordlessAdmin().exitCode, 0);
        } else {
            EXPECT_EQ(CommandRunner::enablePasswordlessAdmin().output, QLatin1String("OK"));
        }
        // Checked once for the whole round, so a single mark from any of its shells fails it.
        EXPECT_EQ(takeMarks(), QStringList());
    }
}

// ---------------------------------------------------------------------------------------------
// The profile's hardware reaches the system facts.

TEST(ProfileFacts, SystemInfoFollowsTheProfile) {
    // The expected values belong to simulated hardware and would mean nothing on another machine,
    // so the test stops right here outside the simulation.
    ASSERT_TRUE(MacSim::inside());
    struct Profile {
        const char* name;
        const char* model;
        const char* chip;
        bool fanless;
        const char* os;
        bool touchBar;
        bool battery;
    };
    // Written out by hand and not taken from MacSim, so a profile that changes or is added has to
    // be entered here too.
    const std::vector<Profile> profiles = {
        {"laptop", "Mac14,7", "Apple M2", false, "15.3.0", true, true},
        {"desktop", "Mac14,13", "Apple M2 Max", false, "15.0.0", false, false},
        {"fanless", "MacBookAir10,1", "Apple M1", true, "15.1.1", false, true}};
    // A run covers the one profile MacSim names. A name without a row fails the assertion below
    // and does not pass unchecked.
    const auto it = std::find_if(profiles.begin(), profiles.end(),
                                 [](const Profile& p) { return MacSim::profile() == QLatin1String(p.name); });
    ASSERT_NE(it, profiles.end()) << MacSim::profile().toStdString();
    EXPECT_EQ(SystemInfo::modelIdentifier(), QLatin1String(it->model));
    EXPECT_EQ(SystemInfo::chip(), QLatin1String(it->chip));
    EXPECT_EQ(SystemInfo::isFanless(), it->fanless);
    EXPECT_EQ(SystemInfo::osShortVersion(), QLatin1String(it->os));
    EXPECT_EQ(SystemInfo::hasTouchBar(), it->touchBar);
    EXPECT_EQ(SystemInfo::hasBattery(), it->battery);
    // Not part of the table, because it is expected of each profile alike.
    EXPECT_TRUE(SystemInfo::sipEnabled());
    // What the dashboard names about the Mac is what the Mac's own tools say.
    EXPECT_EQ(QString::number(SystemInfo::physicalMemory()),
              CommandRunner::shell(QStringLiteral("sysctl -n hw.memsize")).output);
    // Compared as text: the command's output comes without its closing line feed, so equal numbers
    // give equal strings.
    EXPECT_EQ(QString::number(SystemInfo::coreCount()),
              CommandRunner::shell(QStringLiteral("sysctl -n hw.ncpu")).output);
    EXPECT_EQ(QDir::homePath(), QLatin1String("/Users/tester"));
    for (const char* folder :
         {"/Applications", "/Library/LaunchAgents", "/Library/LaunchDaemons", "/System/Library/LaunchAgents",
          "/System/Library/LaunchDaemons", "/etc/sudoers.d"})
        EXPECT_TRUE(QFileInfo(QLatin1String(folder)).isDir()) << folder;
}

} // namespace
