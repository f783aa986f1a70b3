#pragma once

// Helpers shared by every test executable.

#include "support/QtPrinters.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

class SystemLogSink;
class SystemLogSinkFake;

// HOME points at a fresh, empty temporary folder while this object lives; the previous value
// comes back afterwards and the folder is removed. Paths under HOME are read at each use
// (Brand, Defaults), except the log file, which a test process fixes under its own HOME
// before any test runs.
class TemporaryHome {
public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    QString path() const { return m_dir.path(); }
    // A path below the home folder ("Library/Preferences" -> "<home>/Library/Preferences").
    QString file(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};

// Spins the event loop until `future` has finished or `timeoutMs` has passed; true when it
// finished. Work delivered to the main thread runs meanwhile.
template <typename T> bool await(const QFuture<T>& future, int timeoutMs = 30000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!future.isFinished()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!future.isFinished()) QThread::usleep(200);
    }
    QCoreApplication::processEvents();
    return true;
}

// Spins the event loop until `condition()` holds or `timeoutMs` has passed.
template <typename Condition> bool awaitCondition(Condition condition, int timeoutMs = 30000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::usleep(200);
    }
    return true;
}

// What reached the log from the moment this object was made: the file lines (timestamp
// included) and the system-log entries (a fake sink is installed while it lives).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Lines appended to the log file since construction, after waiting for queued lines.
    QStringList fileLines() const;
    // The same lines without their timestamp: "[INFO] message", "[CHANGE] event=...".
    QStringList fileMessages() const;
    // System-log entries: "INFO message" (category "app"), "CHANGE event=..." (category "audit").
    QStringList systemEntries() const;
    QStringList systemEntries(const QString& category) const;
    // The audit lines ("event=...") that reached the file.
    QStringList auditLines() const;
    // File messages at one level ("INFO", "ERROR", "CHANGE", "CRASH"), without the prefix.
    QStringList messages(const QString& level) const;

private:
    qint64 m_start = 0;
    std::unique_ptr<SystemLogSinkFake> m_sink;
    SystemLogSink* m_previous = nullptr;
};

// How many live processes (zombies not counted) have `word` as one of their arguments. A test
// gives its command a word of its own ("sleep 86400.<pid>") to find what it started, orphans too.
int processesWithArgument(const QByteArray& word);

// True inside the simulated Mac.
bool insideMacSim();

// Gives the test process a temporary HOME of its own (outside the simulated Mac), so that
// nothing a test runs writes into the real home folder, and a system log that keeps nothing.
// The test mains call it first.
void isolateTestProcess();

// The checkout and the build folder the tests were built from. Only one support file is
// compiled with them, so the tests' own objects do not depend on where the checkout lies and
// ccache shares them between checkouts.
QString sourceDir();
QString binaryDir();
