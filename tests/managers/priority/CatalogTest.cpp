// The target catalog, the two records and the command lines the manager runs.
#include "Printers.h"

#include "managers/PriorityCommands.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Position is part of what is checked. Process lists are sorted by it and the revert script
// follows it, so moving a target changes both. The boosted targets suggest -5; the one that is not
// boosted suggests 10, which lowers its priority.
TEST(PriorityCatalog, SixTargetsInOrderWithTheirTexts) {
    const QList<PriorityTarget> expected = {
        {"mdns", "mDNSResponder", "Faster DNS resolution and Bonjour discovery.",
         "dot.radiowaves.left.and.right", "mDNSResponder", -5, true},
        {"firefox", "Firefox", "Snappier page loads under CPU load.", "flame", "Firefox.app", -5, true},
        {"chrome", "Google Chrome", "Snappier page loads under CPU load.", "globe", "Google Chrome", -5,
         true},
        {"docker", "Docker", "Lower-latency container networking.", "shippingbox", "com.docker", -5, true},
        {"ssh", "SSH sessions", "Low-latency remote terminals.", "terminal", "sshd", -5, true},
        {"mediaanalysisd", "Media Analysis", "Yields CPU to foreground apps by lowering its priority.",
         "film", "mediaanalysisd", 10, false},
    };
    // The current prefix comes first and the former one second, the order in which the revert
    // script removes their agents.
    EXPECT_EQ(PriorityCatalog::targets(), expected);
    EXPECT_EQ(PriorityCatalog::agentPrefixes(),
              (QStringList{"app.zenlar.priority.", "com.corvanel.priority."}));
}

// The agent script puts a pattern unescaped between double quotes inside a root command: only
// plain words may stand there.
TEST(PriorityCatalog, PatternsArePlainWords) {
    // Blanks and dots are allowed, as "Google Chrome" and "com.docker" need them. A double quote,
    // "$", backquote or backslash is not: between double quotes the shell would end the string
    // there or expand it, and the rest would run as root.
    const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9 ._-]+$"));
    for (const PriorityTarget& target : PriorityCatalog::targets())
        EXPECT_TRUE(plain.match(target.pattern).hasMatch()) << target.pattern.toStdString();
}

// Each edit changes one field: the edited copy compares and hashes apart from the original.
template <typename T, size_t N>
void expectEveryFieldCounts(const T& value, const std::function<void(T&)> (&edits)[N]) {
    // An equal copy must hash alike under the same seed. The array is taken by reference so that
    // its length N is deduced and no edit can be left out of the loop.
    EXPECT_EQ(qHash(value, 7), qHash(T(value), 7));
    for (const auto& edit : edits) {
        // A fresh copy for every edit, so no change can hide behind the one before it.
        T other = value;
        edit(other);
        EXPECT_NE(other, value);
        // Hashes of different values may collide in general. The fixed seed makes this check
        // repeatable for the values used here.
        EXPECT_NE(qHash(other, 7), qHash(value, 7));
    }
}

// Equality and hash take in every field: changing any one of them tells the records apart.
TEST(PriorityCatalog, RecordsCompareAndHashOverEveryField) {
    const PriorityTarget target = PriorityCatalog::targets().first();
    // One edit for each of the seven fields. A new field needs its own edit here, or nothing shows
    // that equality and hash take it in.
    const std::function<void(PriorityTarget&)> targetEdits[] = {
        [](PriorityTarget& t) { t.id += 'x'; },        [](PriorityTarget& t) { t.label += 'x'; },
        [](PriorityTarget& t) { t.blurb += 'x'; },     [](PriorityTarget& t) { t.icon += 'x'; },
        [](PriorityTarget& t) { t.pattern += 'x'; },   [](PriorityTarget& t) { ++t.suggestedNice; },
        [](PriorityTarget& t) { t.boost = !t.boost; },
    };
    expectEveryFieldCounts(target, targetEdits);

    // The target id is set from the start, since resetting an empty one would change nothing.
    const PriorityProcess process{188, "mDNSResponder", "/usr/sbin/mDNSResponder", -5, QString("mdns"), 0.5};
    const std::function<void(PriorityProcess&)> processEdits[] = {
        [](PriorityProcess& p) { ++p.id; },
        [](PriorityProcess& p) { p.name += 'x'; },
        [](PriorityProcess& p) { p.command += 'x'; },
        [](PriorityProcess& p) { ++p.nice; },
        [](PriorityProcess& p) { p.targetID.reset(); },
        [](PriorityProcess& p) { p.targetID = QString(); }, // an empty id is not no id
        [](PriorityProcess& p) { p.cpu += 0.25; },
    };
    expectEveryFieldCounts(process, processEdits);
}

TEST(PriorityCommands, LinesByteForByte) {
    // The home folder has a single quote in it, the one character that single quotes cannot hold.
    const QString home =
        QStringLiteral("/Users/o'neil/Library/LaunchAgents/app.zenlar.priority.docker.plist");
    // How such a path is quoted: close the string, add an escaped quote, open it again, so o'neil
    // becomes 'o'\''neil'.
    const QString q =
        QStringLiteral("'/Users/o'\\''neil/Library/LaunchAgents/app.zenlar.priority.docker.plist'");
    // Pids keep their order and repeats, as in "188 12 188". The "=" after each ps column drops
    // its heading, so the readers get rows only. The load line unloads first and joins with ";",
    // so an agent that was not loaded does not stop the load.
    const std::pair<QString, QString> rows[] = {
        {PriorityCommands::pgrepLine(QStringLiteral("Google Chrome")),
         QStringLiteral("/usr/bin/pgrep -f 'Google Chrome'")},
        {PriorityCommands::pgrepLine(QStringLiteral("it's")), QStringLiteral("/usr/bin/pgrep -f 'it'\\''s'")},
        {PriorityCommands::psTargetsLine({412, 12, 300}),
         QStringLiteral("/bin/ps -o pid=,nice=,comm= -p 412 12 300")},
        {PriorityCommands::psLiveLine(), QStringLiteral("/bin/ps -Ao pid=,nice=,%cpu=,comm= -r")},
        {PriorityCommands::psNiceLine(188), QStringLiteral("/bin/ps -o nice= -p 188")},
        {PriorityCommands::reniceLine(-5, {188, 12, 188}), QStringLiteral("renice -5 -p 188 12 188")},
        {PriorityCommands::reniceLine(0, {7}), QStringLiteral("renice 0 -p 7")},
        {PriorityCommands::loadLine(home),
         QStringLiteral("launchctl unload ") + q + QStringLiteral(" 2>/dev/null; launchctl load ") + q},
        {PriorityCommands::unloadLine(home),
         QStringLiteral("launchctl unload ") + q + QStringLiteral(" 2>/dev/null")},
        {PriorityCommands::bootoutLine(home), QStringLiteral("launchctl bootout gui/$(id -u) ") + q +
                                                  QStringLiteral(" 2>/dev/null; launchctl unload ") + q +
                                                  QStringLiteral(" 2>/dev/null")},
    };
    for (const auto& [line, expected] : rows)
        EXPECT_EQ(line, expected);
}

// Lines 2 to 7 come from the catalog's patterns and lines 9 and 10 from the prefixes.
TEST(PriorityCommands, RevertLinesFollowTheCatalog) {
    const QStringList lines = PriorityCommands::revertScriptLines();
    // One heading, six targets, one heading and two prefixes. It has to be an ASSERT because the
    // loops below index into the list.
    ASSERT_EQ(lines.size(), 10);
    // Index 0 is the heading, so target i stands at 1 + i.
    for (qsizetype i = 0; i < PriorityCatalog::targets().size(); ++i)
        EXPECT_TRUE(lines[1 + i].contains(QLatin1String("pgrep -f '") +
                                          PriorityCatalog::targets()[i].pattern + QLatin1String("'")))
            << lines[1 + i].toStdString();
    // Index 7 is the second heading, so the prefixes start at index 8. The quote before the prefix
    // closes the quoted folder, leaving the "*" free for the shell to expand.
    for (qsizetype i = 0; i < PriorityCatalog::agentPrefixes().size(); ++i)
        EXPECT_TRUE(lines[8 + i].contains(QLatin1String("/\"") + PriorityCatalog::agentPrefixes()[i] +
                                          QLatin1String("*.plist")))
            << lines[8 + i].toStdString();
}

} // namespace
