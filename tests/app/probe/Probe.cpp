// The screenshot probe: the application as `zenlar` starts it, photographed once boot's chain
// has ended and one more turn of the event loop has run.
#include "app/MainWindow.h"
#include "app/ZenlarApp.h"
#include "platform/FontWarmup.h"
#include "platform/HeapWarmup.h"

#include <QApplication>
#include <QBuffer>
#include <QEvent>
#include <QFutureWatcher>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Prints one line at the first paint of the window it watches (and with `quit`, then quits as
// the menu window's Quit does).
class FirstPaint : public QObject {
public:
    explicit FirstPaint(bool quit) : m_quit(quit) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            std::fprintf(stdout, "first paint of main\n");
            std::fflush(stdout);
            if (m_quit) QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_quit;
    bool m_done = false;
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
    HeapWarmup::start(); // as main.cpp starts
    FontWarmup::start();
    QApplication application(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(ZENLAR_VERSION));
    FirstPaint firstPaint(mode == "--quit");
    auto* app = new ZenlarApp;
    if (mode == "--first-paint" || mode == "--quit") {
        // As main.cpp ends: at once, whatever still runs in the background.
        app->mainWindow().installEventFilter(&firstPaint);
        const int status = QApplication::exec();
        std::_Exit(status);
    }

    QTimer::singleShot(60000, [] { fail("boot did not end within a minute"); });
    auto* watcher = new QFutureWatcher<void>;
    QObject::connect(watcher, &QFutureWatcher<void>::finished, [] {
        // One more turn, so that what boot published has been painted.
        QTimer::singleShot(0, [] {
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
        });
    });
    watcher->setFuture(app->model().bootChain());
    return QApplication::exec();
}
