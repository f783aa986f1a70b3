#include "app/ZenlarApp.h"

#include "app/LegacyMigration.h"
#include "app/menu/MenuBarLabel.h"
#include "app/menu/MenuWindow.h"
#include "app/shell/MainWindow.h"
#include "core/Log.h"
#include "platform/AppActivatorLinux.h"
#include "platform/FontWarmup.h"
#include "platform/HeapWarmup.h"
#include "platform/Symbols.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QEvent>
#include <QPromise>
#include <QSystemTrayIcon>
#include <QTimer>

ZenlarApp::ZenlarApp() : ZenlarApp(Options()) {}

ZenlarApp::ZenlarApp(Options options) {
    // Listing the fonts, registering the symbol font and resolving the text's family are safe on
    // another thread; they run there while the migration and the model take the main thread.
    // Registering drops every font engine made before it, so it has to end before the windows'
    // first text, and the family is resolved after it.
    FontWarmup::then([] {
        Symbols::family();
        Theme::resolveFontFamily();
    });
    // The migration must see the former log before this run's log file is opened.
    LegacyMigration::runIfNeeded();
    Log::installCrashHandlers();
    static AppActivatorLinux activator;
    AppActivator::setCurrent(&activator);

    AppModel::Parts parts = options.parts ? std::move(*options.parts) : AppModel::Parts::system();
    // A child process started while the first frame is built slows it down noticeably, so boot
    // waits on this gate. The paint comes as a callback and boot takes a future: the promise is
    // the adapter between them, opened once by whichever of the paint and the time limit below
    // comes first.
    auto painted = std::make_shared<QPromise<void>>();
    painted->start();
    const auto openGate = [painted] {
        if (!painted->future().isFinished()) painted->finish();
    };
    parts.startAfter = painted->future();
    m_model = std::make_unique<AppModel>(std::move(parts));
    m_tray = options.tray.value_or(QSystemTrayIcon::isSystemTrayAvailable());
    FontWarmup::wait(); // the windows' first text needs the fonts
    m_main = std::make_unique<MainWindow>(*m_model, options.view);
    m_menu = std::make_unique<MenuWindow>(*m_model, !m_tray, options.menu);
    m_label = new MenuBarLabel(*m_menu, m_tray, this);

    // With a tray, closing "main" only hides it and the menu window's Quit ends the run; without
    // one the menu window stands as an ordinary window and the last closed window quits.
    QApplication::setQuitOnLastWindowClosed(!m_tray);
    // The panel built as "main" is shown, then its backing store, reuse the warmed heap.
    HeapWarmup::release();
    MenuBarLabel::openAtLaunch(*m_main);
    // The menu window opens right after "main" has painted once, so that its content does not
    // delay the first paint of the window the user waits for.
    // Boot's child processes wait for that paint, but not for ever: a window that is shown and
    // never exposed (on a space of its own, say) still boots.
    QTimer::singleShot(1000, this, openGate);
    afterFirstPaint(*m_main, [this, openGate] {
        HeapWarmup::end();
        openGate();
        if (!m_tray) m_menu->show();
    });
}

void ZenlarApp::afterFirstPaint(QWidget& window, std::function<void()> step) {
    // Painted, or hidden before it ever painted: either way the step runs once, queued.
    class Watch : public QObject {
    public:
        Watch(QObject* context, std::function<void()> step)
            : QObject(context), m_context(context), m_step(std::move(step)) {}
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint || event->type() == QEvent::Hide) {
                watched->removeEventFilter(this);
                QMetaObject::invokeMethod(m_context, std::move(m_step), Qt::QueuedConnection);
                deleteLater();
            }
            return false;
        }

    private:
        QObject* m_context;
        std::function<void()> m_step;
    };
    // Boot waits for this step: a window left hidden (opened at an earlier launch) never paints.
    if (!window.isVisible()) {
        QMetaObject::invokeMethod(this, std::move(step), Qt::QueuedConnection);
        return;
    }
    window.installEventFilter(new Watch(this, std::move(step)));
}

ZenlarApp::~ZenlarApp() = default;
