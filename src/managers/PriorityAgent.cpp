#include "managers/PriorityAgent.h"

#include "core/FileOps.h"
#include "core/PlistText.h"
#include "core/XmlEscape.h"
#include "managers/PriorityCatalog.h"

QString PriorityAgent::agentLabel(const QString& id) {
    return PriorityCatalog::agentPrefixes().first() + id;
}

QString PriorityAgent::agentScript(const QString& pattern, qint64 nice) {
    // The pattern sits unescaped between double quotes of a root command: the catalog's
    // patterns are plain words (a test pins their characters).
    return QStringLiteral("sleep 15; /usr/bin/sudo -n /bin/zsh -c 'renice ") + QString::number(nice) +
           QStringLiteral(" -p $(pgrep -f \"") + pattern + QStringLiteral("\")' 2>/dev/null; true");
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
