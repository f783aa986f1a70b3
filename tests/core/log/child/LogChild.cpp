// A program that starts the log as the application does and then ends the way it is told:
//   segv                  raises SIGSEGV after a flushed line
//   overflow              recurses without end on the main thread after a flushed line
//   overflow-pool         the same in a Background::run task
//   overflow-queue        the same on a SerialQueue's thread
//   throw-std|throw-own|throw-int   throws an uncaught exception after 200 queued lines
//   quit [VERSION]        quits its event loop cleanly
#include "core/Background.h"
#include "core/Log.h"
#include "core/SerialQueue.h"

#include <QCoreApplication>
#include <QTimer>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <sys/resource.h>

namespace {

struct ProbeFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Read at every level, so the recursion can be neither cut short nor turned into a loop.
volatile unsigned long depthLimit = ~0UL;

unsigned long recurse(unsigned long depth) {
    volatile char frame[512];
    frame[depth % sizeof frame] = char(depth);
    if (depth == depthLimit) return 0;
    return recurse(depth + 1) + frame[(depth + 1) % sizeof frame];
}

[[noreturn]] void deepThrow(const char* mode) {
    if (std::strcmp(mode, "throw-std") == 0) throw std::runtime_error("disk on fire");
    if (std::strcmp(mode, "throw-own") == 0) throw ProbeFailure("probe said no");
    throw 42;
}

} // namespace

// The throw modes let an exception leave main on purpose: the crash handler is what is tested.
int main(int argc, char** argv) { // NOLINT(bugprone-exception-escape)
    // No core files in the build folder.
    struct rlimit none {
        0, 0
    };
    setrlimit(RLIMIT_CORE, &none);

    if (argc < 2) return 2;
    const char* mode = argv[1];
    if (std::strcmp(mode, "quit") == 0 && argc > 2)
        QCoreApplication::setApplicationVersion(QString::fromUtf8(argv[2]));
    QCoreApplication app(argc, argv);
    Log::installCrashHandlers();

    if (std::strcmp(mode, "segv") == 0 || std::strncmp(mode, "overflow", 8) == 0) {
        Log::info(QStringLiteral("before the crash"));
        Log::flush();
        if (mode[0] == 's') std::raise(SIGSEGV);
        // A small stack, whatever the caller's limit, so the overflow comes quickly.
        struct rlimit stack {};
        if (getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur > 1 << 20) {
            stack.rlim_cur = 1 << 20;
            setrlimit(RLIMIT_STACK, &stack);
        }
        if (std::strcmp(mode, "overflow-pool") == 0) {
            Background::pool()->setStackSize(1 << 20);
            Background::run(
                &app, [] { return recurse(0); }, [](unsigned long) {});
            return app.exec();
        }
        if (std::strcmp(mode, "overflow-queue") == 0) {
            static SerialQueue queue(QStringLiteral("app.zenlar.test"));
            queue.run([] { return recurse(0); }).waitForFinished();
            return 0;
        }
        return int(recurse(0));
    }
    if (std::strncmp(mode, "throw-", 6) == 0) {
        for (int i = 0; i < 200; ++i)
            Log::info(QStringLiteral("queued %1").arg(i));
        deepThrow(mode);
    }
    if (std::strcmp(mode, "quit") == 0) {
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
        return app.exec();
    }
    return 2;
}
