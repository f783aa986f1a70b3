// The screenshot probe: the application as `zenlar` starts it, photographed once boot's chain
// has ended and every shown window has painted what it published: no animation runs in any of
// them and two turns of the event loop in a row were quiet.
#include "app/InstanceLock.h"
#include "app/ZenlarApp.h"
#include "app/shell/MainWindow.h"
#include "platform/FontWarmup.h"
#include "platform/HeapWarmup.h"
#include "support/app/AppBoot.h"

#include <QApplication>
#include <QBuffer>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

void say(const char* line) {
    std::fprintf(stdout, "%s\n", line);
    std::fflush(stdout);
}

// Prints one line at the first paint of the window it watches. Then, as `then` says, quits as
// the menu window's Quit does, or closes the window as its close button does (the application
// staying, as with a tray) and prints a line each time the window is shown again.
class FirstPaint : public QObject {
public:
    enum class Then { stay, quit, close };
    explicit FirstPaint(Then then) : m_then(then) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            say("first paint of main");
            if (m_then == Then::quit) QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            if (m_then == Then::close) {
                auto* window = qobject_cast<QWidget*>(watched);
                QTimer::singleShot(0, window, [this, window] {
                    QApplication::setQuitOnLastWindowClosed(false);
                    window->close();
                    m_closed = true;
                    say("main closed");
                });
            }
        }
        if (event->type() == QEvent::Show && m_closed) say("main shown");
        return QObject::eventFilter(watched, event);
    }

private:
    Then m_then;
    bool m_painted = false;
    bool m_closed = false;
};

// More than a handful of colours: something painted.
bool painted(const QImage& image) {
    if (image.isNull()) return false;
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7) {
            colours.insert(image.pixel(x, y));
            if (colours.size() > 8) return true;
        }
    return false;
}

[[noreturn]] void fail(const char* why) {
    std::fprintf(stderr, "probe: %s\n", why);
    std::_Exit(1);
}

} // namespace

int main(int argc, char** argv) {
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (!InstanceLock::claimForThisStart()) return 0; // as main.cpp starts
    HeapWarmup::start();
    FontWarmup::start();
    QApplication application(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(ZENLAR_VERSION));
    FirstPaint firstPaint(mode == "--quit"    ? FirstPaint::Then::quit
                          : mode == "--close" ? FirstPaint::Then::close
                                              : FirstPaint::Then::stay);
    auto* app = new ZenlarApp;
    InstanceLock::answerRequests();
    if (mode == "--first-paint" || mode == "--quit" || mode == "--close") {
        // As main.cpp ends: at once, whatever still runs in the background.
        app->mainWindow().installEventFilter(&firstPaint);
        const int status = QApplication::exec();
        std::_Exit(status);
    }

    // The menu window takes its new state a turn after the main window and rolls its counts and
    // slides its switches into it: the picture waits for both windows, not for the chain alone.
    // Work that goes on in the background (the sampler, the measuring of sizes) is not waited for.
    const QFuture<void> chain = app->model().bootChain();
    if (!AppBoot::settle([&chain] { return chain.isFinished(); }, AppBoot::Wait::busy, 60000))
        fail("boot did not end and settle within a minute");
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) fail("no screen");
    const QImage shot = screen->grabWindow(0).toImage();
    if (!painted(shot)) fail("nothing painted");
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!shot.save(&buffer, "PNG")) fail("the PNG could not be encoded");
    for (qsizetype at = 0; at < png.size();) {
        const ssize_t n = ::write(STDOUT_FILENO, png.constData() + at, size_t(png.size() - at));
        if (n <= 0) fail("writing the PNG");
        at += n;
    }
    std::_Exit(0);
}
