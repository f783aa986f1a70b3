#include "managers/ServicesManager.h"

#include "core/Background.h"
#include "core/FileOps.h"
#include "core/ToolText.h"
#include "platform/PropertyList.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <unistd.h>

namespace {

bool containsAny(const QString& text, const QStringList& keywords) {
    for (const QString& k : keywords)
        if (text.contains(k)) return true;
    return false;
}

const QStringList& securityKeywords() {
    static const QStringList list = {QStringLiteral("paloaltonetworks"),
                                     QStringLiteral("cortex"),
                                     QStringLiteral("crowdstrike"),
                                     QStringLiteral("falcon"),
                                     QStringLiteral("sentinelone"),
                                     QStringLiteral("carbonblack"),
                                     QStringLiteral("jamf"),
                                     QStringLiteral("microsoft.defender"),
                                     QStringLiteral("wdav"),
                                     QStringLiteral("sophos"),
                                     QStringLiteral("mcafee"),
                                     QStringLiteral("trendmicro"),
                                     QStringLiteral("eset"),
                                     QStringLiteral("kandji"),
                                     QStringLiteral("mosyle"),
                                     QStringLiteral("intune")};
    return list;
}

const QStringList& updaterKeywords() {
    static const QStringList list = {QStringLiteral("update"),   QStringLiteral("updater"),
                                     QStringLiteral("keystone"), QStringLiteral("autoupdate"),
                                     QStringLiteral("sparkle"),  QStringLiteral("wake")};
    return list;
}

const QStringList& developerKeywords() {
    static const QStringList list = {
        QStringLiteral("mysql"),    QStringLiteral("mariadb"),   QStringLiteral("postgres"),
        QStringLiteral("redis"),    QStringLiteral("nginx"),     QStringLiteral("php"),
        QStringLiteral("httpd"),    QStringLiteral("mongod"),    QStringLiteral("elastic"),
        QStringLiteral("rabbitmq"), QStringLiteral("memcached"), QStringLiteral("ollama"),
        QStringLiteral("mlx"),      QStringLiteral("jupyter"),   QStringLiteral("gateway"),
        QStringLiteral("honcho"),   QStringLiteral("minio"),     QStringLiteral("consul"),
        QStringLiteral("supabase")};
    return list;
}

const QStringList& vendorKeywords() {
    static const QStringList list = {
        QStringLiteral("docker"),    QStringLiteral("teamviewer"), QStringLiteral("vmware"),
        QStringLiteral("parallels"), QStringLiteral("adobe"),      QStringLiteral("dropbox"),
        QStringLiteral("google"),    QStringLiteral("microsoft"),  QStringLiteral("logitech"),
        QStringLiteral("citrix"),    QStringLiteral("zoom"),       QStringLiteral("slack")};
    return list;
}

int groupRank(ServiceKind kind) {
    switch (kind) {
    case ServiceKind::developer:
        return 0;
    case ServiceKind::updater:
        return 1;
    case ServiceKind::vendor:
        return 2;
    case ServiceKind::other:
        return 3;
    case ServiceKind::own:
        return 4;
    case ServiceKind::security:
        return 5;
    }
    return 3;
}

// The names in one folder, in code-unit order; a folder that cannot be listed has none.
QStringList folderNames(const QString& folder) {
    QStringList names = FileOps::entryNames(folder);
    std::sort(names.begin(), names.end());
    return names;
}

LaunchService withState(LaunchService job, const ServicesManager::DomainState& state) {
    if (auto it = state.running.constFind(job.label); it != state.running.constEnd()) job.pid = *it;
    if (auto it = state.lastStatus.constFind(job.label); it != state.lastStatus.constEnd())
        job.lastExit = *it;
    job.disabled = state.disabled.contains(job.label);
    return job;
}

const QLatin1String kApplePrefix("com.apple.");

} // namespace

// ---- groups ----

qint64 ServicesManager::ServiceGroup::runningCount() const {
    return std::count_if(items.begin(), items.end(),
                         [](const LaunchService& s) { return s.pid.has_value(); });
}

bool ServicesManager::ServiceGroup::canDisableAny() const {
    return kind != ServiceKind::security &&
           std::any_of(items.begin(), items.end(), [](const LaunchService& s) { return !s.disabled; });
}

ServicesManager::Paths ServicesManager::Paths::standard() {
    return Paths{QDir::homePath(), QStringLiteral("/Library/LaunchAgents"),
                 QStringLiteral("/Library/LaunchDaemons"), QStringLiteral("/System/Library/LaunchAgents"),
                 QStringLiteral("/System/Library/LaunchDaemons")};
}

// ---- targets and command lines ----

QString ServicesManager::domainTarget(ServiceDomain domain) {
    if (domain == ServiceDomain::system) return QStringLiteral("system");
    return QStringLiteral("gui/") + QString::number(::getuid());
}

QString ServicesManager::target(const LaunchService& job) {
    return domainTarget(job.domain) + QLatin1Char('/') + job.label;
}

QString ServicesManager::printCommand(const QString& domainTarget) {
    return QStringLiteral("/bin/launchctl print ") + domainTarget + QStringLiteral(" 2>/dev/null");
}

// ---- reading launchd ----

ServicesManager::DomainState ServicesManager::parseDomainState(const QString& output) {
    enum class Mode { none, services, overrides };
    DomainState state;
    state.read = true;
    Mode mode = Mode::none;
    for (QStringView raw : ToolText::lines(output)) {
        const QStringView line = ToolText::trimmed(raw);
        if (line.startsWith(u"disabled services = {")) {
            mode = Mode::overrides;
        } else if (line.startsWith(u"services = {")) {
            mode = Mode::services;
        } else if (line == u"}") {
            mode = Mode::none;
        } else if (mode == Mode::services) {
            const QList<QStringView> t = ToolText::fields(line, true);
            if (t.size() < 3) continue;
            const QString label = t.last().toString();
            state.known.insert(label);
            if (const auto pid = ToolText::integer32(t[0]); pid && *pid > 0)
                state.running.insert(label, *pid);
            if (const auto status = ToolText::integer64(t[1])) state.lastStatus.insert(label, *status);
        } else if (mode == Mode::overrides) {
            const qsizetype open = line.indexOf(u'"');
            if (open < 0) continue;
            const qsizetype close = line.indexOf(u'"', open + 1);
            if (close < 0) continue;
            const QString label = line.mid(open + 1, close - open - 1).toString();
            if (line.endsWith(u"=> disabled")) state.disabled.insert(label);
            state.known.insert(label);
        }
    }
    return state;
}

ServicesManager::DomainState ServicesManager::domainState(const QString& domainTarget, ToolReader& reader) {
    const std::optional<CommandResult> result = reader.read(printCommand(domainTarget));
    if (!result || result->exitCode != 0) return DomainState{};
    return parseDomainState(result->output);
}

std::pair<QString, QString> ServicesManager::plistJob(const std::optional<QVariant>& root,
                                                      const QString& fallbackLabel) {
    if (!root || root->typeId() != QMetaType::QVariantMap) return {fallbackLabel, QString()};
    const QVariantMap dict = root->toMap();
    const QVariant labelValue = dict.value(QStringLiteral("Label"));
    const QString label = labelValue.typeId() == QMetaType::QString ? labelValue.toString() : fallbackLabel;

    const QVariant programValue = dict.value(QStringLiteral("Program"));
    if (programValue.typeId() == QMetaType::QString && !programValue.toString().isEmpty())
        return {label, programValue.toString()};

    const QVariant arguments = dict.value(QStringLiteral("ProgramArguments"));
    if (arguments.typeId() != QMetaType::QVariantList) return {label, QString()};
    const QVariantList list = arguments.toList();
    QStringList texts;
    for (const QVariant& element : list) {
        if (element.typeId() != QMetaType::QString) return {label, QString()};
        texts.append(element.toString());
    }
    for (const QString& text : std::as_const(texts)) {
        if (text.startsWith(u'/') && !text.endsWith(QLatin1String("/sh")) &&
            !text.endsWith(QLatin1String("/bash")))
            return {label, text};
    }
    return {label, texts.isEmpty() ? QString() : texts.first()};
}

std::pair<QString, QString> ServicesManager::readPlist(const QString& path, const QString& fallbackLabel) {
    return plistJob(PropertyList::fromFile(path), fallbackLabel);
}

ServiceKind ServicesManager::classify(const QString& label, const QString& program) {
    const QString l = label.toLower();
    const QString p = program.toLower();
    if (containsAny(l, securityKeywords()) || containsAny(p, securityKeywords()))
        return ServiceKind::security;
    if (l.startsWith(QLatin1String("app.zenlar")) || l.startsWith(QLatin1String("com.corvanel")))
        return ServiceKind::own;
    if (containsAny(l, updaterKeywords())) return ServiceKind::updater;
    if (l.startsWith(QLatin1String("homebrew.mxcl.")) || containsAny(l, developerKeywords()) ||
        p.contains(QLatin1String("/opt/homebrew/")))
        return ServiceKind::developer;
    if (containsAny(l, vendorKeywords())) return ServiceKind::vendor;
    return ServiceKind::other;
}

QList<LaunchService> ServicesManager::reconcile(const QList<LaunchService>& found,
                                                const DomainState& userState, const DomainState& systemState,
                                                const Paths& paths) {
    QList<LaunchService> out;
    const auto inFolder = [](const QString& folder, const QString& label) {
        // A label holding "/" names no file of the folder itself.
        return !label.contains(u'/') &&
               QFileInfo::exists(folder + QLatin1Char('/') + label + QStringLiteral(".plist"));
    };
    for (ServiceDomain domain : {ServiceDomain::user, ServiceDomain::system}) {
        const DomainState& state = domain == ServiceDomain::user ? userState : systemState;
        QSet<QString> foundLabels;
        for (const LaunchService& job : found)
            if (job.domain == domain) foundLabels.insert(job.label);
        QStringList known(state.known.begin(), state.known.end());
        std::sort(known.begin(), known.end());
        for (const QString& label : std::as_const(known)) {
            if (foundLabels.contains(label) || label.startsWith(kApplePrefix) ||
                inFolder(paths.systemAgents, label) || inFolder(paths.systemDaemons, label) ||
                label.startsWith(QLatin1String("application.")) ||
                label.startsWith(QLatin1String("NetworkExtension.")) || label == QLatin1String("0"))
                continue;
            LaunchService job;
            job.label = label;
            job.domain = domain;
            job.origin = LaunchService::Origin::registered;
            job.kind = classify(label, QString());
            job.loaded = true;
            out.append(withState(job, state));
        }
    }
    return out;
}

ServicesManager::Discovery ServicesManager::discover(const Environment& environment) {
    const Paths& paths = environment.paths;
    ToolReader reader(environment.reads);
    const DomainState userState = domainState(domainTarget(ServiceDomain::user), reader);
    const DomainState systemState = domainState(domainTarget(ServiceDomain::system), reader);
    if (reader.failure()) return Discovery{{}, false, false, reader.failure()};

    const std::pair<QString, ServiceDomain> folders[] = {
        {paths.userAgents(), ServiceDomain::user},
        {paths.libraryAgents, ServiceDomain::user},
        {paths.libraryDaemons, ServiceDomain::system},
    };
    QSet<QString> seen;
    QList<LaunchService> list;
    for (const auto& [folder, domain] : folders) {
        const DomainState& state = domain == ServiceDomain::user ? userState : systemState;
        for (const QString& name : folderNames(folder)) {
            if (!name.endsWith(QLatin1String(".plist"))) continue;
            const QString path = folder + QLatin1Char('/') + name;
            const auto [label, program] = readPlist(path, name.chopped(6));
            if (label.startsWith(kApplePrefix)) continue;
            const QString key = rawValue(domain) + QLatin1Char('/') + label;
            if (seen.contains(key)) continue;
            seen.insert(key);
            LaunchService job;
            job.label = label;
            job.plistPath = path;
            job.domain = domain;
            job.origin = LaunchService::Origin::plist;
            job.kind = classify(label, program);
            job.program = program;
            job.loaded = state.known.contains(label);
            list.append(withState(job, state));
        }
    }
    list.append(reconcile(list, userState, systemState, paths));
    QList<LaunchService> withCosts = attachRuntime(list, reader);
    if (reader.failure()) return Discovery{{}, false, false, reader.failure()};
    return Discovery{std::move(withCosts), userState.read, systemState.read, std::nullopt};
}

// ---- processes and ports ----

ServicesManager::PortMap ServicesManager::parseListeningPorts(const QString& output) {
    PortMap ports;
    const QList<QStringView> rows = ToolText::lines(output);
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QList<QStringView> t = ToolText::fields(rows[i]);
        if (t.size() < 9) continue;
        const auto pid = ToolText::integer32(t[1]);
        if (!pid) continue;
        const qsizetype colon = t[8].lastIndexOf(u':');
        if (colon < 0) continue;
        const auto port = ToolText::integer64(t[8].mid(colon + 1));
        if (!port) continue;
        ports[*pid].insert(*port);
    }
    return ports;
}

ServicesManager::PortMap ServicesManager::listeningPorts(ToolReader& reader) {
    const std::optional<CommandResult> result =
        reader.read(QStringLiteral("/usr/sbin/lsof -nP -iTCP -sTCP:LISTEN 2>/dev/null"));
    if (!result || result->exitCode != 0) return {};
    return parseListeningPorts(result->output);
}

ServicesManager::ProcessTable ServicesManager::parseProcessTable(const QString& output) {
    ProcessTable table;
    for (QStringView row : ToolText::lines(output)) {
        const QList<QStringView> t = ToolText::fields(row);
        if (t.size() < 4) continue;
        const auto pid = ToolText::integer32(t[0]);
        const auto ppid = ToolText::integer32(t[1]);
        const auto cpu = ToolText::decimal(t[2]);
        const auto rss = ToolText::decimal(t[3]);
        if (!pid || !ppid || !cpu || !rss) continue;
        table.children[*ppid].append(*pid);
        table.cost.insert(*pid, {*cpu, *rss / 1024.0});
    }
    return table;
}

QList<LaunchService> ServicesManager::attachRuntime(QList<LaunchService> jobs, const ProcessTable& table,
                                                    const PortMap& ports) {
    for (LaunchService& job : jobs) {
        if (!job.pid) continue;
        QList<qint32> stack{*job.pid};
        QSet<qint32> visited{*job.pid};
        QSet<qint64> jobPorts;
        double cpu = 0, memory = 0;
        qint64 count = 0;
        while (!stack.isEmpty()) {
            const qint32 pid = stack.takeLast();
            ++count;
            if (auto it = table.cost.constFind(pid); it != table.cost.constEnd()) {
                cpu += it->first;
                memory += it->second;
            }
            if (auto it = ports.constFind(pid); it != ports.constEnd()) jobPorts.unite(*it);
            if (auto it = table.children.constFind(pid); it != table.children.constEnd()) {
                for (qint32 child : *it) {
                    if (visited.contains(child)) continue;
                    visited.insert(child);
                    stack.append(child);
                }
            }
        }
        job.cpu = cpu;
        job.memoryMB = memory;
        job.processCount = count;
        job.ports = QList<qint64>(jobPorts.begin(), jobPorts.end());
        std::sort(job.ports.begin(), job.ports.end());
    }
    return jobs;
}

QList<LaunchService> ServicesManager::attachRuntime(const QList<LaunchService>& jobs, ToolReader& reader) {
    if (std::none_of(jobs.begin(), jobs.end(), [](const LaunchService& s) { return s.pid.has_value(); }))
        return jobs;
    const std::optional<CommandResult> ps = reader.read(QStringLiteral("/bin/ps -Ao pid=,ppid=,%cpu=,rss="));
    if (!ps || ps->exitCode != 0) return jobs;
    const ProcessTable table = parseProcessTable(ps->output);
    return attachRuntime(jobs, table, listeningPorts(reader));
}

// ---- the manager ----

ServicesManager::Environment ServicesManager::system() {
    return {Paths::standard()};
}

ServicesManager::ServicesManager(Environment environment, QObject* parent)
    : QObject(parent), m_env(std::move(environment)) {}

void ServicesManager::assertMainThread() const {
    Q_ASSERT(QThread::currentThread() == thread());
}

bool ServicesManager::domainRead(ServiceDomain domain) const {
    return domain == ServiceDomain::user ? m_userRead : m_systemRead;
}

QFuture<void> ServicesManager::scan() {
    assertMainThread();
    ++m_scanRuns;
    emit changed();
    return Background::run(
        this, [env = m_env] { return discover(env); },
        [this](Discovery found) {
            if (found.failure) {
                // What was shown stays; the next scan tries again.
                m_lastMessage = found.failure->sentence(QStringLiteral("Couldn't read the services"));
                --m_scanRuns;
                emit changed();
                return;
            }
            m_services = std::move(found.services);
            m_userRead = found.userRead;
            m_systemRead = found.systemRead;
            recomputeDerived();
            --m_scanRuns;
            m_scanned = true;
            emit changed();
        });
}

void ServicesManager::recomputeDerived() {
    assertMainThread();
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);

    QList<ServiceGroup> groups;
    for (const LaunchService& job : std::as_const(m_services)) {
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const ServiceGroup& g) { return g.kind == job.kind; });
        if (it == groups.end()) {
            groups.append(ServiceGroup{job.kind, {}});
            it = groups.end() - 1;
        }
        it->items.append(job);
    }
    for (ServiceGroup& group : groups) {
        std::stable_sort(group.items.begin(), group.items.end(),
                         [&](const LaunchService& a, const LaunchService& b) {
                             if (a.pid.has_value() != b.pid.has_value()) return a.pid.has_value();
                             if (a.disabled != b.disabled) return !a.disabled;
                             return collator.compare(a.displayName(), b.displayName()) < 0;
                         });
    }
    std::stable_sort(groups.begin(), groups.end(), [](const ServiceGroup& a, const ServiceGroup& b) {
        return groupRank(a.kind) < groupRank(b.kind);
    });
    m_groups = std::move(groups);

    m_runningCount = std::count_if(m_services.begin(), m_services.end(),
                                   [](const LaunchService& s) { return s.pid.has_value(); });

    double memory = 0;
    for (const LaunchService& job : std::as_const(m_services))
        memory += job.memoryMB;
    m_totalMemoryMB = memory;

    QSet<QString> user, system;
    for (const LaunchService& job : std::as_const(m_services))
        (job.domain == ServiceDomain::user ? user : system).insert(job.label);
    QStringList both;
    for (const QString& label : std::as_const(user))
        if (system.contains(label)) both.append(label);
    std::sort(both.begin(), both.end());
    m_duplicatedLabels = both;
}
