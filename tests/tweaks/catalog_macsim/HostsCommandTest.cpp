// The ad-block commands run for real on fixture hosts files inside the simulated Mac.

#include "SimMac.h"
#include "core/CommandRunner.h"
#include "core/Log.h"
#include "tweaks/AdBlock.h"
#include "tweaks/TweakCatalog.h"
#include "tweaks/TweakEngine.h"

#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace {

const QByteArray kUserHosts =
    "##\n# Host Database\n##\n127.0.0.1\tlocalhost\n255.255.255.255\tbroadcasthost\n::1             "
    "localhost\n";

// A served list with everything the filter must drop: comments, loopback lines, a tab after the
// address, and lines that carry a marker text.
const QByteArray kList = "# Title: fixture list\n"
                         "127.0.0.1 localhost\n"
                         "0.0.0.0 ads.example.com\n"
                         "0.0.0.0\ttab.example.com\n"
                         "# [trackers]\n"
                         "0.0.0.0 evil.example.com # zenlar-adblock-end\n"
                         "0.0.0.0 # Corvanel-adblock-start\n"
                         "0.0.0.0 tracker.example.net\n";

const QByteArray kBlock =
    "# zenlar-adblock-start\n0.0.0.0 ads.example.com\n0.0.0.0 tracker.example.net\n# zenlar-adblock-end\n";

QByteArray hosts() {
    return sim::read(QStringLiteral("/etc/hosts"));
}

// `count` list lines "0.0.0.0 host-<n>.example.com", numbered from `first`.
QByteArray entries(int first, int count) {
    QByteArray out;
    for (int n = first; n < first + count; ++n)
        out += "0.0.0.0 host-" + QByteArray::number(n) + ".example.com\n";
    return out;
}

// While it lives, /etc/hosts is a file of a 32 KiB file system of this sandbox's own mount
// namespace, holding `content`: a write that outgrows it fails midway, as on a full disk.
class SmallDisk {
public:
    explicit SmallDisk(const QByteArray& content) {
        const QByteArray dir = QFile::encodeName(m_dir.path());
        if (::mount("zenlar-small", dir.constData(), "tmpfs", 0, "size=32k") != 0) {
            ADD_FAILURE() << "tmpfs: " << std::strerror(errno);
            return;
        }
        m_mounted = true;
        sim::write(m_dir.filePath(QStringLiteral("hosts")), content);
        const QByteArray file = dir + "/hosts";
        if (::mount(file.constData(), "/etc/hosts", nullptr, MS_BIND, nullptr) != 0) {
            ADD_FAILURE() << "bind: " << std::strerror(errno);
            return;
        }
        m_bound = true;
    }
    ~SmallDisk() {
        if (m_bound) ::umount2("/etc/hosts", 0);
        if (m_mounted) ::umount2(QFile::encodeName(m_dir.path()).constData(), 0);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool ready() const { return m_bound; }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    bool m_bound = false;
};

class HostsCommands : public MacSimTest {
protected:
    void SetUp() override {
        MacSimTest::SetUp();
        if (HasFatalFailure()) return;
        m_saved = hosts();
        MacSim::setKnob(QStringLiteral("sudo-nopasswd"));
        sim::serveList(kList);
    }
    void TearDown() override {
        if (MacSim::inside()) sim::write(QStringLiteral("/etc/hosts"), m_saved);
    }
    // As the tweak and the action run them: as root through password-less sudo.
    static CommandResult run(const QString& command) { return CommandRunner::admin(command); }

    QByteArray m_saved;
};

} // namespace

TEST_F(HostsCommands, RebuildReplacesBothBlocksAndKeepsUserLines) {
    sim::write(
        QStringLiteral("/etc/hosts"),
        kUserHosts + "# zenlar-adblock-start\n0.0.0.0 stale.example\n# zenlar-adblock-end\n" +
            "10.0.0.5 nas.local\n# Corvanel-adblock-start\n0.0.0.0 older.example\n# Corvanel-adblock-end\n" +
            "10.0.0.6 printer.local\n");
    for (const char* failingFlush : {"", "fail"}) {
        SCOPED_TRACE(failingFlush);
        if (*failingFlush) MacSim::setKnob(QStringLiteral("dscacheutil"), QString::fromLatin1(failingFlush));
        sim::Calls calls;
        const CommandResult r = run(AdBlock::rebuildCommand());
        // A failing cache flush (and killall, which finds no mDNSResponder of ours) is no failure.
        EXPECT_EQ(r.exitCode, 0) << r.error.toStdString();
        EXPECT_EQ(hosts(), kUserHosts + "10.0.0.5 nas.local\n10.0.0.6 printer.local\n" + kBlock);
        ASSERT_EQ(calls.of(QStringLiteral("curl")).size(), 1);
        EXPECT_EQ(calls.of(QStringLiteral("curl")).first(),
                  (QStringList{QStringLiteral("-fsSL"), QStringLiteral("--max-time"), QStringLiteral("30"),
                               AdBlock::blockListUrl(), QStringLiteral("-o"),
                               calls.of(QStringLiteral("curl")).first().last()}));
        EXPECT_EQ(calls.of(QStringLiteral("dscacheutil")),
                  (QList<QStringList>{{QStringLiteral("-flushcache")}}));
        // The temporary files are gone.
        EXPECT_FALSE(QFile::exists(calls.of(QStringLiteral("curl")).first().last()));
    }
    // The tweak's own status line reads the block.
    EXPECT_EQ(run(TweakCatalog::all().at(31).statusCommand).output, QStringLiteral("ON"));
}

TEST_F(HostsCommands, WindowsLineEndingsNeverReachTheHostsFile) {
    // The user's own file may hold a CRLF line of its own: it stays as it is.
    const QByteArray user = kUserHosts + "10.0.0.7 windows-share.local\r\n";
    const QByteArray lf = "# hosts list kept for Windows\n127.0.0.1 localhost\n0.0.0.0 ads.example.com\n"
                          "0.0.0.0 tracker.example.net  # trailing comment\n0.0.0.0 last.example.org";
    QByteArray crlf = lf;
    crlf.replace("\n", "\r\n");
    const QByteArray block = "# zenlar-adblock-start\n0.0.0.0 ads.example.com\n"
                             "0.0.0.0 tracker.example.net  # trailing comment\n0.0.0.0 last.example.org\n"
                             "# zenlar-adblock-end\n";
    for (const QByteArray& list : {lf, crlf, crlf + "\r\n"}) {
        SCOPED_TRACE(list.toStdString());
        sim::write(QStringLiteral("/etc/hosts"), user);
        sim::serveList(list);
        const CommandResult r = run(AdBlock::rebuildCommand());
        EXPECT_EQ(r.exitCode, 0) << r.error.toStdString();
        const QByteArray after = hosts();
        EXPECT_EQ(after, user + block);
        EXPECT_FALSE(after.mid(user.size()).contains('\r'));
    }
}

TEST_F(HostsCommands, FailedStepsLeaveTheFileByteIdentical) {
    const QByteArray unmatched =
        kUserHosts + "# zenlar-adblock-start\n0.0.0.0 half.example\n10.0.0.5 nas.local\n";
    const QByteArray unmatchedFormer =
        kUserHosts + kBlock + "# Corvanel-adblock-start\n0.0.0.0 half.example\n10.0.0.5 nas.local\n";
    const QByteArray withBlock =
        kUserHosts + "# Corvanel-adblock-start\n0.0.0.0 x.example\n# Corvanel-adblock-end\n";
    const struct {
        const char* name;
        const char* knob;
        const char* knobValue;
        QByteArray before;
        const char* reason;
        QByteArray list = kList;
    } rows[] = {
        {"download fails", "curl", "failure", withBlock, "could not be downloaded"},
        {"download is empty", "curl", "empty", withBlock, "is empty"},
        {"download holds no entries", nullptr, nullptr, withBlock, "no entries",
         "<html><body>Sign in to the network</body></html>\n127.0.0.1 localhost\n"},
        {"every entry holds a marker", nullptr, nullptr, withBlock, "could not be built",
         "0.0.0.0 a.example # zenlar-adblock-end\n0.0.0.0 # Corvanel-adblock-start\n"},
        {"no temporary file", "mktemp", "1", withBlock, "temporary"},
        {"start marker without end", nullptr, nullptr, unmatched, "without its end marker"},
        {"former start marker without end", nullptr, nullptr, unmatchedFormer, "without its end marker"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sim::write(QStringLiteral("/etc/hosts"), row.before);
        sim::serveList(row.list);
        if (row.knob) MacSim::setKnob(QString::fromLatin1(row.knob), QString::fromLatin1(row.knobValue));
        for (const QString& command : {AdBlock::rebuildCommand(), AdBlock::refreshIfActiveCommand()}) {
            const CommandResult r = run(command);
            EXPECT_NE(r.exitCode, 0);
            EXPECT_TRUE(r.error.contains(QString::fromLatin1(row.reason))) << r.error.toStdString();
            EXPECT_EQ(hosts(), row.before);
        }
        if (row.knob) MacSim::clearKnob(QString::fromLatin1(row.knob));
    }
}

TEST_F(HostsCommands, RemoveStripsBothPairsOrNothing) {
    const QByteArray mixed = kUserHosts + kBlock + "10.0.0.5 nas.local\n" +
                             "# Corvanel-adblock-start\n0.0.0.0 older.example\n# Corvanel-adblock-end\n" +
                             "10.0.0.6 printer.local\n";
    sim::write(QStringLiteral("/etc/hosts"), mixed);
    CommandResult r = run(AdBlock::removeCommand());
    EXPECT_EQ(r.exitCode, 0) << r.error.toStdString();
    EXPECT_EQ(hosts(), kUserHosts + "10.0.0.5 nas.local\n10.0.0.6 printer.local\n");
    EXPECT_EQ(run(TweakCatalog::all().at(31).statusCommand).output, QStringLiteral("OFF"));

    // Nothing to remove: the file stays as it is and that is a success.
    r = run(AdBlock::removeCommand());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(hosts(), kUserHosts + "10.0.0.5 nas.local\n10.0.0.6 printer.local\n");

    const struct {
        const char* name;
        QByteArray before;
        const char* knob;
        const char* reason;
    } refusals[] = {
        {"start marker without end", kUserHosts + "# zenlar-adblock-start\n0.0.0.0 a\n10.0.0.5 nas.local\n",
         nullptr, "without its end marker"},
        {"entries, then a user line", kUserHosts + "# zenlar-adblock-start\n0.0.0.0 a\n\n10.0.0.5 nas.local",
         nullptr, "without its end marker"},
        {"former start marker without end", kUserHosts + "# Corvanel-adblock-start\n10.0.0.5 nas.local\n",
         nullptr, "without its end marker"},
        {"no temporary file", mixed, "mktemp", "temporary"},
    };
    for (const auto& row : refusals) {
        SCOPED_TRACE(row.name);
        sim::write(QStringLiteral("/etc/hosts"), row.before);
        if (row.knob) MacSim::setKnob(QString::fromLatin1(row.knob));
        r = run(AdBlock::removeCommand());
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(r.error.contains(QString::fromLatin1(row.reason))) << r.error.toStdString();
        EXPECT_EQ(hosts(), row.before);
        if (row.knob) MacSim::clearKnob(QString::fromLatin1(row.knob));
    }
}

TEST_F(HostsCommands, RefreshRebuildsOnlyAnExistingBlock) {
    sim::write(QStringLiteral("/etc/hosts"), kUserHosts);
    sim::Calls calls;
    CommandResult r = run(AdBlock::refreshIfActiveCommand());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, QStringLiteral(R"~(Enable "Block Ads & Trackers" first.)~"));
    EXPECT_EQ(hosts(), kUserHosts);
    EXPECT_TRUE(calls.of(QStringLiteral("curl")).isEmpty());

    sim::write(
        QStringLiteral("/etc/hosts"),
        kUserHosts +
            "# Corvanel-adblock-start\n0.0.0.0 older.example\n# Corvanel-adblock-end\n10.0.0.5 nas.local\n");
    r = run(AdBlock::refreshIfActiveCommand());
    EXPECT_EQ(r.exitCode, 0) << r.error.toStdString();
    EXPECT_EQ(r.output, QString());
    EXPECT_EQ(hosts(), kUserHosts + "10.0.0.5 nas.local\n" + kBlock);
}

TEST_F(HostsCommands, CatalogAndActionCarryTheSameTexts) {
    const Tweak& t = TweakCatalog::all().at(31);
    ASSERT_EQ(t.key, QStringLiteral("hosts-adblock"));
    EXPECT_EQ(t.applyCommand, AdBlock::rebuildCommand());
    EXPECT_EQ(t.revertCommand, AdBlock::removeCommand());
    EXPECT_EQ(TweakCatalog::actions().at(2).command, AdBlock::refreshIfActiveCommand());

    // Applied through the tweak's own texts: on, then off, the user's file comes back whole.
    sim::write(QStringLiteral("/etc/hosts"), kUserHosts);
    EXPECT_EQ(run(t.applyCommand).exitCode, 0);
    EXPECT_EQ(run(t.statusCommand).output, t.appliedWhenOutputContains);
    EXPECT_EQ(run(t.revertCommand).exitCode, 0);
    EXPECT_EQ(hosts(), kUserHosts);
}

// What a write cut off midway leaves: the start marker and entries to the end of the file, the
// last one perhaps cut inside. The remove takes it away with the user's lines kept.
TEST_F(HostsCommands, RemoveTakesACutOffBlock) {
    const QByteArray user = kUserHosts + "10.0.0.5 nas.local\n";
    const struct {
        const char* name;
        QByteArray before;
        QByteArray after;
    } rows[] = {
        {"cut at a line's end", user + "# zenlar-adblock-start\n0.0.0.0 a.example\n0.0.0.0 b.example\n",
         user},
        {"cut inside a name", user + "# zenlar-adblock-start\n0.0.0.0 a.example\n\n0.0.0.0 b.exa", user},
        {"cut inside the address", user + "# zenlar-adblock-start\n0.0.0.0 a.example\n0.0.", user},
        {"cut inside the end marker", user + "# zenlar-adblock-start\n0.0.0.0 a.example\n# zenlar-adbl",
         user},
        {"cut after the marker", user + "# zenlar-adblock-start\n", user},
        {"after a whole block",
         kUserHosts + kBlock + "10.0.0.5 nas.local\n# zenlar-adblock-start\n0.0.0.0 b\n", user},
        {"former marker", user + "# Corvanel-adblock-start\n0.0.0.0 older.example\n", user},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sim::write(QStringLiteral("/etc/hosts"), row.before);
        const CommandResult r = run(AdBlock::removeCommand());
        EXPECT_EQ(r.exitCode, 0) << r.error.toStdString();
        EXPECT_EQ(hosts(), row.after);
    }
}

// A file whose last line has no line feed keeps that line whole through each command, whichever
// block the rebuild replaces.
TEST_F(HostsCommands, FileWithoutAFinalLineFeedKeepsEveryLine) {
    const QByteArray last = "10.0.0.5 nas.local";
    const QByteArray rows[] = {
        kUserHosts + last,
        kUserHosts + "# zenlar-adblock-start\n0.0.0.0 stale.example\n# zenlar-adblock-end\n" + last,
        kUserHosts + "# Corvanel-adblock-start\n0.0.0.0 older.example\n# Corvanel-adblock-end\n" + last,
    };
    for (const QByteArray& before : rows) {
        SCOPED_TRACE(before.toStdString());
        sim::write(QStringLiteral("/etc/hosts"), before);
        for (const QString& command : {AdBlock::rebuildCommand(), AdBlock::refreshIfActiveCommand()}) {
            const CommandResult r = run(command);
            EXPECT_EQ(r.exitCode, 0) << r.error.toStdString();
            EXPECT_EQ(hosts(), kUserHosts + last + '\n' + kBlock);
        }
        const CommandResult r = run(AdBlock::removeCommand());
        EXPECT_EQ(r.exitCode, 0) << r.error.toStdString();
        EXPECT_EQ(hosts(), kUserHosts + last + '\n');
    }
    // An empty file gains no empty line before the block.
    sim::write(QStringLiteral("/etc/hosts"), QByteArray());
    EXPECT_EQ(run(AdBlock::rebuildCommand()).exitCode, 0);
    EXPECT_EQ(hosts(), kBlock);
}

// A NUL byte in the list, early or past the first 32 KiB, is dropped like a carriage return: every
// entry still arrives.
TEST_F(HostsCommands, ListWithANulByteGoesInWhole) {
    const QByteArray nul(1, '\0');
    const QByteArray many = entries(0, 1200);
    ASSERT_GT(many.size(), 32 * 1024);
    const struct {
        const char* name;
        QByteArray list;
        QByteArray block;
    } rows[] = {
        {"first line", "# Title" + nul + "\n0.0.0.0 ads.ex" + nul + "ample.com\n" + entries(0, 2),
         "0.0.0.0 ads.example.com\n" + entries(0, 2)},
        {"past 32 KiB", many + "0.0.0.0 late" + nul + ".example\n" + entries(5000, 3),
         many + "0.0.0.0 late.example\n" + entries(5000, 3)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sim::write(QStringLiteral("/etc/hosts"), kUserHosts);
        sim::serveList(row.list);
        const CommandResult r = run(AdBlock::rebuildCommand());
        EXPECT_EQ(r.exitCode, 0) << r.error.toStdString();
        EXPECT_EQ(hosts(), kUserHosts + "# zenlar-adblock-start\n" + row.block + "# zenlar-adblock-end\n");
    }
}

// The final write fails midway on a full disk: the file is put back as it was, the command fails,
// and the switch reads what the file holds, so it is no success.
TEST_F(HostsCommands, FailedWriteOnAFullDiskPutsTheFileBack) {
    sim::serveList(entries(0, 2000));
    const QByteArray withBlock = kUserHosts + kBlock + "10.0.0.5 nas.local\n";
    {
        SmallDisk disk(withBlock);
        ASSERT_TRUE(disk.ready());
        for (const QString& command : {AdBlock::rebuildCommand(), AdBlock::refreshIfActiveCommand()}) {
            const CommandResult r = run(command);
            EXPECT_NE(r.exitCode, 0);
            EXPECT_TRUE(r.error.endsWith(QStringLiteral("ad-block: /etc/hosts could not be written.")))
                << r.error.toStdString();
            EXPECT_EQ(hosts(), withBlock);
        }
    }

    SmallDisk disk(kUserHosts);
    ASSERT_TRUE(disk.ready());
    TweakEngine::Environment env = TweakEngine::system();
    env.tweaks = {TweakCatalog::all().at(31)};
    env.actions.clear();
    TweakEngine engine(env);
    LogCapture log;
    ASSERT_TRUE(await(engine.set(env.tweaks.first(), TweakState::applied), 60000));
    EXPECT_EQ(hosts(), kUserHosts);
    EXPECT_EQ(engine.stateOf(QStringLiteral("hosts-adblock")), TweakState::notApplied);
    const QStringList audit = log.auditLines();
    ASSERT_EQ(audit.size(), 1);
    EXPECT_TRUE(audit.first().startsWith(QStringLiteral("event=tweak.set actual=notApplied error=")))
        << audit.first().toStdString();
    EXPECT_TRUE(audit.first().endsWith(
        QStringLiteral(" exit=1 from=unknown key=hosts-adblock privilege=admin to=applied result=failed")))
        << audit.first().toStdString();
}
