#pragma once

// The C++ side of the simulated Mac (tests/macsim/README.md): its marks, the knobs of the
// fakes, their recorded calls and the password-prompt counter.

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <gtest/gtest.h>
#include <vector>

struct FakeCall {
    QString tool;
    QStringList arguments;
    bool asRoot = false; // run by the fake sudo or osascript
    bool operator==(const FakeCall&) const = default;
};

// One row of the simulated Mac's process table (tests/macsim/lib/procs.sh).
struct SimProcess {
    qint64 pid = 0; // 0: the next free pid
    qint64 ppid = 1;
    QString user; // a login name or "root"
    int nice = 0;
    QString cpuPercent = QStringLiteral("0.0");
    qint64 rssKiB = 0;
    qint64 cpuTime = 0; // hundredths of a second
    QString comm;       // the full path of the executable
    QString args;       // the argument text
    bool operator==(const SimProcess&) const = default;
};

class MacSim {
public:
    MacSim() = delete;

    // True inside the simulated Mac: MACSIM=1 and the file /etc/macsim-sandbox.
    static bool inside();
    // The state folder of the fakes ($MACSIM_STATE).
    static QString stateDir();
    // "laptop", "desktop" or "fanless".
    static QString profile();

    static void setKnob(const QString& name, const QString& value = {});
    static void clearKnob(const QString& name);
    static bool hasKnob(const QString& name);

    // While held (knob "hold-<tool>"), every call of that fake waits before doing its work,
    // for at most 60 s; release lets the waiting ones go. heldCount: how many wait now.
    static void hold(const QString& tool);
    static void release(const QString& tool);
    static int heldCount(const QString& tool);

    // The recorded calls in the order they were made, of one tool or (empty) of all.
    static std::vector<FakeCall> calls(const QString& tool = {});
    // The argument vectors of one tool's calls.
    static std::vector<QStringList> argumentsOf(const QString& tool);
    // How often the administrator password prompt was shown.
    static int promptCount();

    // The process table: the lowest pid whose command's base name is `name` (0: none), the
    // CPU time of one process, and a new row (its pid, assigned when the row has none).
    static qint64 pidOf(const QString& name);
    static void setCpuTime(qint64 pid, qint64 hundredths);
    static qint64 addProcess(SimProcess row);
    static std::vector<SimProcess> processes();
    // Replaces the whole table with `rows`, as they are (pids included).
    static void setProcesses(const std::vector<SimProcess>& rows);

    // Takes a fake of /usr/local/bin or /usr/bin away (a developer tool such as brew, npm, pip,
    // xcrun, or du), so that nothing of that name is found on PATH; reset() puts it back.
    static void takeAway(const QString& tool);

    // Forgets every knob (releasing held fakes), held marker, recorded call, prompt and password
    // the fake sudo remembers; removes the sudoers drop-ins of the tests; links in again every
    // fake a test took away or made unlaunchable.
    static void reset();
};

// Base of every fixture that reaches the admin road, /etc or a macOS folder: refuses to run
// outside the simulated Mac (out there a root command would really run as root) and starts
// each test from clean fake state.
class MacSimTest : public ::testing::Test {
protected:
    void SetUp() override;
};
