// The priority section of the emergency revert script.
#include "managers/PriorityCommands.h"

#include <QProcess>
#include <QTemporaryFile>

#include <gtest/gtest.h>

// The lines are spelled out instead of built from the catalog, so a changed pattern or prefix has
// to be changed here as well. Each line ends in "true" because finding nothing is normal: without
// a match pgrep prints no pid, renice fails, and the script should still go on.
TEST(PriorityRevertLines, TenLinesWithTheAbsoluteReniceForm) {
    const QStringList expected{
        QStringLiteral("# Process priorities → reset to default (nice 0):"),
        QStringLiteral(
            R"~(sudo /usr/bin/renice 0 -p $(pgrep -f 'mDNSResponder' 2>/dev/null) 2>/dev/null; true)~"),
        QStringLiteral(
            R"~(sudo /usr/bin/renice 0 -p $(pgrep -f 'Firefox.app' 2>/dev/null) 2>/dev/null; true)~"),
        QStringLiteral(
            R"~(sudo /usr/bin/renice 0 -p $(pgrep -f 'Google Chrome' 2>/dev/null) 2>/dev/null; true)~"),
        QStringLiteral(
            R"~(sudo /usr/bin/renice 0 -p $(pgrep -f 'com.docker' 2>/dev/null) 2>/dev/null; true)~"),
        QStringLiteral(R"~(sudo /usr/bin/renice 0 -p $(pgrep -f 'sshd' 2>/dev/null) 2>/dev/null; true)~"),
        QStringLiteral(
            R"~(sudo /usr/bin/renice 0 -p $(pgrep -f 'mediaanalysisd' 2>/dev/null) 2>/dev/null; true)~"),
        QStringLiteral("# Remove zenlar priority LaunchAgents (both current and pre-rename names):"),
        QStringLiteral(
            R"~(for f in "$HOME/Library/LaunchAgents/"app.zenlar.priority.*.plist; do [ -f "$f" ] && { launchctl unload "$f" 2>/dev/null; rm -f "$f"; }; done; true)~"),
        QStringLiteral(
            R"~(for f in "$HOME/Library/LaunchAgents/"com.corvanel.priority.*.plist; do [ -f "$f" ] && { launchctl unload "$f" 2>/dev/null; rm -f "$f"; }; done; true)~"),
    };
    EXPECT_EQ(PriorityCommands::revertScriptLines(), expected);
}

// Checked by the shell's parser only: the lines are never run here.
TEST(PriorityRevertLines, ParseAsBash) {
    // bash is given a file to read; the object removes it at the end of the test.
    QTemporaryFile script;
    ASSERT_TRUE(script.open());
    script.write((PriorityCommands::revertScriptLines().join(u'\n') + u'\n').toUtf8());
    // Closing flushes the text to disk before bash opens the file, and leaves the file in place.
    script.close();
    QProcess bash;
    // With -n bash reads and parses the commands without executing them.
    bash.start(QStringLiteral("/bin/bash"), {QStringLiteral("-n"), script.fileName()});
    // Also false when bash could not be started, so the exit code is read only after a real run.
    ASSERT_TRUE(bash.waitForFinished(30000));
    EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
}
