// The ad-block commands run for real on fixture hosts files inside the simulated Mac.

#include "SimMac.h"
#include "core/CommandRunner.h"
#include "core/Log.h"
#include "support/SmallDisk.h"
#include "tweaks/AdBlock.h"
#include "tweaks/TweakCatalog.h"
#include "tweaks/TweakEngine.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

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

// Writes `content` to `file` and makes /etc/hosts a link that reads `target` (absolute, or
// relative to /etc) in its place.
void linkHosts(const QString& file, const QString& target, const QByteArray& content) {
    sim::write(file, content);
    QFile::remove(QStringLiteral("/etc/hosts"));
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), "/etc/hosts"), 0) << std::strerror(errno);
}

// The text of a link; empty when `path` is no link.
QString linkText(const QString& path) {
    char text[4096];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), text, sizeof text);
    return n > 0 ? QFile::decodeName(QByteArray(text, int(n))) : QString();
}

// What a killed run may leave beside the file it replaces.
QStringList leftovers(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("hosts.zenlar-*")},
                                  QDir::AllEntries | QDir::Hidden | QDir::System);
}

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
        if (!MacSim::inside()) return;
        // A test may have left a link in its place.
        QFile::remove(QStringLiteral("/etc/hosts"));
        sim::write(QStringLiteral("/etc/hosts"), m_saved);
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
        bool noBlock = false; // what the refresh (as the status) sees: a broken block is none
    } rows[] = {
        {"download fails", "curl", "failure", withBlock, "could not be downloaded"},
        {"download is empty", "curl", "empty", withBlock, "is empty"},
        {"download holds no entries", nullptr, nullptr, withBlock, "no entries",
         "<html><body>Sign in to the network</body></html>\n127.0.0.1 localhost\n"},
        {"every entry holds a marker", nullptr, nullptr, withBlock, "could not be built",
         "0.0.0.0 a.example # zenlar-adblock-end\n0.0.0.0 # Corvanel-adblock-start\n"},
        {"no temporary file", "mktemp", "1", withBlock, "temporary"},
        {"start marker without end", nullptr, nullptr, unmatched, "without its end marker", kList, true},
        {"former start marker without end", nullptr, nullptr, unmatchedFormer, "without its end marker",
         kList, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sim::write(QStringLiteral("/etc/hosts"), row.before);
        sim::serveList(row.list);
        if (row.knob) MacSim::setKnob(QString::fromLatin1(row.knob), QString::fromLatin1(row.knobValue));
        CommandResult r = run(AdBlock::rebuildCommand());
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(r.error.contains(QString::fromLatin1(row.reason))) << r.error.toStdString();
        EXPECT_EQ(hosts(), row.before);
        r = run(AdBlock::refreshIfActiveCommand());
        if (row.noBlock) {
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_EQ(r.output, QStringLiteral(R"~(Enable "Block Ads & Trackers" first.)~"));
        } else {
            EXPECT_NE(r.exitCode, 0);
            EXPECT_TRUE(r.error.contains(QString::fromLatin1(row.reason))) << r.error.toStdString();
        }
        EXPECT_EQ(hosts(), row.before);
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

    // A file the remove refuses reads OFF: the switch never offers a revert that cannot go through.
    const struct {
        const char* name;
        QByteArray before;
        const char* knob;
        const char* reason;
        const char* status = "OFF";
    } refusals[] = {
        {"start marker without end", kUserHosts + "# zenlar-adblock-start\n0.0.0.0 a\n10.0.0.5 nas.local\n",
         nullptr, "without its end marker"},
        {"entries, then a user line", kUserHosts + "# zenlar-adblock-start\n0.0.0.0 a\n\n10.0.0.5 nas.local",
         nullptr, "without its end marker"},
        {"former start marker without end", kUserHosts + "# Corvanel-adblock-start\n10.0.0.5 nas.local\n",
         nullptr, "without its end marker"},
        {"a whole block, then a start marker without end",
         kUserHosts + kBlock + "  # zenlar-adblock-start\n0.0.0.0 a\n10.0.0.5 nas.local\n", nullptr,
         "without its end marker"},
        {"no temporary file", mixed, "mktemp", "temporary", "ON"},
    };
    for (const auto& row : refusals) {
        SCOPED_TRACE(row.name);
        sim::write(QStringLiteral("/etc/hosts"), row.before);
        EXPECT_EQ(run(TweakCatalog::all().at(31).statusCommand).output, QString::fromLatin1(row.status));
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

// A marker counts only alone on its line (trailing blanks or a carriage return aside), or glued
// by an earlier version to the end of a last user line when a whole block follows it. A user line
// that merely mentions one is kept byte for byte by every command.
TEST_F(HostsCommands, MarkersCountOnlyAsWholeLines) {
    const QByteArray mention = "10.0.0.1 nas   # keep above # zenlar-adblock-start\n";
    const QByteArray formerMention = "10.0.0.2 box # was # Corvanel-adblock-start, now gone\n";
    const QByteArray printer = "10.0.0.6 printer.local\n";
    const QByteArray stale = "# zenlar-adblock-start\n0.0.0.0 stale.example\n# zenlar-adblock-end\n";
    const struct {
        const char* name;
        QByteArray before;
        bool on;
        QByteArray rebuilt; // after the rebuild (and the refresh, when on)
        QByteArray removed; // after the remove, of `before` and of `rebuilt` alike
    } rows[] = {
        {"a mention above a block", kUserHosts + mention + formerMention + stale + printer, true,
         kUserHosts + mention + formerMention + printer + kBlock,
         kUserHosts + mention + formerMention + printer},
        {"a mention alone", kUserHosts + mention, false, kUserHosts + mention + kBlock, kUserHosts + mention},
        {"a mention followed by entries to the end", kUserHosts + mention + "0.0.0.0 mine.example\n", false,
         kUserHosts + mention + "0.0.0.0 mine.example\n" + kBlock,
         kUserHosts + mention + "0.0.0.0 mine.example\n"},
        {"markers with trailing blanks and carriage returns",
         kUserHosts + "# zenlar-adblock-start \r\n0.0.0.0 stale.example\r\n# zenlar-adblock-end\t\r\n" +
             printer,
         true, kUserHosts + printer + kBlock, kUserHosts + printer},
        {"glued to a user line",
         kUserHosts + "10.0.0.4 after# zenlar-adblock-start\n0.0.0.0 stale.example\n\n" +
             "# zenlar-adblock-end\n" + printer,
         true, kUserHosts + "10.0.0.4 after\n" + printer + kBlock, kUserHosts + "10.0.0.4 after\n" + printer},
        {"former marker glued to a user line",
         kUserHosts +
             "10.0.0.4 after# Corvanel-adblock-start\n0.0.0.0 older.example\n# Corvanel-adblock-end\n",
         true, kUserHosts + "10.0.0.4 after\n" + kBlock, kUserHosts + "10.0.0.4 after\n"},
        {"markers with leading blanks and tabs",
         kUserHosts + "  \t# zenlar-adblock-start\n0.0.0.0 stale.example\n\t # zenlar-adblock-end\n" +
             printer,
         true, kUserHosts + printer + kBlock, kUserHosts + printer},
        {"a start closed by the former end",
         kUserHosts + "# zenlar-adblock-start\n0.0.0.0 stale.example\n# Corvanel-adblock-end\n" + printer,
         true, kUserHosts + printer + kBlock, kUserHosts + printer},
        {"a former start closed by this end",
         kUserHosts + printer + "# Corvanel-adblock-start\n0.0.0.0 older.example\n  # zenlar-adblock-end\n",
         true, kUserHosts + printer + kBlock, kUserHosts + printer},
        {"glued and closed by the former end",
         kUserHosts + "10.0.0.4 after# zenlar-adblock-start\n0.0.0.0 stale.example\n# Corvanel-adblock-end\n",
         true, kUserHosts + "10.0.0.4 after\n" + kBlock, kUserHosts + "10.0.0.4 after\n"},
    };
    const QString status = TweakCatalog::all().at(31).statusCommand;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sim::write(QStringLiteral("/etc/hosts"), row.before);
        EXPECT_EQ(run(status).output, row.on ? QStringLiteral("ON") : QStringLiteral("OFF"));

        CommandResult r = run(AdBlock::refreshIfActiveCommand());
        EXPECT_EQ(r.exitCode, 0) << r.error.toStdString();
        EXPECT_EQ(hosts(), row.on ? row.rebuilt : row.before);

        for (const auto& [command, before, after] :
             {std::tuple{AdBlock::removeCommand(), row.before, row.removed},
              std::tuple{AdBlock::rebuildCommand(), row.before, row.rebuilt},
              std::tuple{AdBlock::removeCommand(), row.rebuilt, row.removed}}) {
            sim::write(QStringLiteral("/etc/hosts"), before);
            r = run(command);
            EXPECT_EQ(r.exitCode, 0) << r.error.toStdString();
            EXPECT_EQ(hosts(), after);
        }
    }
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
        // On, so that the switch offers the revert that takes it away.
        EXPECT_EQ(run(TweakCatalog::all().at(31).statusCommand).output, QStringLiteral("ON"));
        const CommandResult r = run(AdBlock::removeCommand());
        EXPECT_EQ(r.exitCode, 0) << r.error.toStdString();
        EXPECT_EQ(hosts(), row.after);
    }
}

// A remove that finds no block writes nothing: whatever the file's line ends, and whether or not
// its last line has a line feed, it keeps every byte, and the remove succeeds.
TEST_F(HostsCommands, RemoveWithoutABlockLeavesEveryByte) {
    QByteArray crlf = kUserHosts + "10.0.0.5 nas.local\n";
    crlf.replace("\n", "\r\n");
    QByteArray cr = kUserHosts + "10.0.0.5 nas.local\n";
    cr.replace('\n', '\r');
    const struct {
        const char* name;
        QByteArray before;
    } rows[] = {
        {"no final line feed", kUserHosts + "10.0.0.5 nas.local"},
        {"carriage return line ends", cr},
        {"carriage return and line feed", crlf},
        {"a mention of a marker", kUserHosts + "10.0.0.1 nas # zenlar-adblock-start"},
        {"an empty file", QByteArray()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sim::write(QStringLiteral("/etc/hosts"), row.before);
        sim::Calls calls;
        const CommandResult r = run(AdBlock::removeCommand());
        EXPECT_EQ(r.exitCode, 0) << r.error.toStdString();
        EXPECT_EQ(hosts(), row.before);
        EXPECT_TRUE(calls.of(QStringLiteral("dscacheutil")).isEmpty());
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

// Entries naming the machine itself in any of their names, in any case, with a trailing dot or a
// comment glued on, or no name at all, never become blocks; a kept line goes in as it came, and a
// line that is not UTF-8 is filtered as bytes, also under a UTF-8 locale.
TEST_F(HostsCommands, ListLinesForTheMachineItselfStayOutAndOddBytesGoIn) {
    sim::serveList(
        "0.0.0.0 localhost\n0.0.0.0 LocalHost.LocalDomain\n0.0.0.0 local\n0.0.0.0 BroadcastHost\n"
        "0.0.0.0 ip6-localhost\n0.0.0.0 IP6-Loopback\n0.0.0.0 0.0.0.0\n0.0.0.0 \n0.0.0.0 # no name\n"
        "0.0.0.0 ads.example.com localhost\n0.0.0.0 localhost.\n0.0.0.0 localhost#c\n"
        "0.0.0.0 two.example.com\tLOCAL. # x\n0.0.0.0 .\n"
        "0.0.0.0 ads.example.com\n0.0.0.0 localhost.example.com\n0.0.0.0 one.example two.example.#c\n"
        "0.0.0.0 caf\xe9.example\n0.0.0.0 bad-\xc3\x28.example # \xff\n0.0.0.0 tracker.example.net\n");
    sim::write(QStringLiteral("/etc/hosts"), kUserHosts);
    const CommandResult r = run(QStringLiteral("export LC_ALL=C.UTF-8\n") + AdBlock::rebuildCommand());
    EXPECT_EQ(r.exitCode, 0) << r.error.toStdString();
    EXPECT_EQ(hosts(), kUserHosts +
                           "# zenlar-adblock-start\n0.0.0.0 ads.example.com\n0.0.0.0 localhost.example.com\n"
                           "0.0.0.0 one.example two.example.#c\n"
                           "0.0.0.0 caf\xe9.example\n0.0.0.0 bad-\xc3\x28.example # \xff\n"
                           "0.0.0.0 tracker.example.net\n# zenlar-adblock-end\n");
}

// A list past 64 MiB is refused on its size alone, whatever it holds: the switch fails with its
// sentence and the file keeps its bytes. One of exactly 64 MiB still goes in.
TEST_F(HostsCommands, ListPast64MiBIsRefused) {
    const qint64 limit = qint64{64} * 1024 * 1024;
    QByteArray list = entries(0, 2);
    const QByteArray comment = "# " + QByteArray(1021, '-') + '\n';
    while (list.size() + comment.size() <= limit)
        list += comment;
    list += QByteArray(limit - list.size() - 1, '#') + '\n';
    ASSERT_EQ(list.size(), limit);
    sim::serveList(list);
    const QByteArray user = kUserHosts + "10.0.0.5 nas.local\n";
    sim::write(QStringLiteral("/etc/hosts"), user);
    CommandResult r = run(AdBlock::rebuildCommand());
    EXPECT_EQ(r.exitCode, 0) << r.error.toStdString();
    EXPECT_EQ(hosts(), user + "# zenlar-adblock-start\n" + entries(0, 2) + "# zenlar-adblock-end\n");

    sim::serveList(list + '\n');
    sim::write(QStringLiteral("/etc/hosts"), user);
    TweakEngine::Environment env = TweakEngine::system();
    env.tweaks = {TweakCatalog::all().at(31)};
    env.actions.clear();
    TweakEngine engine(env);
    ASSERT_TRUE(await(engine.set(env.tweaks.first(), TweakState::applied), 60000));
    EXPECT_EQ(engine.stateOf(env.tweaks.first().key), TweakState::notApplied);
    EXPECT_EQ(engine.lastMessage(),
              QStringLiteral(
                  "Couldn't apply Block Ads & Trackers (hosts file). ad-block: the downloaded block list "
                  "is larger than 64 MiB; /etc/hosts unchanged."));
    EXPECT_EQ(hosts(), user);
}

// A full disk: the replacement cannot be written, so the file the link leads to keeps its bytes,
// the command fails and flushes nothing, and the switch reads what the file holds, so it is no
// success. Once there is room, both ways go through.
TEST_F(HostsCommands, FullDiskKeepsTheOldFileAndFails) {
    sim::serveList(entries(0, 200));
    const QByteArray user = kUserHosts + "10.0.0.5 nas.local\n";
    const QByteArray withBlock = user + kBlock;
    sim::SmallDisk disk(QStringLiteral("/private/var/zenlar-small"), qint64{64} * 1024);
    ASSERT_TRUE(disk.ready());
    const QString file = disk.folder() + QStringLiteral("/hosts");
    linkHosts(file, file, withBlock);
    disk.fill();
    const QString unchanged =
        QStringLiteral("ad-block: /etc/hosts could not be written; /etc/hosts unchanged.");
    for (const QString& command :
         {AdBlock::rebuildCommand(), AdBlock::refreshIfActiveCommand(), AdBlock::removeCommand()}) {
        sim::Calls calls;
        const CommandResult r = run(command);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(r.error.endsWith(unchanged)) << r.error.toStdString();
        EXPECT_EQ(sim::read(file), withBlock);
        EXPECT_EQ(linkText(QStringLiteral("/etc/hosts")), file);
        EXPECT_EQ(leftovers(disk.folder()), QStringList());
        EXPECT_TRUE(calls.of(QStringLiteral("dscacheutil")).isEmpty());
    }

    TweakEngine::Environment env = TweakEngine::system();
    env.tweaks = {TweakCatalog::all().at(31)};
    env.actions.clear();
    TweakEngine engine(env);
    const Tweak& tweak = env.tweaks.first();
    ASSERT_TRUE(await(engine.refreshAll(false)));
    ASSERT_EQ(engine.stateOf(tweak.key), TweakState::applied);
    LogCapture log;
    ASSERT_TRUE(await(engine.set(tweak, TweakState::notApplied), 60000));
    EXPECT_EQ(sim::read(file), withBlock);
    EXPECT_EQ(engine.stateOf(tweak.key), TweakState::applied);
    ASSERT_TRUE(engine.lastMessage().has_value());
    EXPECT_TRUE(engine.lastMessage()->startsWith(QStringLiteral("Couldn't revert ") + tweak.title +
                                                 QStringLiteral(". ")))
        << engine.lastMessage()->toStdString();
    EXPECT_TRUE(engine.lastMessage()->endsWith(unchanged)) << engine.lastMessage()->toStdString();
    ASSERT_EQ(log.auditLines().size(), 1);
    EXPECT_TRUE(log.auditLines().first().endsWith(QStringLiteral(" result=failed")))
        << log.auditLines().first().toStdString();

    disk.freeSpace();
    ASSERT_TRUE(await(engine.set(tweak, TweakState::notApplied), 60000));
    EXPECT_EQ(engine.stateOf(tweak.key), TweakState::notApplied);
    EXPECT_EQ(sim::read(file), user);
    ASSERT_TRUE(await(engine.set(tweak, TweakState::applied), 60000));
    EXPECT_EQ(engine.stateOf(tweak.key), TweakState::applied);
    EXPECT_EQ(sim::read(file),
              user + "# zenlar-adblock-start\n" + entries(0, 200) + "# zenlar-adblock-end\n");
    EXPECT_EQ(linkText(QStringLiteral("/etc/hosts")), file);
    EXPECT_EQ(leftovers(disk.folder()), QStringList());
}

// Both commands replace the file /etc/hosts leads to, links and all left as they were, and the
// new file has the old one's owner, group and mode (root, wheel and 0644 when there was none).
TEST_F(HostsCommands, ReplacementKeepsLinksOwnerAndMode) {
    QTemporaryDir elsewhere;
    const QString far = elsewhere.filePath(QStringLiteral("hosts"));
    const QString relativeFar = QDir(QStringLiteral("/etc")).relativeFilePath(far);
    const struct {
        const char* name;
        QString link;   // the text of the /etc/hosts link; empty for none
        QString second; // a second link in the chain, at `link`, to `far`
        mode_t mode;
        uid_t owner;
        gid_t group;
    } rows[] = {
        {"plain file", {}, {}, 0664, 501, 20},
        {"absolute link", far, {}, 0644, 0, 0},
        {"relative link", relativeFar, {}, 0640, 0, 20},
        {"link to a link", elsewhere.filePath(QStringLiteral("hosts.link")), QStringLiteral("hosts"), 0644, 0,
         0},
    };
    const QByteArray before = kUserHosts + "10.0.0.5 nas.local\n";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QString file = QStringLiteral("/etc/hosts");
        if (!row.link.isEmpty()) {
            file = far;
            linkHosts(far, row.link, before);
            if (!row.second.isEmpty()) {
                ASSERT_EQ(::symlink(QFile::encodeName(row.second).constData(),
                                    QFile::encodeName(row.link).constData()),
                          0);
            }
        } else {
            QFile::remove(file);
            sim::write(file, before);
        }
        const QByteArray path = QFile::encodeName(file);
        ASSERT_EQ(::chown(path.constData(), row.owner, row.group), 0);
        ASSERT_EQ(::chmod(path.constData(), row.mode), 0);
        const QString folder = QFileInfo(file).absolutePath();
        for (const auto& [command, after] : {std::pair{AdBlock::rebuildCommand(), before + kBlock},
                                             std::pair{AdBlock::removeCommand(), before}}) {
            sim::Calls calls;
            const CommandResult r = run(command);
            EXPECT_EQ(r.exitCode, 0) << r.error.toStdString();
            EXPECT_EQ(sim::read(file), after);
            // The links stay as they were.
            EXPECT_EQ(linkText(QStringLiteral("/etc/hosts")), row.link);
            if (!row.second.isEmpty()) {
                EXPECT_EQ(linkText(row.link), row.second);
            }
            struct stat st {};
            ASSERT_EQ(::stat(path.constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, row.mode);
            EXPECT_EQ(st.st_uid, row.owner);
            EXPECT_EQ(st.st_gid, row.group);
            EXPECT_EQ(leftovers(folder), QStringList());
            // Synced before the rename, flushed after it.
            EXPECT_EQ(calls.of(QStringLiteral("sync")).size(), 1);
            EXPECT_EQ(calls.of(QStringLiteral("dscacheutil")).size(), 1);
        }
        QFile::remove(QStringLiteral("/etc/hosts"));
    }

    // No file at all: the rebuild makes one the resolver can read.
    QFile::remove(QStringLiteral("/etc/hosts"));
    const CommandResult r = run(AdBlock::rebuildCommand());
    EXPECT_EQ(r.exitCode, 0) << r.error.toStdString();
    EXPECT_EQ(hosts(), kBlock);
    struct stat st {};
    ASSERT_EQ(::stat("/etc/hosts", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_gid, 0u);
}

// What a killed run left beside the file is removed by the next run, whichever it is and however
// it ends; the folder's other files stay.
TEST_F(HostsCommands, NextRunRemovesWhatAKilledOneLeft) {
    const QStringList neighbours = {QStringLiteral("/etc/hosts.equiv"), QStringLiteral("/etc/hosts.zenlar"),
                                    QStringLiteral("/etc/zenlar-hosts.zenlar-1")};
    for (const QString& n : neighbours)
        sim::write(n, "keep\n");
    sim::write(QStringLiteral("/etc/hosts"), kUserHosts);
    const struct {
        const char* name;
        QString command;
        const char* curl;
    } rows[] = {
        {"rebuild", AdBlock::rebuildCommand(), nullptr},
        {"refresh of a block", AdBlock::refreshIfActiveCommand(), nullptr},
        {"remove", AdBlock::removeCommand(), nullptr},
        {"rebuild whose download fails", AdBlock::rebuildCommand(), "failure"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sim::write(QStringLiteral("/etc/hosts.zenlar-Ab3dE6gH"), "0.0.0.0 half");
        sim::write(QStringLiteral("/etc/hosts.zenlar-00000000"), QByteArray());
        if (row.curl) MacSim::setKnob(QStringLiteral("curl"), QString::fromLatin1(row.curl));
        const CommandResult r = run(row.command);
        EXPECT_EQ(r.exitCode == 0, !row.curl) << r.error.toStdString();
        EXPECT_EQ(leftovers(QStringLiteral("/etc")), QStringList());
        for (const QString& n : neighbours)
            EXPECT_EQ(sim::read(n), "keep\n") << n.toStdString();
    }
    MacSim::clearKnob(QStringLiteral("curl"));
    for (const QString& n : neighbours)
        QFile::remove(n);
}

namespace {

// A command run as the tweak runs it, through password-less sudo, as the leader of a process
// group of its own, so that one kill ends all of it ("kill -9 -- -PGID").
class GroupRun {
public:
    explicit GroupRun(const QString& command) {
        m_process.setChildProcessModifier([] { ::setsid(); });
        m_process.start(QStringLiteral("/usr/bin/sudo"),
                        {QStringLiteral("-n"), QStringLiteral("/bin/zsh"), QStringLiteral("-c"), command});
        if (m_process.waitForStarted()) m_group = pid_t(m_process.processId());
    }
    ~GroupRun() { finish(); }
    GroupRun(const GroupRun&) = delete;
    GroupRun& operator=(const GroupRun&) = delete;

    bool started() const { return m_group > 0; }
    bool ended() { return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(0); }
    void kill() {
        if (m_group > 0) ::kill(-m_group, SIGKILL);
    }
    // Waits for the leader, then until no process of the group is left writing.
    void finish() {
        if (m_group <= 0) return;
        m_process.waitForFinished(60000);
        QDeadlineTimer deadline(10000);
        while (::kill(-m_group, 0) == 0 && !deadline.hasExpired())
            QThread::usleep(100);
        m_group = 0;
    }

private:
    QProcess m_process;
    pid_t m_group = 0;
};

// Changes made inside one folder: files made, written, given other attributes, renamed or
// removed.
class FolderWatch {
public:
    explicit FolderWatch(const QString& folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (m_fd < 0 || ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                                            IN_CREATE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO |
                                                IN_DELETE) < 0)
            ADD_FAILURE() << "inotify on " << folder.toStdString() << ": " << std::strerror(errno);
    }
    ~FolderWatch() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Waits up to `ms` for changes; how many arrived.
    int changes(int ms) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) return 0;
        alignas(inotify_event) char buffer[16 * 1024];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        int count = 0;
        for (ssize_t at = 0; at < n; ++count)
            at += ssize_t(sizeof(inotify_event)) + reinterpret_cast<const inotify_event*>(buffer + at)->len;
        return count;
    }

private:
    int m_fd;
};

// A hosts file of a few hundred KB: the user's 400 lines and a block of 6,000 entries.
QByteArray userLines() {
    QByteArray out = kUserHosts;
    for (int n = 0; n < 400; ++n)
        out += "10.1." + QByteArray::number(n / 200) + '.' + QByteArray::number(n % 200) + " device-" +
               QByteArray::number(n) + ".lan\n";
    return out;
}

QByteArray block(const QByteArray& entries) {
    return "# zenlar-adblock-start\n" + entries + "# zenlar-adblock-end\n";
}

class KilledHostsCommands : public HostsCommands {
protected:
    struct Case {
        const char* name;
        QString command;
        QByteArray before;
        QByteArray after;
    };
    std::vector<Case> cases() const {
        const QByteArray user = userLines();
        const QByteArray before = user + block(entries(0, 6000));
        return {{"rebuild", AdBlock::rebuildCommand(), before, user + block(entries(10000, 6000))},
                {"remove", AdBlock::removeCommand(), before, user}};
    }
    void SetUp() override {
        HostsCommands::SetUp();
        sim::serveList(entries(10000, 6000));
    }

    struct WholeRun {
        int changes = 0;         // to the folder
        qint64 lastChangeUs = 0; // from the start
    };
    // One run of the command to its end, watched.
    static WholeRun measure(const Case& c) {
        sim::write(QStringLiteral("/etc/hosts"), c.before);
        WholeRun whole;
        FolderWatch watch(QStringLiteral("/etc"));
        QElapsedTimer clock;
        clock.start();
        GroupRun run(c.command);
        for (bool ended = false; !ended;) {
            ended = run.ended();
            if (const int n = watch.changes(ended ? 0 : 1); n > 0) {
                whole.changes += n;
                whole.lastChangeUs = clock.nsecsElapsed() / 1000;
            }
        }
        return whole;
    }

    // Lays `before`, lets `kill` end a run of the command and tells when the file is then neither
    // the old nor the new one, whole.
    static void expectWhole(const Case& c, int runs,
                            const std::function<void(GroupRun&, FolderWatch&, int)>& kill) {
        int torn = 0;
        for (int i = 0; i < runs; ++i) {
            sim::write(QStringLiteral("/etc/hosts"), c.before);
            {
                FolderWatch watch(QStringLiteral("/etc"));
                GroupRun run(c.command);
                ASSERT_TRUE(run.started());
                kill(run, watch, i);
                run.kill();
                run.finish();
            }
            const QByteArray now = hosts();
            if (now != c.before && now != c.after && ++torn <= 3)
                ADD_FAILURE() << "run " << i << " left " << now.size() << " bytes (old " << c.before.size()
                              << ", new " << c.after.size() << ")";
        }
        EXPECT_EQ(torn, 0);
        // The next whole run leaves the new file and nothing of the killed ones.
        sim::write(QStringLiteral("/etc/hosts"), c.before);
        const CommandResult r = run(c.command);
        EXPECT_EQ(r.exitCode, 0) << r.error.toStdString();
        EXPECT_EQ(hosts(), c.after);
        EXPECT_EQ(leftovers(QStringLiteral("/etc")), QStringList());
    }
};

} // namespace

// A hundred kills of each command at random moments of its run.
TEST_F(KilledHostsCommands, AtRandomMomentsLeaveTheOldOrTheNewFile) {
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(seed);
    QRandomGenerator random(seed);
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        // The moments are spread over a whole run up to its last change to the folder, the rename:
        // what follows only flushes caches.
        const WholeRun whole = measure(c);
        ASSERT_GT(whole.changes, 0);
        expectWhole(c, 100, [&](GroupRun&, FolderWatch&, int) {
            QThread::usleep(static_cast<unsigned long>(random.bounded(whole.lastChangeUs + 1000)));
        });
    }
}

// Thirty kills of each command right after a change it makes to the folder: the first one (where
// the write starts) and each later one in turn.
TEST_F(KilledHostsCommands, AsTheWriteGoesLeaveTheOldOrTheNewFile) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const int total = measure(c).changes;
        ASSERT_GT(total, 0);
        expectWhole(c, 30, [total](GroupRun& run, FolderWatch& watch, int i) {
            for (int seen = 0, wanted = 1 + i % total; seen < wanted && !run.ended();)
                seen += watch.changes(2);
        });
    }
}
