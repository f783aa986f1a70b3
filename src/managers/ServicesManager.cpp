/*
 * Finds the launchd jobs of the user and system domains and publishes them grouped by kind, with a
 * running count, a memory total and the labels present in both domains. scan passes a copy of the
 * environment to discover, which reads the state of both domains, then the property lists of three
 * folders, adds jobs that launchd knows without such a file, and finally attaches process costs
 * and ports. discover touches no member; its result reaches them only in scan's completion step.
 * There recomputeDerived must follow the replacement of m_services, because the groups and totals
 * are computed from it.
 */
#include "managers/ServicesManager.h"

#include "core/Background.h"
#include "core/FileOps.h"
#include "managers/ServicesCatalog.h"
#include "managers/ServicesCommands.h"
#include "managers/ServicesReadings.h"
#include "platform/PropertyList.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <unistd.h>

namespace {

// Case-sensitive substring search; classify lowercases the text first, since the keywords are
// lower case.
bool containsAny(const QString& text, const QStringList& keywords) {
    for (const QString& k : keywords)
        if (text.contains(k)) return true;
    return false;
}

// Display order of the groups, lowest first; recomputeDerived sorts by it. The return after the
// switch places a value outside the listed kinds beside the other group.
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

// Fills in what launchd reports for the job's label. A label missing from running or lastStatus
// leaves that field as it was, so a job that is not running keeps no pid. The state must come from
// the job's own domain, as the same label can exist in both.
LaunchService withState(LaunchService job, const ServicesManager::DomainState& state) {
    if (auto it = state.running.constFind(job.label); it != state.running.constEnd()) job.pid = *it;
    if (auto it = state.lastStatus.constFind(job.label); it != state.lastStatus.constEnd())
        job.lastExit = *it;
    job.disabled = state.disabled.contains(job.label);
    return job;
}

// Jobs with this prefix are left out twice, among the files in discover and among launchd's labels
// in reconcile; dropping just one check would let them back in.
const QLatin1String kApplePrefix("com.apple.");

} // namespace

// ---- groups ----

qint64 ServicesManager::ServiceGroup::runningCount() const {
    return std::count_if(items.begin(), items.end(),
                         [](const LaunchService& s) { return s.pid.has_value(); });
}

// False for a security group whatever its jobs' state, and also for a group that is empty or
// already disabled throughout.
bool ServicesManager::ServiceGroup::canDisableAny() const {
    return kind != ServiceKind::security &&
           std::any_of(items.begin(), items.end(), [](const LaunchService& s) { return !s.disabled; });
}

// discover lists the user folder and the two /Library folders. The /System folders are consulted
// only by reconcile, to recognise jobs that belong to the system.
ServicesManager::Paths ServicesManager::Paths::standard() {
    return Paths{QDir::homePath(), QStringLiteral("/Library/LaunchAgents"),
                 QStringLiteral("/Library/LaunchDaemons"), QStringLiteral("/System/Library/LaunchAgents"),
                 QStringLiteral("/System/Library/LaunchDaemons")};
}

// ---- targets ----

QString ServicesManager::domainTarget(ServiceDomain domain) {
    // The user domain is addressed by uid, for example "gui/501"; target appends the label, giving
    // "gui/501/com.example.job".
    if (domain == ServiceDomain::system) return QStringLiteral("system");
    return QStringLiteral("gui/") + QString::number(::getuid());
}

QString ServicesManager::target(const LaunchService& job) {
    return domainTarget(job.domain) + QLatin1Char('/') + job.label;
}

// ---- reading launchd ----

ServicesManager::DomainState ServicesManager::domainState(const QString& domainTarget, ToolReader& reader) {
    const std::optional<CommandResult> result = reader.read(ServicesCommands::printCommand(domainTarget));
    // Both a failed read and a non-zero exit give a default state, but only the former shows up in
    // reader.failure(), which discover checks to tell them apart.
    if (!result || result->exitCode != 0) return DomainState{};
    return ServicesReadings::parseDomainState(result->output);
}

std::pair<QString, QString> ServicesManager::readPlist(const QString& path, const QString& fallbackLabel) {
    return ServicesReadings::plistJob(PropertyList::fromFile(path), fallbackLabel);
}

// The first matching rule decides, so the order is part of the result. Security comes first so
// that no later rule can give such a job a kind that may be disabled. Updater precedes developer:
// "homebrew.mxcl.example-updater" is an updater despite its prefix. Only the security and
// developer rules look at the program.
ServiceKind ServicesManager::classify(const QString& label, const QString& program) {
    const QString l = label.toLower();
    const QString p = program.toLower();
    if (containsAny(l, ServicesCatalog::securityKeywords()) ||
        containsAny(p, ServicesCatalog::securityKeywords()))
        return ServiceKind::security;
    if (l.startsWith(QLatin1String("app.zenlar")) || l.startsWith(QLatin1String("com.corvanel")))
        return ServiceKind::own;
    if (containsAny(l, ServicesCatalog::updaterKeywords())) return ServiceKind::updater;
    if (l.startsWith(QLatin1String("homebrew.mxcl.")) ||
        containsAny(l, ServicesCatalog::developerKeywords()) || p.contains(QLatin1String("/opt/homebrew/")))
        return ServiceKind::developer;
    if (containsAny(l, ServicesCatalog::vendorKeywords())) return ServiceKind::vendor;
    return ServiceKind::other;
}

// Makes entries for labels that launchd knows but no scanned file supplied. It returns only these
// additions, and discover appends them to its list. Labels found in one domain do not hide the
// same label in the other.
QList<LaunchService> ServicesManager::reconcile(const QList<LaunchService>& found,
                                                const DomainState& userState, const DomainState& systemState,
                                                const Paths& paths) {
    QList<LaunchService> out;
    // Looks for a file named after the label and does not open it: "com.example.job" is matched by
    // "com.example.job.plist" only.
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
        // A set has no fixed order; sorting keeps the additions in the same sequence from one scan
        // to the next.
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
            // No program is known without a property list, so only the label can decide the kind.
            job.kind = classify(label, QString());
            job.loaded = true;
            out.append(withState(job, state));
        }
    }
    return out;
}

ServicesManager::Discovery ServicesManager::discover(const Environment& environment) {
    const Paths& paths = environment.paths;
    ToolReader reader(environment.readTool, environment.reads);
    const DomainState userState = domainState(domainTarget(ServiceDomain::user), reader);
    const DomainState systemState = domainState(domainTarget(ServiceDomain::system), reader);
    // An unread domain would make its jobs look unloaded and idle, so a failed read ends the
    // discovery with no services instead of a partial list.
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
            // The file name without its six-character ".plist" ending is handed over as the
            // fallback label.
            const auto [label, program] = readPlist(path, name.chopped(6));
            if (label.startsWith(kApplePrefix)) continue;
            // The domain is part of the key, so a label may appear once per domain. Within one
            // domain the first file wins: the user's own folder is listed before
            // /Library/LaunchAgents and takes precedence over it.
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
    // The reads of ps and lsof happen after the first check, so the reader is asked again; a
    // failure there also discards the jobs already found.
    if (reader.failure()) return Discovery{{}, false, false, reader.failure()};
    return Discovery{std::move(withCosts), userState.read, systemState.read, std::nullopt};
}

// ---- processes and ports ----

ServicesManager::PortMap ServicesManager::listeningPorts(ToolReader& reader) {
    const std::optional<CommandResult> result = reader.read(ServicesCommands::listeningPortsCommand());
    if (!result || result->exitCode != 0) return {};
    return ServicesReadings::parseListeningPorts(result->output);
}

QList<LaunchService> ServicesManager::attachRuntime(const QList<LaunchService>& jobs, ToolReader& reader) {
    // Costs and ports belong to processes, so with no pid in the list neither ps nor lsof is
    // started.
    if (std::none_of(jobs.begin(), jobs.end(), [](const LaunchService& s) { return s.pid.has_value(); }))
        return jobs;
    const std::optional<CommandResult> ps = reader.read(ServicesCommands::processTableCommand());
    // A non-zero exit of ps still returns the jobs, just without costs; the port read is then
    // skipped as well.
    if (!ps || ps->exitCode != 0) return jobs;
    const ServicesReadings::ProcessTable table = ServicesReadings::parseProcessTable(ps->output);
    return ServicesReadings::attachRuntime(jobs, table, listeningPorts(reader));
}

// ---- the manager ----

ServicesManager::Environment ServicesManager::system() {
    Environment env;
    env.paths = Paths::standard();
    env.shell = CommandRunner::shellRunner(kChangeTimeLimit);
    env.admin = &CommandRunner::admin;
    env.readTool = &CommandRunner::readTool;
    return env;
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
    // A counter rather than a flag, because scans may overlap: with two under way, the first to
    // finish leaves 1. Both ways out of the completion step must decrement it, and do so before
    // changed() so that listeners see the new count.
    ++m_scanRuns;
    emit changed();
    // The work captures a copy of the environment and not this, which keeps it independent of the
    // manager's members while it runs.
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
            // Needs the new m_services in place, and has to run before changed() so that listeners
            // never see new services beside old groups.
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
        // Groups are created on the first job of their kind, so a published group is never empty.
        // Appending may move the list's storage, hence the iterator is taken anew.
        if (it == groups.end()) {
            groups.append(ServiceGroup{job.kind, {}});
            it = groups.end() - 1;
        }
        it->items.append(job);
    }
    for (ServiceGroup& group : groups) {
        std::stable_sort(group.items.begin(), group.items.end(),
                         [&](const LaunchService& a, const LaunchService& b) {
                             // Running jobs come first, then enabled before disabled, then by name
                             // without regard to case. A running but disabled job therefore stands
                             // above an enabled idle one; jobs equal in all three keep their scan
                             // order.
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

    // One set per domain, then their intersection: a label with both a user and a system job is
    // listed once. The local name system hides the static function of that name for the rest of
    // this body.
    QSet<QString> user, system;
    for (const LaunchService& job : std::as_const(m_services))
        (job.domain == ServiceDomain::user ? user : system).insert(job.label);
    QStringList both;
    for (const QString& label : std::as_const(user))
        if (system.contains(label)) both.append(label);
    // The labels come out of a hash set in no fixed order, so they are sorted before being
    // published.
    std::sort(both.begin(), both.end());
    m_duplicatedLabels = both;
}
