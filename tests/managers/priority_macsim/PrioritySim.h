#pragma once
// The process-priority manager against the simulated Mac: a canned process table per test, the
// fakes' calls and the audit lines.

#include "managers/priority/Printers.h"

#include "core/CommandRunner.h"
#include "core/Log.h"
#include "core/ShellQuote.h"
#include "managers/PriorityCatalog.h"
#include "support/MacSim.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

class PrioritySim : public MacSimTest {
protected:
    void SetUp() override {
        MacSimTest::SetUp();
        if (HasFatalFailure()) return;
        // launchd alone; each test adds what it needs.
        MacSim::setProcesses({row(1, QStringLiteral("/sbin/launchd"), 0, QStringLiteral("root"))});
        forgetLoadedAgents();
    }

    // The fake launchd keeps jobs across tests: drop the priority agents an earlier test loaded.
    static void forgetLoadedAgents() {
        QFile loaded(MacSim::stateDir() + QStringLiteral("/tools/launchctl/gui/loaded"));
        if (!loaded.open(QIODevice::ReadOnly)) return;
        QByteArray kept;
        for (const QByteArray& line : loaded.readAll().split('\n'))
            if (!line.isEmpty() && !line.contains(".priority.")) kept += line + '\n';
        loaded.close();
        writeFile(loaded.fileName(), kept);
    }

    // The name the process table gives the sandbox user ("tester" when the sandbox runs as root).
    static QString me() {
        const passwd* entry = ::getpwuid(::geteuid());
        const QString name = entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
        return name.isEmpty() || name == QLatin1String("root") ? QStringLiteral("tester") : name;
    }

    static SimProcess row(qint64 pid, const QString& comm, int nice, const QString& user = me(),
                          const QString& args = QString(), const QString& cpu = QStringLiteral("0.0")) {
        SimProcess p;
        p.pid = pid;
        p.user = user;
        p.nice = nice;
        p.cpuPercent = cpu;
        p.comm = comm;
        p.args = args.isEmpty() ? comm : args;
        return p;
    }

    // The nice value the table holds for a pid; none when the process is gone.
    static std::optional<qint64> niceOf(qint64 pid) {
        for (const SimProcess& p : MacSim::processes())
            if (p.pid == pid) return p.nice;
        return std::nullopt;
    }

    static size_t callCount(const QString& tool) { return MacSim::calls(tool).size(); }

    static QString audit(const char* event, std::initializer_list<std::pair<const char*, QString>> fields,
                         std::optional<Log::Outcome> outcome) {
        QMap<QString, QString> map;
        for (const auto& [key, value] : fields)
            map.insert(QString::fromLatin1(key), value);
        return Log::auditLine(QString::fromLatin1(event), map, outcome);
    }

    // The audit lines of one event name.
    static QStringList auditsOf(const LogCapture& log, const char* event) {
        QStringList out;
        const QString prefix = QStringLiteral("event=") + QLatin1String(event) + QLatin1Char(' ');
        for (const QString& line : log.auditLines())
            if (line.startsWith(prefix)) out << line;
        return out;
    }

    static const PriorityTarget& target(const char* id) {
        for (const PriorityTarget& t : PriorityCatalog::targets())
            if (t.id == QLatin1String(id)) return t;
        static const PriorityTarget none;
        ADD_FAILURE() << "no target " << id;
        return none;
    }

    static void writeFile(const QString& path, const QByteArray& bytes = QByteArray()) {
        QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(bytes);
    }
};

// HOME points at a fresh folder whose name holds a blank and a single quote while this lives.
class QuotedHome {
public:
    QuotedHome()
        : m_dir(QDir::tempPath() + QStringLiteral("/o'neil home XXXXXX")), m_previous(qgetenv("HOME")) {
        qputenv("HOME", QFile::encodeName(m_dir.path()));
    }
    ~QuotedHome() { qputenv("HOME", m_previous); }
    QuotedHome(const QuotedHome&) = delete;
    QuotedHome& operator=(const QuotedHome&) = delete;

    QString path() const { return m_dir.path(); }
    QString agents() const { return m_dir.path() + QStringLiteral("/Library/LaunchAgents"); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};
