// The simulated Mac's developer and cleanup tools: their forms, outputs and refusals, as the
// macOS tools print them.

#include "DiskSim.h"

namespace {

// One shell line and what it must give. The name also becomes the test's name, so it must be
// unique and made of letters and digits.
struct FakeCase {
    const char* name;
    const char* line;
    const char* out; // standard output, trimmed
    const char* err; // a text standard error must contain ("" when it must be empty)
    int exit;
};

// GoogleTest finds this overload by the argument's type and uses it to print a parameter, so a
// failure shows the case's name.
void PrintTo(const FakeCase& c, std::ostream* os) {
    *os << c.name;
}

// DuTotalRow rounds 1150000 bytes, about 1.097 MiB, to 1.1M. 1047552 bytes are 1023K, which would
// need four digits, so du moves on to 1.0M. DuKibibytes fills three 4096-byte blocks with 10000
// bytes and gives 12; trimming strips the padding from its first row only. SimctlList copies the
// list to standard error with tee, so both text and count can be checked. SimctlDelete exits with
// 1 because grep does so when it counts 0. DockerPrune prunes twice to show that the first run
// used up what there was.
const FakeCase kCases[] = {
    // du: the macOS layout, sizes in steps of 1024, never GNU's bare "0".
    {"DuSummaryHuman", "mkdir -p /tmp/d/a && head -c 4096 /dev/zero >/tmp/d/a/f && du -sh /tmp/d/a",
     "4.0K\t/tmp/d/a", "", 0},
    {"DuEmptyFolder", "mkdir -p /tmp/d/e && du -sh /tmp/d/e", "0B\t/tmp/d/e", "", 0},
    {"DuTotalRow",
     "mkdir -p /tmp/d/a '/tmp/d/n s' && head -c 28672 /dev/zero >/tmp/d/a/f && head -c 1150000 /dev/zero "
     ">'/tmp/d/n s/g' && du -shc /tmp/d/a '/tmp/d/n s'",
     "28K\t/tmp/d/a\n1.1M\t/tmp/d/n s\n1.1M\ttotal", "", 0},
    {"DuNextLetterBefore1000", "head -c 1047552 /dev/zero >/tmp/f1023k && du -h /tmp/f1023k",
     "1.0M\t/tmp/f1023k", "", 0},
    {"DuKibibytes", "mkdir -p /tmp/d/k && head -c 10000 /dev/zero >/tmp/d/k/f && du -sk /tmp/d/k /tmp/d/k/f",
     "12\t/tmp/d/k\n  12\t/tmp/d/k/f", "", 0},
    {"DuEveryFolderWithoutS", "mkdir -p /tmp/d/t/u && head -c 8192 /dev/zero >/tmp/d/t/u/f && du -h /tmp/d/t",
     "8.0K\t/tmp/d/t/u\n8.0K\t/tmp/d/t", "", 0},
    {"DuMissing", "du -sh /tmp/nothing-here", "", "du: /tmp/nothing-here: No such file or directory", 1},
    {"DuIllegalOption", "du -sq /tmp", "", "du: illegal option -- q", 1},
    // xcrun simctl: the header's capital "Unavailable" is not what grep counts.
    {"SimctlNone", "xcrun simctl list devices unavailable", "== Devices ==", "", 0},
    {"SimctlList",
     "echo 2 >/var/macsim/tools/xcrun/unavailable; xcrun simctl list devices unavailable | tee /dev/stderr | "
     "grep -c "
     "unavailable",
     "2",
     "-- Unavailable: com.apple.CoreSimulator.SimRuntime.iOS-16-4 --\n    iPhone 14 "
     "(00000001-0000-4000-8000-000000000001) (Shutdown) (unavailable, runtime profile not found)",
     0},
    {"SimctlDelete",
     "echo 2 >/var/macsim/tools/xcrun/unavailable; xcrun simctl delete unavailable && xcrun simctl list "
     "devices "
     "unavailable | grep -c unavailable",
     "0", "", 1},
    {"XcrunUnknown", "xcrun notatool", "", "xcrun: error: unable to find utility \"notatool\"", 72},
    // brew: its cache is the default one inside ~/Library/Caches.
    {"BrewCache", "brew --cache", "/Users/tester/Library/Caches/Homebrew", "", 0},
    {"BrewCleanup",
     "mkdir -p ~/Library/Caches/Homebrew/downloads && head -c 1300000 /dev/zero "
     ">~/Library/Caches/Homebrew/downloads/a.tar.gz && head -c 2000 /dev/zero >~/Library/Caches/Homebrew/b "
     "&& brew "
     "cleanup -s && find ~/Library/Caches/Homebrew -type f | wc -l",
     "Removing: /Users/tester/Library/Caches/Homebrew/b... (2.0KB)\n"
     "Removing: /Users/tester/Library/Caches/Homebrew/downloads/a.tar.gz... (1.2MB)\n"
     "==> This operation has freed approximately 1.2MB of disk space.\n0",
     "", 0},
    {"BrewCleanupNothing", "brew cleanup -s", "", "", 0},
    {"BrewUnknown", "brew frobnicate", "", "Error: Unknown command: frobnicate", 1},
    // npm: silent on standard output, its warning on standard error.
    {"NpmCacheClean",
     "mkdir -p ~/.npm/_cacache/index && echo x >~/.npm/_cacache/index/y && npm cache clean --force && ls -A "
     "~/.npm/_cacache",
     "", "npm WARN using --force Recommended protections disabled.", 0},
    {"NpmCacheCleanWithoutForce", "npm cache clean", "", "npm ERR!", 1},
    // pip and pip3: one tool under two names.
    {"PipPurge",
     "mkdir -p ~/Library/Caches/pip/http && echo a >~/Library/Caches/pip/http/1 && echo b "
     ">~/Library/Caches/pip/2 && "
     "pip cache purge && ls -A ~/Library/Caches/pip",
     "Files removed: 2", "", 0},
    {"Pip3PurgeEmpty", "pip3 cache purge", "Files removed: 0", "", 0},
    {"PipUnknown", "pip frob", "", "ERROR: unknown command \"frob\"", 1},
    // qlmanage: its reset lines report nothing freed.
    {"QlmanageResetCache", "qlmanage -r cache", "qlmanage: resetting quicklook server cache", "", 0},
    {"QlmanageReset", "qlmanage -r", "qlmanage: resetting quicklook server", "", 0},
    // docker system prune: sections of what it deletes, the total; the daemon error while stopped.
    {"DockerPruneStopped", "docker system prune -af --volumes", "",
     "Cannot connect to the Docker daemon at unix:///Users/tester/.docker/run/docker.sock. Is the docker "
     "daemon "
     "running?",
     1},
    {"DockerPrune",
     "echo running >/var/macsim/tools/docker/state; printf 'c1\\nc2\\n' "
     ">/var/macsim/tools/docker/containers; printf "
     "'deleted: sha256:ab\\n' >/var/macsim/tools/docker/images; echo 2.1GB "
     ">/var/macsim/tools/docker/reclaimable; "
     "docker system prune -af --volumes; docker system prune -af --volumes",
     "Deleted Containers:\nc1\nc2\n\nDeleted Images:\ndeleted: sha256:ab\n\nTotal reclaimed space: 2.1GB\n"
     "Total reclaimed space: 0B",
     "", 0},
    // The Finder empties the Trash; open records the folder it shows.
    {"FinderEmptiesTrash",
     "mkdir -p ~/.Trash/old && echo x >~/.Trash/f && osascript -e 'tell application \"Finder\" to empty "
     "trash' && ls "
     "-A ~/.Trash",
     "", "", 0},
    {"OpenFolder", "mkdir -p /tmp/d/Backup && open /tmp/d/Backup", "", "", 0},
};

// Joins the emptied home folder with a parameter, so that SetUp runs again for each row and no row
// depends on files another left in the home.
class CleanupTool : public DiskSim, public ::testing::WithParamInterface<FakeCase> {};

TEST_P(CleanupTool, PrintsWhatTheToolPrints) {
    const FakeCase& c = GetParam();
    // This folder lies outside the home, so SetUp doesn't clear it. Many rows build trees in it,
    // and files left by an earlier row would change the sums du prints.
    FileOps::removeAll(QStringLiteral("/tmp/d"));
    const CommandResult r = CommandRunner::shell(QString::fromUtf8(c.line));
    // Standard output must match in full, down to the tabs and the padding of later rows.
    EXPECT_EQ(r.output, QString::fromUtf8(c.out));
    // A given text only has to occur somewhere in standard error, but an empty one demands
    // complete silence there, so an unexpected warning fails the row.
    if (*c.err) {
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.err))) << r.error.toStdString();
    } else {
        EXPECT_EQ(r.error, QString());
    }
    EXPECT_EQ(r.exitCode, c.exit);
}

INSTANTIATE_TEST_SUITE_P(Forms, CleanupTool, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FakeCase>& tested) {
                             // Names the test after its row instead of its index, so a row can be
                             // picked by a filter and keeps its name when others are added before
                             // it.
                             return std::string(tested.param.name);
                         });

using CleanupTools = DiskSim;

// Every fake records its calls (du among them, with every operand) and can be held.
TEST_F(CleanupTools, RecordCallsAndHonourTheHold) {
    // The quoted path holds a space and must be recorded as one operand, not two.
    CommandRunner::shell(QStringLiteral("du -sk /tmp '/tmp/x y'; open /tmp; pip3 cache purge"));
    // The outer list has one entry per call, and the inner one holds the arguments without the
    // tool's name. Comparing the whole list also shows that du was called just once.
    EXPECT_EQ(MacSim::argumentsOf(QStringLiteral("du")),
              (std::vector<QStringList>{{"-sk", "/tmp", "/tmp/x y"}}));
    EXPECT_EQ(MacSim::argumentsOf(QStringLiteral("open")), (std::vector<QStringList>{{"/tmp"}}));
    EXPECT_EQ(MacSim::argumentsOf(QStringLiteral("pip3")), (std::vector<QStringList>{{"cache", "purge"}}));

    for (const char* tool : {"xcrun", "brew", "npm", "pip", "qlmanage", "du"}) {
        const QString name = QString::fromLatin1(tool);
        // The hold must be in place before the tool starts, or the tool could finish before it is
        // seen waiting.
        MacSim::hold(name);
        // The shell call blocks until its tool ends, so it runs in the background while this
        // thread watches. The name is captured by value because the task runs on after this
        // statement.
        const QFuture<CommandResult> run = Background::task(
            [name] { return CommandRunner::shell(name + QStringLiteral(" x 2>/dev/null")); });
        EXPECT_TRUE(awaitCondition([&] { return MacSim::heldCount(name) == 1; })) << tool;
        // Checked only after the tool is known to be held; earlier, an unfinished run could simply
        // mean that the tool had not started yet.
        EXPECT_FALSE(run.isFinished()) << tool;
        // Must come before the wait below, which could not succeed while the tool is held.
        MacSim::release(name);
        EXPECT_TRUE(await(run)) << tool;
    }
}

TEST_F(CleanupTools, NoRealToolAnswersForATakenFake) {
    for (const char* tool : {"brew", "npm", "pip", "pip3", "xcrun"})
        MacSim::takeAway(QString::fromLatin1(tool));
    // command -v searches the whole path, so a second copy of a tool behind the fake would print
    // its location here and spoil the empty output.
    const CommandResult r = CommandRunner::shell(
        QStringLiteral("for t in brew npm pip pip3 xcrun; do command -v $t && echo found $t; done; true"));
    EXPECT_EQ(r.output, QString());
    // Puts the taken tools back. The two paths below show that it worked and that the empty result
    // above was due to the taking away.
    MacSim::reset();
    EXPECT_EQ(CommandRunner::shell(QStringLiteral("command -v pip3 xcrun")).output,
              QStringLiteral("/usr/local/bin/pip3\n/usr/bin/xcrun"));
}

} // namespace
