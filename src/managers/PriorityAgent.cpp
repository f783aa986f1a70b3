/*
 * Builds the text of a launchd login agent that renices one target's processes, recognises such
 * agents by file name, and brings installed ones up to date. The plist text depends only on id,
 * pattern and nice value, with the script embedded in it. Renewal relies on that: it takes the
 * nice value out of an installed file, builds the text again and rewrites the file when the two
 * differ. A change to the script's wording therefore reaches installed agents only while the old
 * text still matches the renewal's expression.
 */
#include "managers/PriorityAgent.h"

#include "core/CommandRunner.h"
#include "core/FileOps.h"
#include "core/PlistText.h"
#include "core/XmlEscape.h"
#include "managers/PriorityCatalog.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Far above any agent's text; a larger file is not one of ours.
constexpr qint64 kAgentTextLimit = qint64{64} * 1024;

} // namespace

QString PriorityAgent::agentLabel(const QString& id) {
    // Labels are built from the first prefix only, so "mdns" becomes "app.zenlar.priority.mdns";
    // the other prefix serves recognition.
    return PriorityCatalog::agentPrefixes().first() + id;
}

QString PriorityAgent::agentScript(const QString& pattern, qint64 nice) {
    // The pattern sits unescaped between double quotes of a root command: the catalog's
    // patterns are plain words (a test pins their characters).
    const QString renice = QStringLiteral("renice ") + QString::number(nice) +
                           QStringLiteral(" -p $(pgrep -f \"") + pattern + QStringLiteral("\")");
    // The single quotes keep /bin/sh from expanding $(pgrep ...), so the look-up happens in the
    // inner zsh, after the sleep. With -n sudo fails instead of asking for a password, and the
    // closing true makes the job end with success either way.
    return QStringLiteral("sleep 15; /usr/bin/sudo -n /bin/zsh -f -c '") +
           CommandRunner::rootShellLine(renice) + QStringLiteral("' 2>/dev/null; true");
}

QString PriorityAgent::agentPlistText(const QString& id, const QString& pattern, qint64 nice) {
    const QStringList body = {
        QStringLiteral("<dict>"),
        QStringLiteral("    <key>Label</key>"),
        QStringLiteral("    <string>") + agentLabel(id) + QStringLiteral("</string>"),
        QStringLiteral("    <key>ProgramArguments</key>"),
        QStringLiteral("    <array>"),
        QStringLiteral("        <string>/bin/sh</string>"),
        QStringLiteral("        <string>-c</string>"),
        QStringLiteral("        <string>") + xmlEscape(agentScript(pattern, nice)) +
            QStringLiteral("</string>"),
        QStringLiteral("    </array>"),
        QStringLiteral("    <key>RunAtLoad</key>"),
        QStringLiteral("    <true/>"),
        QStringLiteral("    <key>KeepAlive</key>"),
        QStringLiteral("    <false/>"),
        QStringLiteral("</dict>"),
        QStringLiteral("</plist>"),
    };
    // No line end follows the last line. renewAgents compares whole texts, so even an added line
    // end here would count as a difference.
    return (plistHeaderLines() + body).join(QLatin1Char('\n'));
}

bool PriorityAgent::isManagedAgentName(const QString& name) {
    if (!name.endsWith(QLatin1String(".plist"))) return false;
    for (const QString& prefix : PriorityCatalog::agentPrefixes())
        if (name.startsWith(prefix)) return true;
    return false;
}

QStringList PriorityAgent::managedAgentNames(const QString& folder) {
    QStringList out;
    for (const QString& name : FileOps::entryNames(folder))
        if (isManagedAgentName(name)) out << name;
    return out;
}

QStringList PriorityAgent::renewAgents(const QString& folder) {
    // Accepts both forms of the command: "renice -5 -p " yields -5 and "renice -n 10 -p " yields
    // 10.
    static const QRegularExpression niceValue(QStringLiteral("renice (?:-n )?(-?[0-9]+) -p "));
    QStringList renewed;
    for (const PriorityTarget& target : PriorityCatalog::targets()) {
        const QString label = agentLabel(target.id);
        const QString path = folder + QLatin1Char('/') + label + QStringLiteral(".plist");
        const QFileInfo info(path);
        // isFile() follows links, so a link has to be ruled out separately.
        if (info.isSymLink() || !info.isFile()) continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        // One byte more than the limit is requested, which tells a file of exactly the limit from
        // a larger one.
        const QByteArray bytes = file.read(kAgentTextLimit + 1);
        file.close();
        if (bytes.size() > kAgentTextLimit) continue;
        const QString text = QString::fromUtf8(bytes);
        const QRegularExpressionMatch match = niceValue.match(text);
        bool number = false;
        const qint64 nice = match.captured(1).toLongLong(&number);
        // The second test also drops digits too large for 64 bits.
        if (!match.hasMatch() || !number) continue;
        const QString current = agentPlistText(target.id, target.pattern, nice);
        if (text == current) continue;
        if (FileOps::writeUtf8(path, current)) renewed << label;
    }
    return renewed;
}
