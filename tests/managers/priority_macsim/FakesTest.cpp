// The simulated Mac's renice, ps and pgrep in the forms the priority manager runs: outputs,
// layouts, exit codes and refusals, as the macOS tools give them.
#include "PrioritySim.h"
#include "support/FakeCases.h"

namespace {

// Four cases expect this text: no arguments, a bad value, no pid and a bad pid. Standard error is
// compared exactly, so the alignment of the second line counts too.
const char* const kUsage = "usage: renice priority [[-p] pid ...] [[-g] pgrp ...] [[-u] user ...]\n"
                           "       renice -n increment [[-p] pid ...] [[-g] pgrp ...] [[-u] user ...]";

// Each row gives a name, a shell command, whether it runs as root, and the expected output, error
// text and exit code. Pid 500 starts at 10 and 188 at -5, so adding -5 twice to 500 gives 5 and
// then 0, while setting -5 twice stays at -5. Where ps follows a failing renice, s=$? keeps
// renice's exit code, which ps would otherwise replace. tr turns blanks into dots so that padding
// shows: pid 188 is padded to five places, or to six once 123456 is in the list.
const FakeCase kCases[] = {
    // renice: N sets, -n N adds, both clamped to -20 ... 20; each change on standard error.
    {"ReniceSets", "renice 15 -p 500; ps -o nice= -p 500", false, "15",
     "500: old priority 10, new priority 15", 0},
    {"ReniceAdds", "renice -n 3 500 && ps -o nice= -p 500", false, "13",
     "500: old priority 10, new priority 13", 0},
    {"ReniceSetTwiceStays", "renice -5 -p 500 && renice -5 -p 500 && ps -o nice= -p 500", true, "-5",
     "500: old priority 10, new priority -5\n500: old priority -5, new priority -5", 0},
    {"ReniceAddTwiceAdds", "renice -n -5 -p 500 && renice -n -5 -p 500 && ps -o nice= -p 500", true, "0",
     "500: old priority 10, new priority 5\n500: old priority 5, new priority 0", 0},
    {"ReniceClampsLow", "renice -30 -p 500; ps -o nice= -p 500", true, "-20",
     "500: old priority 10, new priority -20", 0},
    {"ReniceClampsHigh", "renice -n 50 -p 500; ps -o nice= -p 500", false, "20",
     "500: old priority 10, new priority 20", 0},
    {"ReniceSeveral", "renice 0 -p 500 188; ps -o nice= -p 188", true, "0",
     "500: old priority 10, new priority 0\n188: old priority -5, new priority 0", 0},
    // A missing pid fails; the others still change.
    {"ReniceMissingPid", "renice 12 -p 99999 500; s=$?; ps -o nice= -p 500; exit $s", false, "12",
     "renice: 99999: getpriority: No such process\n500: old priority 10, new priority 12", 1},
    // Lowering a value, or another user's process, needs root.
    {"ReniceLowerNeedsRoot", "renice 5 -p 500; s=$?; ps -o nice= -p 500; exit $s", false, "10",
     "renice: 500: setpriority: Permission denied", 1},
    {"ReniceOthersProcessNeedsRoot", "renice 0 -p 188; s=$?; ps -o nice= -p 188; exit $s", false, "-5",
     "renice: 188: setpriority: Permission denied", 1},
    {"ReniceFailKnob",
     ": >/var/macsim/knobs/renice-fail; renice 10 -p 500 188; s=$?; ps -o nice= -p 500; exit $s", true, "10",
     "renice: 500: setpriority: Permission denied\nrenice: 188: setpriority: Permission denied", 1},
    {"ReniceNoArguments", "renice", false, "", kUsage, 1},
    {"ReniceBadValue", "renice x -p 500", false, "", kUsage, 1},
    {"ReniceNoPid", "renice 5", false, "", kUsage, 1},
    {"ReniceBadPid", "renice 5 -p 5x", false, "", kUsage, 1},
    // ps: no header when every column is named "=", numbers right-aligned, comm whole and last.
    {"PsTargetForm", "ps -o pid=,nice=,comm= -p 188 412 | tr ' ' .", false,
     "..188.-5./usr/sbin/mDNSResponder\n..412..0./Applications/Google.Chrome.app/Contents/MacOS/"
     "Google.Chrome",
     "", 0},
    {"PsCommaList", "ps -o pid=,nice=,comm= -p 188,500 | tr ' ' .", false,
     "..188.-5./usr/sbin/mDNSResponder\n..500.10./usr/local/bin/job", "", 0},
    {"PsWidenedByALongerValue", "ps -o pid=,nice=,comm= -p 188 123456 | tr ' ' .", false,
     "...188.-5./usr/sbin/mDNSResponder\n123456..0./opt/long", "", 0},
    {"PsSomePidsMissing", "ps -o nice= -p 99999 500", false, "10", "", 0},
    {"PsNoPidExists", "ps -o pid=,nice=,comm= -p 99998 99999", false, "", "", 1},
    {"PsNiceForm", "ps -o nice= -p 188", false, "-5", "", 0},
    {"PsLiveFormHighestCpuFirst", "ps -Ao pid=,nice=,%cpu=,comm= -r | tr ' ' .", false,
     "...412..0.101.5./Applications/Google.Chrome.app/Contents/MacOS/Google.Chrome\n"
     "...500.10..12.0./usr/local/bin/job\n"
     "...188.-5...3.2./usr/sbin/mDNSResponder\n"
     ".....1..0...0.1./sbin/launchd\n"
     "123456..0...0.0./opt/long",
     "", 0},
    // pgrep -f: an extended regular expression against comm, a blank and the arguments.
    {"PgrepFullCommandLine", "pgrep -f 'Google Chrome'", false, "412", "", 0},
    {"PgrepArguments", "pgrep -f -- '--type=renderer'", false, "412", "", 0},
    {"PgrepExtendedRegex", "pgrep -f 'mDNS(Resp|X)onder|/job$'", false, "188\n500", "", 0},
    {"PgrepNothing", "pgrep -f nosuchd", false, "", "", 1},
    {"PgrepExactStays", "pgrep -x job", false, "500", "", 0},
    // launchctl bootout with a domain and a property list: the job its Label names.
    {"LaunchctlBootoutByPath",
     "p=$HOME/Library/LaunchAgents/x.plist; mkdir -p ${p%/*} && printf '<dict>\\n<key>Label</key>\\n"
     "<string>app.zenlar.priority.x</string>\\n</dict>\\n' >$p && launchctl load $p && "
     "launchctl bootout gui/$(id -u) $p && launchctl list | grep -c zenlar; launchctl bootout gui/$(id -u) "
     "$p",
     false, "0", "Boot-out failed: 3: No such process", 3},
    {"LaunchctlBootoutMissingFile", "launchctl bootout gui/$(id -u) /nonexistent.plist", false, "",
     "Boot-out failed: 2: No such file or directory", 2},
    {"LaunchctlBootoutOtherUser", "launchctl bootout gui/4242 /nonexistent.plist", false, "",
     "Boot-out failed: 1: Operation not permitted", 1},
};

// Joins the simulated Mac of PrioritySim with a case as the test's parameter. googletest builds a
// new fixture for each case, so the table is set up afresh and a value changed by one renice is
// not the next case's starting point.
class PriorityFake : public PrioritySim, public ::testing::WithParamInterface<FakeCase> {
protected:
    void SetUp() override {
        PrioritySim::SetUp();
        // A fatal assertion inside the base SetUp returns only from that function, so without this
        // check the setup would go on with a simulation that is not ready.
        if (HasFatalFailure()) return;
        const QString chrome = QStringLiteral("/Applications/Google Chrome.app/Contents/MacOS/Google Chrome");
        // The expected outputs depend on these rows. 500 is the user's own, with room to go up or
        // down from 10; 188 is root's, for the refusals; 412 has --type=renderer only in its
        // arguments; 123456 is wide enough to stretch the pid column. The CPU values do not follow
        // the pids, so a list by pid cannot pass for one sorted by CPU.
        MacSim::setProcesses({
            row(1, QStringLiteral("/sbin/launchd"), 0, QStringLiteral("root"), {}, QStringLiteral("0.1")),
            row(188, QStringLiteral("/usr/sbin/mDNSResponder"), -5, QStringLiteral("root"), {},
                QStringLiteral("3.2")),
            row(412, chrome, 0, me(), chrome + QStringLiteral(" --type=renderer"), QStringLiteral("101.5")),
            row(500, QStringLiteral("/usr/local/bin/job"), 10, me(), {}, QStringLiteral("12.0")),
            row(123456, QStringLiteral("/opt/long"), 0, me()),
        });
    }
};

// One body serves all rows, so a new form of a tool needs only a new row, as long as the processes
// it names are in the fixture's table.
TEST_P(PriorityFake, PrintsWhatTheToolPrints) {
    // Exact matching of the error text matters because renice reports each change there, even on
    // success; a looser check would miss a wrong old or new priority.
    expectFakeCase(GetParam(), FakeError::exact);
}

// The test names come from the rows. googletest accepts only letters, digits and underscores in
// them and needs each to be unique, so a new row must follow both rules.
INSTANTIATE_TEST_SUITE_P(Forms, PriorityFake, ::testing::ValuesIn(kCases), fakeCaseName);

} // namespace
