/*
 * Runs ps, pgrep, killall and launchctl as shell commands against the simulated Mac and compares
 * their answers with the process table kept by MacSim. The tests set up or read that table
 * directly, run a command through CommandRunner::shell, and check its text, its exit code or the
 * table afterwards. Together they hold the separate fakes to one shared view: a relaunch seen in
 * the table must also show in ps and in launchctl.
 */
#include "core/CommandRunner.h"
#include "support/MacSim.h"
#include "support/TestSupport.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

class ProcessFakes : public MacSimTest {};

struct ShellCase {
    const char* name;
    QString command;
    QString output;
    QString error;
    int exitCode;
};

TEST_F(ProcessFakes, PsAndPgrepForms) {
    // The pid is looked up instead of assumed; the cases below paste it into their commands.
    const qint64 daemon = MacSim::pidOf(QStringLiteral("coreaudiod"));
    ASSERT_GT(daemon, 0);
    // Makes a root process from a CPU time in hundredths of a second and a command path; the
    // arguments are the bare path.
    const auto row = [](qint64 hundredths, const char* comm) {
        SimProcess p;
        p.user = QStringLiteral("root");
        p.cpuTime = hundredths;
        p.comm = QString::fromUtf8(comm);
        p.args = p.comm;
        return p;
    };
    // 720000 + 30000 + 340 = 750340 hundredths, or 7503.40 seconds, which is 125 minutes and 3.40
    // seconds: "125:03.40".
    const qint64 twoHours = MacSim::addProcess(row(2 * 360000 + 5 * 6000 + 340, "/usr/libexec/long runner"));
    // 123456789 seconds are 2057613 minutes and 9 seconds; with the 7 hundredths that prints as
    // "2057613:09.07". The LL keeps the product in 64 bits, as it would overflow a 32-bit int.
    const qint64 huge = MacSim::addProcess(row(123456789LL * 100 + 7, "/usr/libexec/huge"));
    // Same base name in another folder, so pgrep -x must list it after the daemon.
    const qint64 twin = MacSim::addProcess(row(0, "/opt/other/coreaudiod"));
    // One letter longer than the daemon's name: a prefix match would wrongly add it to the pgrep
    // results.
    const qint64 prefixed = MacSim::addProcess(row(0, "/usr/sbin/coreaudiodx"));
    MacSim::setCpuTime(daemon, 731);
    const QString d = QString::number(daemon);

    const std::vector<ShellCase> cases = {
        {"cputime of a process", QStringLiteral("ps -o cputime= -p ") + d, QStringLiteral("0:07.31"), {}, 0},
        {"cputime is right-aligned in nine columns",
         QStringLiteral("ps -o cputime= -p ") + d + QStringLiteral(" | od -c | head -1 | tr -s ' '"),
         QStringLiteral("0000000 0 : 0 7 . 3 1 \\n"),
         {},
         0},
        {"minutes never fold into hours",
         QStringLiteral("ps -o cputime= -p ") + QString::number(twoHours),
         QStringLiteral("125:03.40"),
         {},
         0},
        {"a wider value is printed whole",
         QStringLiteral("ps -o cputime= -p ") + QString::number(huge),
         QStringLiteral("2057613:09.07"),
         {},
         0},
        {"unknown pid prints nothing", QStringLiteral("ps -o cputime= -p 99999"), {}, {}, 1},
        {"pgrep -x matches whole base names, ascending",
         QStringLiteral("pgrep -x coreaudiod"),
         d + QLatin1Char('\n') + QString::number(twin),
         {},
         0},
        {"pgrep -x without a match", QStringLiteral("pgrep -x coreaudio"), {}, {}, 1},
        {"a base name with a blank",
         QStringLiteral("pgrep -x 'long runner'"),
         QString::number(twoHours),
         {},
         0},
        {"the watchdog's pid line", QStringLiteral("pgrep -x coreaudiod | head -1"), d, {}, 0},
    };
    // This process only has to be in the table; its pid must not turn up in any expected output.
    Q_UNUSED(prefixed);
    for (const ShellCase& c : cases) {
        const CommandResult r = CommandRunner::shell(c.command);
        EXPECT_EQ(r.output, c.output) << c.name;
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ": " << r.error.toStdString();
    }
}

TEST_F(ProcessFakes, KillallRelaunchesUnderANewPid) {
    const qint64 before = MacSim::pidOf(QStringLiteral("coreaudiod"));
    // A counter well above zero, so that the reset after the relaunch can be seen.
    MacSim::setCpuTime(before, 123456);

    // A user cannot reach root's daemon.
    CommandResult r = CommandRunner::shell(QStringLiteral("killall coreaudiod"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(MacSim::pidOf(QStringLiteral("coreaudiod")), before);

    // Signal 0 ends nothing.
    r = CommandRunner::shell(QStringLiteral("MACSIM_ROOT=1 killall -0 coreaudiod"));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(MacSim::pidOf(QStringLiteral("coreaudiod")), before);

    // MACSIM_ROOT=1 gives this one command root's rights. The tail runs only if killall succeeded,
    // and it shows the signal that was recorded: TERM, killall's default.
    r = CommandRunner::shell(QStringLiteral("MACSIM_ROOT=1 killall coreaudiod && tail -n 1 "
                                            "/var/macsim/tools/killall/signals"));
    EXPECT_EQ(r.output, QStringLiteral("TERM coreaudiod root"));
    const qint64 after = MacSim::pidOf(QStringLiteral("coreaudiod"));
    EXPECT_NE(after, before);
    // The new process starts counting from zero and does not inherit the 123456 hundredths set
    // above.
    EXPECT_EQ(CommandRunner::shell(QStringLiteral("ps -o cputime= -p ") + QString::number(after)).output,
              QStringLiteral("0:00.00"));
    // The old pid has left the table, so ps answers as it does for an unknown pid.
    EXPECT_EQ(CommandRunner::shell(QStringLiteral("ps -o cputime= -p ") + QString::number(before)).exitCode,
              1);
    // launchd's job names the new pid.
    r = CommandRunner::shell(
        QStringLiteral("MACSIM_ROOT=1 launchctl list | awk '$3 == \"com.apple.audio.coreaudiod\" "
                       "{ print $1 }'"));
    EXPECT_EQ(r.output, QString::number(after));

    // The user's own agent, and its job in the user's domain.
    const qint64 dock = MacSim::pidOf(QStringLiteral("Dock"));
    // No root is needed here, as the process belongs to the user.
    EXPECT_EQ(CommandRunner::shell(QStringLiteral("killall Dock")).exitCode, 0);
    const qint64 dockAfter = MacSim::pidOf(QStringLiteral("Dock"));
    EXPECT_NE(dockAfter, dock);
    r = CommandRunner::shell(
        QStringLiteral("launchctl list | awk '$3 == \"com.apple.Dock.agent\" { print $1 }'"));
    EXPECT_EQ(r.output, QString::number(dockAfter));
}

TEST_F(ProcessFakes, StockTableAgreesWithLaunchctl) {
    // Every running launchd job names a process of the table under its pid; launchd is pid 1.
    EXPECT_EQ(MacSim::pidOf(QStringLiteral("launchd")), 1);
    // Serves twice: to find duplicate pids in the table, then to look up the pids launchctl names.
    QSet<qint64> pids;
    for (const SimProcess& p : MacSim::processes()) {
        EXPECT_FALSE(pids.contains(p.pid)) << "pid " << p.pid << " twice";
        pids.insert(p.pid);
    }
    // Joins the user's and root's job lists. NR > 1 skips the first header, and the digits pattern
    // drops the second one along with jobs that have no pid.
    const CommandResult r = CommandRunner::shell(QStringLiteral(
        "{ launchctl list; MACSIM_ROOT=1 launchctl list; } | awk 'NR > 1 && $1 ~ /^[0-9]+$/ { print $1 }'"));
    ASSERT_EQ(r.exitCode, 0);
    const QStringList jobPids = r.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Without this, an empty job list would pass the loop below unchecked.
    EXPECT_FALSE(jobPids.isEmpty());
    for (const QString& pid : jobPids)
        EXPECT_TRUE(pids.contains(pid.toLongLong()))
            << "launchctl pid " << pid.toStdString() << " not in the table";
}

} // namespace
