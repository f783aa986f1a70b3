#include "support/TypedRun.h"

#include <QProcess>
#include <csignal>
#include <unistd.h>

namespace sim {

TypedRun runTyped(const QStringList& argv, const QByteArray& input, int timeLimitMs) {
    QProcess process;
    // A terminal the test process may have (ctest started from one) must not be asked.
    process.setChildProcessModifier([] { ::setsid(); });
    process.start(argv.first(), argv.mid(1));
    TypedRun run;
    if (!process.waitForStarted()) return run;
    process.write(input);
    process.closeWriteChannel();
    run.finished = process.waitForFinished(timeLimitMs);
    if (!run.finished) {
        // The session's leader heads its process group: the commands it started go too.
        ::kill(-static_cast<pid_t>(process.processId()), SIGKILL);
        process.waitForFinished();
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromUtf8(process.readAllStandardOutput());
    run.error = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace sim
