#pragma once
// The records many tests make by hand: a tweak, a launchd job, a listed process. Each starts
// from the record's own defaults; a test chains only the fields it is about.

#include "managers/LaunchService.h"
#include "managers/PriorityReadings.h"
#include "tweaks/Tweak.h"

#include <QStringList>

#include <optional>

namespace build {

// A catalogued tweak titled by its key.
class TweakOf {
public:
    explicit TweakOf(const QString& key) {
        m_tweak.key = key;
        m_tweak.title = key;
    }
    TweakOf& title(const QString& title) { return set(&Tweak::title, title); }
    TweakOf& summary(const QString& summary) { return set(&Tweak::summary, summary); }
    TweakOf& category(TweakCategory category) { return set(&Tweak::category, category); }
    TweakOf& privilege(Privilege privilege) { return set(&Tweak::privilege, privilege); }
    TweakOf& risk(Risk risk) { return set(&Tweak::risk, risk); }
    TweakOf& sip(bool required = true) { return set(&Tweak::sipRequired, required); }
    TweakOf& tags(QSet<TweakTag> tags) { return set(&Tweak::tags, std::move(tags)); }
    TweakOf& recommended(bool recommended = true) { return set(&Tweak::recommended, recommended); }
    TweakOf& beta(bool beta = true) { return set(&Tweak::isBeta, beta); }
    TweakOf& needs(Hardware hardware) { return set(&Tweak::needs, std::optional<Hardware>(hardware)); }
    // Apply, revert and status as "<verb> <key>"; applied when the status output holds `applied`.
    TweakOf& commands(const QString& applied) {
        m_tweak.applyCommand = QStringLiteral("apply ") + m_tweak.key;
        m_tweak.revertCommand = QStringLiteral("revert ") + m_tweak.key;
        m_tweak.statusCommand = QStringLiteral("status ") + m_tweak.key;
        m_tweak.appliedWhenOutputContains = applied;
        return *this;
    }
    operator Tweak() const { return m_tweak; }

private:
    template <typename T, typename V> TweakOf& set(T Tweak::*field, V&& value) {
        m_tweak.*field = std::forward<V>(value);
        return *this;
    }
    Tweak m_tweak;
};

// A launchd job known by its label alone until a field is given.
class ServiceOf {
public:
    explicit ServiceOf(const QString& label) { m_service.label = label; }
    ServiceOf& kind(ServiceKind kind) { return set(&LaunchService::kind, kind); }
    ServiceOf& domain(ServiceDomain domain) { return set(&LaunchService::domain, domain); }
    ServiceOf& pid(std::optional<qint32> pid) { return set(&LaunchService::pid, pid); }
    ServiceOf& processes(qint64 count) { return set(&LaunchService::processCount, count); }
    ServiceOf& disabled(bool disabled = true) { return set(&LaunchService::disabled, disabled); }
    ServiceOf& loaded(bool loaded = true) { return set(&LaunchService::loaded, loaded); }
    ServiceOf& cpu(double cpu) { return set(&LaunchService::cpu, cpu); }
    ServiceOf& memory(double megabytes) { return set(&LaunchService::memoryMB, megabytes); }
    operator LaunchService() const { return m_service; }

private:
    template <typename T, typename V> ServiceOf& set(T LaunchService::*field, V&& value) {
        m_service.*field = std::forward<V>(value);
        return *this;
    }
    LaunchService m_service;
};

// A process as the manager lists it out of ps: named by the last component of its command.
inline PriorityProcess process(qint32 pid, const QString& command, qint64 nice,
                               std::optional<QString> target = std::nullopt, double cpu = 0) {
    return PriorityProcess{pid, PriorityReadings::processName(command), command, nice, std::move(target),
                           cpu};
}

// A process whose command is its name word for word, as the panels show them.
inline PriorityProcess namedProcess(qint32 pid, const QString& name, qint64 nice, double cpu = 0,
                                    std::optional<QString> target = std::nullopt) {
    return PriorityProcess{pid, name, name, nice, std::move(target), cpu};
}

// The keys of the tweaks in their order, to compare a list of tweaks by.
inline QStringList keysOf(const QList<Tweak>& tweaks) {
    QStringList keys;
    for (const Tweak& t : tweaks)
        keys << t.key;
    return keys;
}

} // namespace build
