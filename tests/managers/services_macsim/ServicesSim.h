#pragma once
// The simulated Mac's launchd state and folders for the services tests: jobs are laid as
// property lists and as the fake launchctl's state lines, and put back as they were after
// each test.

#include "managers/ServicesManager.h"
#include "support/MacSim.h"
#include "support/SimFiles.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

namespace sim {

inline QString launchdFile(ServiceDomain domain, const char* name) {
    return MacSim::stateDir() + QStringLiteral("/tools/launchctl/") +
           (domain == ServiceDomain::system ? QStringLiteral("system/") : QStringLiteral("gui/")) +
           QLatin1String(name);
}

// A job's XML property list with its label and program arguments.
inline QString plist(const QString& folder, const QString& fileName, const QString& label,
                     const QStringList& arguments = {QStringLiteral("/usr/local/bin/tool")}) {
    QString args;
    for (const QString& a : arguments)
        args += QStringLiteral("\t\t<string>") + a.toHtmlEscaped() + QStringLiteral("</string>\n");
    QString path = folder + QLatin1Char('/') + fileName;
    write(path,
          (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                          "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                          "<plist version=\"1.0\">\n<dict>\n\t<key>Label</key>\n\t<string>") +
           label.toHtmlEscaped() + QStringLiteral("</string>\n\t<key>ProgramArguments</key>\n\t<array>\n") +
           args + QStringLiteral("\t</array>\n</dict>\n</plist>\n"))
              .toUtf8());
    return path;
}

// launchd knows the job: loaded, with a pid (0: not running) and a last status ("-": none).
inline void load(ServiceDomain domain, const QString& label, qint64 pid = 0,
                 const QString& status = QStringLiteral("0"), const QString& path = {}) {
    append(launchdFile(domain, "loaded"), label + QLatin1Char('\t') +
                                              (pid > 0 ? QString::number(pid) : QStringLiteral("-")) +
                                              QLatin1Char('\t') + status + QLatin1Char('\t') + path);
}

inline void override(ServiceDomain domain, const QString& label, bool disabled) {
    append(launchdFile(domain, "overrides"),
           label + QLatin1Char('\t') + (disabled ? QStringLiteral("disabled") : QStringLiteral("enabled")));
}

// A process of the tester's under `comm`, child of `ppid`; its pid.
inline qint64 process(const QString& comm, qint64 ppid, const QString& cpu, qint64 rssKiB,
                      const QString& user = {}) {
    SimProcess row;
    row.ppid = ppid;
    row.user = user.isEmpty() ? QStringLiteral("tester") : user;
    row.cpuPercent = cpu;
    row.rssKiB = rssKiB;
    row.comm = comm;
    row.args = comm;
    return MacSim::addProcess(row);
}

// A listening TCP socket of a process (lsof's table).
inline void listen(qint64 pid, int fd, const QString& family, const QString& address, int port) {
    append(
        MacSim::stateDir() + QStringLiteral("/tools/lsof/sockets"),
        QStringList{QString::number(pid), QString::number(fd), family, address, QString::number(port)}.join(
            QLatin1Char('\t')));
}

inline const LaunchService* find(const QList<LaunchService>& list, const QString& id) {
    for (const LaunchService& s : list)
        if (s.id() == id) return &s;
    return nullptr;
}

} // namespace sim

// Keeps launchd's state and the launchd folders as they were before each test.
class ServicesSim : public MacSimTest {
protected:
    void SetUp() override {
        MacSimTest::SetUp();
        for (const char* state : {"/tools/processes", "/tools/lsof/sockets"})
            m_saved.insert(MacSim::stateDir() + QLatin1String(state),
                           sim::read(MacSim::stateDir() + QLatin1String(state)));
        for (ServiceDomain d : {ServiceDomain::user, ServiceDomain::system})
            for (const char* name : {"loaded", "overrides"})
                m_saved.insert(sim::launchdFile(d, name), sim::read(sim::launchdFile(d, name)));
        for (const QString& folder : folders())
            m_names.insert(folder, QDir(folder).entryList(QDir::Files | QDir::Hidden));
    }
    void TearDown() override {
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it)
            sim::write(it.key(), it.value());
        for (const QString& folder : folders()) {
            const QStringList before = m_names.value(folder);
            for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
                if (!before.contains(name)) QFile::remove(folder + QLatin1Char('/') + name);
        }
        QFile::remove(QDir::homePath() + QStringLiteral("/pwned"));
    }

    static QStringList folders() {
        const ServicesManager::Paths p = ServicesManager::Paths::standard();
        return {p.userAgents(), p.libraryAgents, p.libraryDaemons, p.systemAgents, p.systemDaemons};
    }
    static QString uid() { return ServicesManager::domainTarget(ServiceDomain::user).mid(4); }

private:
    QHash<QString, QByteArray> m_saved;
    QHash<QString, QStringList> m_names;
};
