#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

// The application's record of what it did: ~/Library/Logs/zenlar/zenlar.log, mirrored into the
// system log (subsystem "app.zenlar", categories "app" and "audit"). Callers never wait for the
// disk: lines are formatted on the caller's thread and appended in order on one serial queue.
class Log {
public:
    enum class Outcome { ok, failed, cancelled, skipped };

    Log() = delete;

    static void info(const QString& message);
    static void error(const QString& message);

    // One audit record: "event=<name>", the fields in name order with cleaned values, then
    // "result=<outcome>" when there is one.
    static void audit(const QString& event, const QMap<QString, QString>& fields = {},
                      std::optional<Outcome> result = std::nullopt);

    // Opens the file, writes the launch line and installs the handlers for uncaught exceptions,
    // the six fatal signals and the application's quit. Call once, early at start-up.
    static void installCrashHandlers();

    // ---- pure pieces, public so they can be checked ----
    static QString outcomeWord(Outcome outcome);
    static QString cleanAuditValue(const QString& value);
    static QString auditLine(const QString& event, const QMap<QString, QString>& fields,
                             std::optional<Outcome> result);
    // "——— zenlar launched (v<version>) pid <pid> ———", "?" for an empty version.
    static QString launchLine(const QString& version, qint64 pid);
    // Local time as "YYYY-MM-DD hh:mm:ss.mmm".
    static QString timestamp();
    // "\n*** zenlar: fatal signal — aborting (see crash report) ***\n", 62 bytes.
    static const QByteArray& crashLine();

    // The log file; fixed at the first use in a process (HOME is read then).
    static QString filePath();

    // Blocks until every line handed over so far has been written to the file.
    static void flush();

private:
    // Every log line goes through here; the crash handlers use the level "CRASH".
    static void emitLine(const QString& level, const QString& message);
};
