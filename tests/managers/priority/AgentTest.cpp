// The login agent's text and the count of agents in a folder.
#include "Printers.h"

#include "managers/PriorityAgent.h"
#include "platform/PropertyList.h"
#include "support/FailingRunner.h"
#include "support/SimFiles.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The whole plist with two gaps, the label and the script. The script must come in already escaped
// for XML, since nothing is escaped here. Both gaps are filled by one arg() call, so a "%1" inside
// the label or script would be left as it is.
QString agentText(const char* label, const char* script) {
    return QStringLiteral(R"~(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>Label</key>
    <string>%1</string>
    <key>ProgramArguments</key>
    <array>
        <string>/bin/sh</string>
        <string>-c</string>
        <string>%2</string>
    </array>
    <key>RunAtLoad</key>
    <true/>
    <key>KeepAlive</key>
    <false/>
</dict>
</plist>)~")
        .arg(QString::fromUtf8(label), QString::fromUtf8(script));
}

// The root shell reads none of the user's startup files and fixes its PATH first.
TEST(PriorityAgent, GoldenText) {
    // The escapes are written out by hand, so the expected text does not lean on the escaping
    // under test. In the script, `sudo -n` fails instead of waiting for a password nobody can type
    // at login, and the closing `true` makes the shell end with 0 even when no process matched.
    EXPECT_EQ(
        PriorityAgent::agentPlistText(QStringLiteral("docker"), QStringLiteral("com.docker"), -5),
        agentText(
            "app.zenlar.priority.docker",
            "sleep 15; /usr/bin/sudo -n /bin/zsh -f -c &apos;export PATH=/usr/bin:/bin:/usr/sbin:/sbin; "
            "renice -5 -p $(pgrep -f &quot;com.docker&quot;)&apos; 2&gt;/dev/null; true"));
    // Here id and pattern differ plainly: the id goes into the label, the pattern into the pgrep
    // call.
    EXPECT_EQ(
        PriorityAgent::agentPlistText(QStringLiteral("mdns"), QStringLiteral("mDNSResponder"), -5),
        agentText(
            "app.zenlar.priority.mdns",
            "sleep 15; /usr/bin/sudo -n /bin/zsh -f -c &apos;export PATH=/usr/bin:/bin:/usr/sbin:/sbin; "
            "renice -5 -p $(pgrep -f &quot;mDNSResponder&quot;)&apos; 2&gt;/dev/null; true"));
    // The bare script, before XML escaping: quotes and ">" stand as the shell will see them, and a
    // positive nice value is written without a sign.
    EXPECT_EQ(
        PriorityAgent::agentScript(QStringLiteral("mediaanalysisd"), 10),
        QStringLiteral(
            R"~(sleep 15; /usr/bin/sudo -n /bin/zsh -f -c 'export PATH=/usr/bin:/bin:/usr/sbin:/sbin; renice 10 -p $(pgrep -f "mediaanalysisd")' 2>/dev/null; true)~"));
}

// Agents that an earlier version wrote run a root shell that reads the user's startup files:
// a manager's start rewrites each of ours, keeping its nice value, and leaves what is not
// plainly one of them.
TEST(PriorityAgent, EarlierAgentsAreRewrittenAtStart) {
    // Six files go into the folder before the manager exists: two earlier agents to be rewritten
    // and four that must stay as they are, each for a different reason.
    TemporaryHome home;
    const QString dir = home.file(QStringLiteral("Library/LaunchAgents"));
    // The earlier form lacks the `-f` of zsh and the PATH export. The renice words are passed in
    // whole, because earlier agents come in two spellings, "renice -5" and "renice -n 7".
    const auto earlier = [](const char* id, const char* pattern, const char* renice) {
        return agentText((std::string("app.zenlar.priority.") + id).c_str(),
                         (std::string("sleep 15; /usr/bin/sudo -n /bin/zsh -c &apos;") + renice +
                          " -p $(pgrep -f &quot;" + pattern + "&quot;)&apos; 2&gt;/dev/null; true")
                             .c_str())
            .toUtf8();
    };
    // Already in today's form, with a nice value of 3 instead of the catalog's -5: a start must
    // not pull it back to the suggestion.
    const QByteArray current =
        PriorityAgent::agentPlistText(QStringLiteral("mdns"), QStringLiteral("mDNSResponder"), 3).toUtf8();
    // Has the file name of an agent but not its text, so it counts as the user's own and is kept.
    const QByteArray edited = "<plist>the user's own text</plist>";
    const QString elsewhere = home.file(QStringLiteral("elsewhere.plist"));
    sim::write(dir + QStringLiteral("/app.zenlar.priority.docker.plist"),
               earlier("docker", "com.docker", "renice -5"));
    // 7 is not the catalog's value for this target either, so the rewritten file can only have it
    // from the old text.
    sim::write(dir + QStringLiteral("/app.zenlar.priority.firefox.plist"),
               earlier("firefox", "Firefox.app", "renice -n 7"));
    sim::write(dir + QStringLiteral("/app.zenlar.priority.mdns.plist"), current);
    sim::write(dir + QStringLiteral("/app.zenlar.priority.chrome.plist"), edited);
    // The text itself would qualify for a rewrite; only the link that leads to it keeps it out.
    // Both the link and the file behind it are checked afterwards, since writing through the link
    // would change a file outside the folder.
    sim::write(elsewhere, earlier("ssh", "sshd", "renice 4"));
    ASSERT_TRUE(QFile::link(elsewhere, dir + QStringLiteral("/app.zenlar.priority.ssh.plist")));
    // An earlier text under the former prefix: it is counted as managed but not rewritten.
    sim::write(dir + QStringLiteral("/com.corvanel.priority.mediaanalysisd.plist"),
               earlier("mediaanalysisd", "mediaanalysisd", "renice 10"));
    // Taken before the manager starts, as the bytes to compare with later.
    const QByteArray former = sim::read(dir + QStringLiteral("/com.corvanel.priority.mediaanalysisd.plist"));

    LogCapture log;
    // The rewrite happens inside this constructor, so the files and the log capture have to be
    // ready before it.
    PriorityManager manager{withFailingRunners(PriorityManager::Environment{})};
    EXPECT_EQ(
        sim::read(dir + QStringLiteral("/app.zenlar.priority.docker.plist")),
        PriorityAgent::agentPlistText(QStringLiteral("docker"), QStringLiteral("com.docker"), -5).toUtf8());
    // The "-n 7" spelling comes back as the plain "renice 7" of today's script.
    EXPECT_EQ(
        sim::read(dir + QStringLiteral("/app.zenlar.priority.firefox.plist")),
        PriorityAgent::agentPlistText(QStringLiteral("firefox"), QStringLiteral("Firefox.app"), 7).toUtf8());
    EXPECT_EQ(sim::read(dir + QStringLiteral("/app.zenlar.priority.mdns.plist")), current);
    EXPECT_EQ(sim::read(dir + QStringLiteral("/app.zenlar.priority.chrome.plist")), edited);
    EXPECT_TRUE(QFileInfo(dir + QStringLiteral("/app.zenlar.priority.ssh.plist")).isSymLink());
    EXPECT_EQ(sim::read(elsewhere), earlier("ssh", "sshd", "renice 4"));
    EXPECT_EQ(sim::read(dir + QStringLiteral("/com.corvanel.priority.mediaanalysisd.plist")), former);
    // Only the two rewritten agents are logged. Firefox comes before docker as in the catalog, not
    // as the file names would sort.
    EXPECT_EQ(log.messages(QStringLiteral("INFO")),
              QStringList({QStringLiteral("priority agent renewed: app.zenlar.priority.firefox"),
                           QStringLiteral("priority agent renewed: app.zenlar.priority.docker")}));
    // The count goes by file name alone, so the edited text, the link and the former prefix are
    // all in it.
    EXPECT_EQ(manager.managedCount(), 6);
}

// Eighteen lines, no line feed after the last, and inside the strings nothing raw that XML
// would read as markup.
TEST(PriorityAgent, EscapedAndUnterminated) {
    // Runs over the whole catalog, so a new target is covered as soon as it is added.
    for (const PriorityTarget& target : PriorityCatalog::targets()) {
        const QString text = PriorityAgent::agentPlistText(target.id, target.pattern, target.suggestedNice);
        EXPECT_FALSE(text.endsWith(QLatin1Char('\n')));
        EXPECT_EQ(text.count(QLatin1Char('\n')), 17);
        // The lazy match stops at the first closing tag, so each string is looked at by itself.
        const QRegularExpression strings(QStringLiteral("<string>(.*?)</string>"));
        for (auto it = strings.globalMatch(text); it.hasNext();) {
            const QString inside = it.next().captured(1);
            for (const char c : {'<', '>', '"', '\''})
                EXPECT_FALSE(inside.contains(QLatin1Char(c))) << inside.toStdString();
            // Every "&" has to begin one of XML's five named entities. An agent's script has two
            // &apos;, two &quot; and one &gt;, so 5 on both sides; a bare "&" would raise only the
            // left count.
            EXPECT_EQ(inside.count(QLatin1Char('&')),
                      inside.count(QRegularExpression(QStringLiteral("&(amp|lt|gt|quot|apos);"))));
        }
    }
}

// What launchd would read: /bin/sh -c and the script, run once at load.
TEST(PriorityAgent, ReadsBackAsAPropertyList) {
    for (const PriorityTarget& target : PriorityCatalog::targets()) {
        // Going through the parser undoes the escaping, so the third argument below can be
        // compared with the plain script. This catches an escape that is well formed but stands
        // for the wrong character.
        const std::optional<QVariant> tree =
            PropertyList::fromData(PriorityAgent::agentPlistText(target.id, target.pattern, -5).toUtf8());
        ASSERT_TRUE(tree) << target.id.toStdString();
        const QVariantMap job = tree->toMap();
        EXPECT_EQ(job.value(QStringLiteral("Label")).toString(),
                  QStringLiteral("app.zenlar.priority.") + target.id);
        EXPECT_EQ(job.value(QStringLiteral("ProgramArguments")).toStringList(),
                  (QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                               PriorityAgent::agentScript(target.pattern, -5)}));
        EXPECT_EQ(job.value(QStringLiteral("RunAtLoad")), QVariant(true));
        EXPECT_EQ(job.value(QStringLiteral("KeepAlive")), QVariant(false));
        // No key beyond the four above: a further one would change how launchd treats the job and
        // has to be added here on purpose.
        EXPECT_EQ(job.size(), 4);
    }
}

TEST(PriorityAgent, RecountManaged) {
    TemporaryHome home;
    const QString dir = home.file(QStringLiteral("Library/LaunchAgents"));
    {
        // With no LaunchAgents folder the count is 0, not an error, and asking for the paths still
        // works. The inner scope ends this manager before the files are made.
        PriorityManager none;
        EXPECT_EQ(none.managedCount(), 0); // no folder at all
        EXPECT_EQ(none.launchAgentDir(), dir);
        EXPECT_EQ(none.plistPath(QStringLiteral("docker")),
                  dir + QStringLiteral("/app.zenlar.priority.docker.plist"));
    }
    // A folder whose name carries the prefix, and below it a file with a fully fitting name:
    // neither may count, as only files directly in the folder do. This call also creates
    // LaunchAgents itself.
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/app.zenlar.priority.sub/inner")));
    // Only the first two count, one for each prefix. The others fail on one point each: a ".bak"
    // ending, another zenlar agent, text before the prefix, and a place deeper down.
    for (const char* name :
         {"app.zenlar.priority.docker.plist", "com.corvanel.priority.mdns.plist",
          "app.zenlar.priority.ssh.plist.bak", "app.zenlar.adblock.plist", "x.app.zenlar.priority.ssh.plist",
          "app.zenlar.priority.sub/inner/app.zenlar.priority.a.plist"}) {
        // Opening for writing creates the file and leaves it empty, which is enough because the
        // count does not look at the text.
        QFile file(dir + QLatin1Char('/') + QString::fromUtf8(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name;
    }
    PriorityManager manager{withFailingRunners(PriorityManager::Environment{})};
    // The constructor has counted already; recountManaged() is needed only for later changes.
    EXPECT_EQ(manager.managedCount(), 2);
    EXPECT_EQ(PriorityAgent::managedAgentNames(dir).size(), 2);

    int changes = 0;
    // Connected after the construction, so the counter sees only what the recount sends.
    QObject::connect(&manager, &PriorityManager::changed, [&] { ++changes; });
    QFile::remove(dir + QStringLiteral("/app.zenlar.priority.docker.plist"));
    manager.recountManaged();
    EXPECT_EQ(manager.managedCount(), 1);
    EXPECT_EQ(changes, 1);

    // A file where the folder should be counts nothing.
    ASSERT_TRUE(QDir(dir).removeRecursively());
    // The folder had to be removed first: a file can take its path only once the path is free.
    QFile file(dir);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    manager.recountManaged();
    EXPECT_EQ(manager.managedCount(), 0);
}

} // namespace
