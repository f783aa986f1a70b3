#pragma once
// The launchd jobs that are not Apple's own, for the user's GUI domain and the system domain:
// what they are, what they cost, and stopping, disabling and enabling them. Lives on the main
// thread; every command and file read runs on Background::pool().

#include "core/CommandResult.h"
#include "core/CountedSet.h"
#include "core/Runner.h"
#include "core/ToolRead.h"
#include "managers/LaunchService.h"
#include "managers/ServicesReadings.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class ServicesManager : public QObject {
    Q_OBJECT

public:
    // What domainState and listeningPorts hand back, as ServicesReadings reads it.
    using DomainState = ServicesReadings::DomainState;
    using PortMap = ServicesReadings::PortMap;

    // One kind's share of the list; identified by its kind.
    struct ServiceGroup {
        ServiceKind kind = ServiceKind::other;
        QList<LaunchService> items;

        ServiceKind id() const { return kind; }
        qint64 runningCount() const;
        bool canDisableAny() const;
        bool operator==(const ServiceGroup&) const = default;
    };

    enum class Outcome { ok, failed, cancelled, blocked };

    // The folders discovery reads. standard() gives the Mac's; tests lay fixture trees.
    struct Paths {
        QString home;           // the user's LaunchAgents folder lies below it
        QString libraryAgents;  // /Library/LaunchAgents
        QString libraryDaemons; // /Library/LaunchDaemons
        QString systemAgents;   // /System/Library/LaunchAgents
        QString systemDaemons;  // /System/Library/LaunchDaemons

        static Paths standard();
        QString userAgents() const { return home + QStringLiteral("/Library/LaunchAgents"); }
    };

    // What the manager reaches outside itself: the folders, the bounds of every launchctl, ps
    // and lsof read of a scan, and the runners of the control commands (a user-domain job's as
    // the logged-in user, a system-domain job's as root). system() gives the Mac's folders and
    // the real runners.
    struct Environment {
        Paths paths;
        CommandRunner::ReadBounds reads = kToolReads;
        Runner shell;
        Runner admin;
        ToolRunner readTool; // the launchctl, ps and lsof reads
    };
    static Environment system();

    // What a discovery found, with whether each domain's state could be read; or the read of a
    // tool that failed, and then nothing else.
    struct Discovery {
        QList<LaunchService> services;
        bool userRead = false;
        bool systemRead = false;
        std::optional<ToolFailure> failure;
    };

    explicit ServicesManager(Environment environment = system(), QObject* parent = nullptr);

    // ---- published state (main thread) ----
    const QList<LaunchService>& services() const { return m_services; }
    bool scanning() const { return m_scanRuns > 0; }
    const QSet<QString>& busy() const { return m_busy.values(); }
    const std::optional<QString>& lastMessage() const { return m_lastMessage; }
    bool scanned() const { return m_scanned; }
    const QList<ServiceGroup>& groups() const { return m_groups; }
    qint64 runningCount() const { return m_runningCount; }
    double totalMemoryMB() const { return m_totalMemoryMB; }
    const QStringList& duplicatedLabels() const { return m_duplicatedLabels; }

    // ---- operations (main thread); each future finishes after its last publish ----
    // A scan whose read of a tool fails publishes nothing but the sentence saying so.
    QFuture<void> scan();
    QFuture<Outcome> stop(const LaunchService& job);
    QFuture<Outcome> setEnabled(const LaunchService& job, bool enabled, bool rescan);
    QFuture<void> disableAll(ServiceKind kind);

    // ---- reading the system; blocking, for background threads ----
    static Discovery discover(const Environment& environment = system());
    static DomainState domainState(const QString& domainTarget, ToolReader& reader);
    // (label, program) of a job's property list.
    static std::pair<QString, QString> readPlist(const QString& path, const QString& fallbackLabel);
    static ServiceKind classify(const QString& label, const QString& program);
    // The registered-only jobs: labels launchd knows that no property list gave.
    static QList<LaunchService> reconcile(const QList<LaunchService>& found, const DomainState& userState,
                                          const DomainState& systemState,
                                          const Paths& paths = Paths::standard());
    static PortMap listeningPorts(ToolReader& reader);
    static QList<LaunchService> attachRuntime(const QList<LaunchService>& jobs, ToolReader& reader);

    // "gui/<uid>/<label>" or "system/<label>"; "gui/<uid>" or "system".
    static QString target(const LaunchService& job);
    static QString domainTarget(ServiceDomain domain);

signals:
    void changed();

private:
    friend struct ServicesManagerTestAccess;

    void recomputeDerived();
    bool guardControllable(const LaunchService& job);
    // A dismissed prompt: "Cancelled.", its audit event, the job no longer busy.
    QFuture<Outcome> noteCancelled(const QString& event, const QMap<QString, QString>& fields,
                                   const QString& id);
    QFuture<CommandResult> run(const QString& line, bool admin);
    void assertMainThread() const;
    bool domainRead(ServiceDomain domain) const;

    Environment m_env;
    QList<LaunchService> m_services;
    int m_scanRuns = 0;         // scans in flight
    CountedSet<QString> m_busy; // overlapping operations on one job keep its mark
    std::optional<QString> m_lastMessage;
    bool m_scanned = false;
    QList<ServiceGroup> m_groups;
    qint64 m_runningCount = 0;
    double m_totalMemoryMB = 0;
    QStringList m_duplicatedLabels;
    // Whether the last scan could read each domain's state.
    bool m_userRead = false;
    bool m_systemRead = false;
};
