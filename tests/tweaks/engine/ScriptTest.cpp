// The emergency revert script: its text, its file, and the activation hop. The script is never run.
#include "support/TweakEngineFixture.h"

#include "managers/PriorityCommands.h"
#include "platform/AppActivatorFake.h"
#include "tweaks/TweakCatalog.h"

#include <QFileInfo>
#include <QProcess>
#include <QtConcurrent/QtConcurrentRun>

class EngineScript : public TweakEngineFixture {
protected:
    void SetUp() override { TweakEngine::setPriorityLinesProvider(&PriorityCommands::revertScriptLines); }
    void TearDown() override { TweakEngine::setPriorityLinesProvider(nullptr); }

    static Tweak reverting(const QString& key, Privilege privilege, const QString& revertCommand) {
        Tweak t;
        t.key = key;
        t.privilege = privilege;
        t.revertCommand = revertCommand;
        return t;
    }

    static QList<Tweak> fixture() {
        return {
            reverting(QStringLiteral("u"), Privilege::user,
                      QStringLiteral(R"~(defaults delete -g "Some Key" 2>/dev/null; true)~")),
            reverting(QStringLiteral("r"), Privilege::admin, QStringLiteral("echo 'x'")),
            reverting(QStringLiteral("u2"), Privilege::user, QStringLiteral("killall Dock")),
        };
    }
};

TEST_F(EngineScript, GoldenTextForASmallCatalog) {
    const QString expected = QStringLiteral(
        R"~(#!/bin/bash
# zenlar — Emergency Revert. Reverts every tweak to macOS defaults.
# Run in Terminal:  bash ~/Documents/zenlar_Revert.sh
set +e
echo 'Reverting all zenlar tweaks…'

# User-level tweaks (no sudo):
defaults delete -g "Some Key" 2>/dev/null; true
killall Dock
# Remove the zenlar ad-block LaunchAgent (both current and pre-rename names):
for f in "$HOME/Library/LaunchAgents/app.zenlar.adblock.plist" "$HOME/Library/LaunchAgents/com.corvanel.adblock.plist"; do [ -f "$f" ] && { launchctl unload "$f" 2>/dev/null; rm -f "$f"; }; done; rm -f "$HOME/Library/Application Support/zenlar/adblock-update.sh" "$HOME/Library/Application Support/Corvanel/adblock-update.sh"; true

# Admin tweaks (prompt for your password):
sudo /bin/zsh -f -c 'export PATH=/usr/bin:/bin:/usr/sbin:/sbin; echo '\''x'\'''

# Process priorities → reset to default (nice 0):
sudo /usr/bin/renice 0 -p $(pgrep -f 'mDNSResponder' 2>/dev/null) 2>/dev/null; true
sudo /usr/bin/renice 0 -p $(pgrep -f 'Firefox.app' 2>/dev/null) 2>/dev/null; true
sudo /usr/bin/renice 0 -p $(pgrep -f 'Google Chrome' 2>/dev/null) 2>/dev/null; true
sudo /usr/bin/renice 0 -p $(pgrep -f 'com.docker' 2>/dev/null) 2>/dev/null; true
sudo /usr/bin/renice 0 -p $(pgrep -f 'sshd' 2>/dev/null) 2>/dev/null; true
sudo /usr/bin/renice 0 -p $(pgrep -f 'mediaanalysisd' 2>/dev/null) 2>/dev/null; true
# Remove zenlar priority LaunchAgents (both current and pre-rename names):
for f in "$HOME/Library/LaunchAgents/"app.zenlar.priority.*.plist; do [ -f "$f" ] && { launchctl unload "$f" 2>/dev/null; rm -f "$f"; }; done; true
for f in "$HOME/Library/LaunchAgents/"com.corvanel.priority.*.plist; do [ -f "$f" ] && { launchctl unload "$f" 2>/dev/null; rm -f "$f"; }; done; true

killall Dock Finder 2>/dev/null
echo '✅ Done. Some changes may need a reboot.'
)~");
    EXPECT_EQ(TweakEngine::buildRevertScript(fixture(), MacHardware{}), expected);
}

// Each admin line hands zsh its command as one word, whatever quotes, blanks, $ or newlines it
// holds. Only the admin lines run, under a bash whose sudo is a function that prints its words.
TEST_F(EngineScript, AdminLinesPassTheirCommandAsOneWord) {
    const Tweak odd =
        reverting(QStringLiteral("odd"), Privilege::admin,
                  QStringLiteral("echo 'it'\\''s'  \"$HOME\" `id` $(true)\nprintf '%s' \"a  b\"; true"));
    const Tweak plain = reverting(QStringLiteral("plain"), Privilege::admin, QStringLiteral("rm -f /tmp/x"));
    const QString text = TweakEngine::buildRevertScript({odd, plain}, MacHardware{});
    const QString header = QStringLiteral("# Admin tweaks (prompt for your password):\n");
    const qsizetype start = text.indexOf(header);
    ASSERT_GE(start, 0);
    const qsizetype end = text.indexOf(QStringLiteral("\n\n"), start);
    ASSERT_GT(end, start);
    const QString adminLines = text.mid(start + header.size(), end - start - header.size());

    QFile script(file(QStringLiteral("admin.sh")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("sudo() { printf '%s\\0' \"$@\"; }\n" + adminLines.toUtf8() + '\n');
    script.close();
    QProcess bash;
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), file(QStringLiteral("no-such-dir"))); // nothing but builtins
    bash.setProcessEnvironment(env);
    bash.start(QStringLiteral("/bin/bash"), {script.fileName()});
    ASSERT_TRUE(bash.waitForFinished(30000));
    EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
    QStringList words = QString::fromUtf8(bash.readAllStandardOutput()).split(QChar(u'\0'));
    ASSERT_EQ(words.takeLast(), QString());
    // A root shell without the user's startup files, its PATH fixed first.
    const QString path = QStringLiteral("export PATH=/usr/bin:/bin:/usr/sbin:/sbin; ");
    EXPECT_EQ(words, (QStringList{QStringLiteral("/bin/zsh"), QStringLiteral("-f"), QStringLiteral("-c"),
                                  path + odd.revertCommand, QStringLiteral("/bin/zsh"), QStringLiteral("-f"),
                                  QStringLiteral("-c"), path + plain.revertCommand}));
}

TEST_F(EngineScript, ScriptOfTheRealCatalogParsesAsBash) {
    const QString text = TweakEngine::buildRevertScript(TweakCatalog::all(), MacHardware{true, true});
    for (const Tweak& t : TweakCatalog::all()) {
        if (t.privilege == Privilege::user) {
            EXPECT_TRUE(text.contains(u'\n' + t.revertCommand + u'\n')) << t.key.toStdString();
        }
    }
    // Low Power Mode off is the macOS default: its revert would switch it on.
    EXPECT_FALSE(text.contains(QStringLiteral("lowpowermode")));
    QFile script(file(QStringLiteral("check.sh")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(text.toUtf8());
    script.close();
    QProcess bash;
    bash.start(QStringLiteral("/bin/bash"), {QStringLiteral("-n"), script.fileName()});
    ASSERT_TRUE(bash.waitForFinished(30000));
    EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
}

TEST_F(EngineScript, WrittenAtomicallyAndExecutable) {
    auto e = engine(fixture());
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Documents")));
    const QString path = home.file(QStringLiteral("Documents/zenlar_Revert.sh"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older, much longer script that must not survive in part\n");
    }
    ASSERT_TRUE(await(e->writeEmergencyRevertScript()));
    EXPECT_EQ(e->lastMessage(), std::optional<QString>(QStringLiteral(
                                    "Emergency revert script saved to ~/Documents/zenlar_Revert.sh")));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), TweakEngine::buildRevertScript(fixture(), MacHardware{}));
    EXPECT_TRUE(QFileInfo(path).permissions() & QFile::ExeUser);
    EXPECT_EQ(QDir(home.file(QStringLiteral("Documents"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("zenlar_Revert.sh")}); // no temporary left behind
}

TEST_F(EngineScript, MissingDocumentsIsReportedAndNotCreated) {
    auto e = engine(fixture());
    ASSERT_TRUE(await(e->writeEmergencyRevertScript()));
    EXPECT_EQ(e->lastMessage(), std::optional<QString>(QStringLiteral("Couldn't write the revert script.")));
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("Documents"))));
}

TEST(EngineReactivate, QueuesTheActivationOnTheMainThread) {
    AppActivatorFake fake;
    AppActivator::setCurrent(&fake);
    QtConcurrent::run([] { TweakEngine::reactivate(); }).waitForFinished();
    EXPECT_EQ(fake.calls, 0); // only queued so far
    EXPECT_TRUE(awaitCondition([&] { return fake.calls == 1; }));
    AppActivator::setCurrent(nullptr);
}
