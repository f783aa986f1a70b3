/*
 * Turns the service manager's state into what the services panel shows: which cards appear, the
 * header and row pills, each row's texts and trailing control, and the wording of the disable
 * confirmation. ServicesSnapshot::of collects the manager's state into one value, and the
 * functions work on that value, a single job, a group or a Pending without keeping state of their
 * own. Pending carries the question being asked, about one service or a whole group. The title,
 * message and button each test the single service first, so they agree even if both are set.
 */
#include "panels/tools/services/ServicesLogic.h"

#include "core/NumberFormat.h"

ServicesSnapshot ServicesSnapshot::of(const ServicesManager& m) {
    // Filled by position, so the order here has to follow the snapshot's field order.
    return {m.services(),     m.groups(),        m.scanning(),         m.scanned(),    m.busy(),
            m.runningCount(), m.totalMemoryMB(), m.duplicatedLabels(), m.lastMessage()};
}

namespace ServicesLogic {

Cards cards(const ServicesSnapshot& s) {
    // The scanning card belongs to the first scan: once one has published, a rescan leaves the
    // existing content up. The empty card needs a published scan, so an empty list before that is
    // not reported as "no services".
    return {s.scanning && !s.scanned, s.scanned && s.services.isEmpty(), !s.duplicatedLabels.isEmpty(),
            s.lastMessage.has_value()};
}

QList<Badge> headerPills(const ServicesSnapshot& s) {
    // Until a scan has published, nothing is counted; the Rescan button says it is scanning.
    if (!s.scanned) return {};
    QList<Badge> pills{
        {QString::number(s.runningCount) + QStringLiteral(" running"), true, QStringLiteral("bolt.fill")},
        {QString::number(s.services.size()) + QStringLiteral(" total")}};
    // Under 1 MB the pill is left out, since a total such as 0.4 would print as "0 MB held".
    if (s.totalMemoryMB >= 1.0)
        pills.append({formatFixed(s.totalMemoryMB, 0) + QStringLiteral(" MB held"), false,
                      QStringLiteral("memorychip")});
    return pills;
}

QString rescanLabel(bool scanning) {
    return scanning ? QStringLiteral("Scanning…") : QStringLiteral("Rescan");
}

QString duplicateText(const QStringList& labels) {
    return labels.join(QStringLiteral(", ")) +
           QStringLiteral(" exist as both a user agent and a system daemon. Disabling only one leaves the "
                          "other running — turn off both to actually stop the service.");
}

QString countPill(const ServicesManager::ServiceGroup& group) {
    const qint64 running = group.runningCount();
    QString items = QString::number(group.items.size());
    // With nothing running the pill is the plain item count: five idle items read "5", and with
    // two of them running "2/5 running".
    if (running < 1) return items;
    return QString::number(running) + QLatin1Char('/') + items + QStringLiteral(" running");
}

bool showsDisableAll(const ServicesManager::ServiceGroup& group) {
    return group.canDisableAny();
}

QString disableAllHint(ServiceKind kind) {
    return QStringLiteral("Disables every service in ") + title(kind);
}

QList<Badge> rowPills(const LaunchService& job) {
    QList<Badge> pills;
    // Security jobs in the system domain do not get this pill. The order of the appends is the
    // order shown: domain, origin, then one pill per port, such as ":8080".
    if (job.domain == ServiceDomain::system && job.kind != ServiceKind::security)
        pills.append({QStringLiteral("System")});
    if (job.origin == LaunchService::Origin::registered)
        pills.append({QStringLiteral("App-registered"), false, QStringLiteral("app.badge")});
    for (qint64 port : job.ports)
        pills.append({QLatin1Char(':') + QString::number(port)});
    return pills;
}

QString subtitle(const LaunchService& job) {
    QString text = job.statusText();
    // The process count needs a live pid and more than one process; a single process adds nothing
    // to the status.
    if (job.pid && job.processCount > 1)
        text += QStringLiteral(" · ") + QString::number(job.processCount) + QStringLiteral(" processes");
    return text;
}

std::optional<Cost> cost(const LaunchService& job) {
    // Without a pid there is no running process to measure, so the row gets no cost rather than
    // zeros. At 20 % CPU and 150 MB the text is "20.0% · 150 MB" and the flag is set, as the
    // threshold includes 20.
    if (!job.pid) return std::nullopt;
    return Cost{formatFixed(job.cpu, 1) + QStringLiteral("% · ") + formatFixed(job.memoryMB, 0) +
                    QStringLiteral(" MB"),
                job.cpu >= 20};
}

qreal rowOpacity(const LaunchService& job) {
    return job.disabled ? 0.55 : 1.0;
}

QString accessibilityLabel(const LaunchService& job) {
    // Reuses the subtitle, so what is read aloud stays the same as what is drawn.
    return job.displayName() + QStringLiteral(", ") + subtitle(job);
}

QString protectedTooltip() {
    return QStringLiteral("Security and management agents are read-only here — they're required by your "
                          "organisation or by macOS.");
}

Trailing trailing(const LaunchService& job, const QSet<QString>& busy) {
    // The order of these tests decides the result. Busy comes first, so a job being changed offers
    // no second action. Security comes before disabled, so a disabled security job gets the
    // protected pill and not an Enable control. Disabled comes before the pid test, so a disabled
    // job that still runs offers Enable.
    if (busy.contains(job.id())) return Trailing::spinner;
    if (job.kind == ServiceKind::security) return Trailing::protectedPill;
    if (job.disabled) return Trailing::enable;
    return job.pid ? Trailing::stopAndDisable : Trailing::disableOnly;
}

QString confirmTitle(const Pending& p) {
    if (p.confirming) return QStringLiteral("Disable ") + p.confirming->displayName() + QLatin1Char('?');
    if (p.confirmingGroup)
        return QStringLiteral("Disable all ") + title(*p.confirmingGroup).toLower() + QLatin1Char('?');
    return {};
}

QString confirmMessage(const Pending& p, const QList<LaunchService>& services) {
    if (p.confirming) {
        const LaunchService& job = *p.confirming;
        QString text = QStringLiteral(
            "It will stop now and won't start at login. You can re-enable it here at any time.");
        // Named so the user can tell what will be cut off: ports 80 and 443 add "Anything using
        // port 80, 443 will stop working."
        if (!job.ports.isEmpty()) {
            QStringList ports;
            for (qint64 port : job.ports)
                ports.append(QString::number(port));
            text += QStringLiteral(" Anything using port ") + ports.join(QStringLiteral(", ")) +
                    QStringLiteral(" will stop working.");
        }
        if (job.domain == ServiceDomain::system)
            text += QStringLiteral(" This is a system daemon, so it needs your admin password.");
        return text;
    }
    if (p.confirmingGroup) {
        // Counted from the list passed in, leaving out services already disabled, but including
        // enabled ones that are not running now. Three of the kind with one disabled gives "2
        // services"; exactly one gives "1 service", and zero takes the plural.
        qint64 n = 0;
        for (const LaunchService& job : services)
            if (job.kind == *p.confirmingGroup && !job.disabled) ++n;
        return QString::number(n) + QStringLiteral(" service") + (n == 1 ? QString() : QStringLiteral("s")) +
               QStringLiteral(" will stop now and won't start at login. Each stays listed here so you can "
                              "turn it back on.");
    }
    return {};
}

QString confirmButton(const Pending& p) {
    if (p.confirming) return QStringLiteral("Disable");
    if (p.confirmingGroup) return QStringLiteral("Disable all");
    // With nothing pending, the title, message and button texts are all empty.
    return {};
}

bool confirmBinding(const Pending& p) {
    return p.confirming || p.confirmingGroup;
}

void setConfirmBinding(Pending& p, bool presented) {
    // Setting it to true does nothing, because a flag cannot say which service or group is meant;
    // the question opens by filling Pending. Closing clears both fields, since either one left set
    // would keep confirmBinding true.
    if (presented) return;
    p.confirming.reset();
    p.confirmingGroup.reset();
}

} // namespace ServicesLogic
