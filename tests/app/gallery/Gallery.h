#pragma once
// The application gallery: the real application model on the seeded simulated Mac, its window
// at 1200 x 800, photographed in the light and the dark appearance. The pictures land in
// <build>/tests/app/gallery (ctest -R test_app_gallery, or -L gallery).
//
// Adding shots: put a file of your own in tests/app/gallery/shots/ (the folder is globbed,
// nobody edits a shared list) holding one or more
//
//     GALLERY_SHOTS(benchmark_history) {
//         gallery.model().setPanel(Panel::benchmark());
//         gallery.shoot(QStringLiteral("benchmark-history"));
//     }
//
// Each group starts from the same state: the dashboard, no search, no sheet, no status line.
// A group that makes up a state the seeded Mac lacks (a held fake, a written field) puts back
// what it changed before it returns, so the groups after it see the seeded Mac. Groups run
// in the order of their names. A shot's name is unique across the gallery.

#include "app/AppModel.h"
#include "app/shell/MainWindow.h"
#include "support/app/AppBoot.h"

#include <QString>
#include <QStringList>
#include <functional>

class Gallery {
public:
    Gallery(AppModel& model, MainWindow& window, QString outputDir);

    AppModel& model() { return m_model; }
    MainWindow& window() { return m_window; }

    // What a shot waits for besides its condition and the end of every animation.
    using Wait = AppBoot::Wait;

    // AppBoot::settle: the condition, no animation, and (Wait::idle) the pool idle.
    bool settle(const std::function<bool()>& condition = {}, Wait wait = Wait::idle, int timeoutMs = 20000) {
        return AppBoot::settle(condition, wait, timeoutMs);
    }

    // Settles, then photographs the window as it stands, with the sheets it shows, once in
    // each appearance: <name>-light.png and <name>-dark.png.
    void shoot(const QString& name, Wait wait = Wait::idle);
    // The same for another top-level window of the application (the menu window), shown.
    void shoot(const QString& name, QWidget& window, Wait wait = Wait::idle);

    // Back to the state every group starts from.
    void resetState();

    // The files shot so far, and whether every one was written.
    const QStringList& files() const { return m_files; }
    bool ok() const { return m_ok; }

private:
    void fail(const QString& why);

    AppModel& m_model;
    MainWindow& m_window;
    QString m_outputDir;
    QStringList m_files;
    bool m_ok = true;
};

using GalleryShots = void (*)(Gallery& gallery);

struct GalleryRegistration {
    GalleryRegistration(const char* name, GalleryShots shots);
};

struct GalleryGroup {
    QString name;
    GalleryShots shots;
};
// Every registered group, sorted by name.
QList<GalleryGroup> galleryGroups();

#define GALLERY_SHOTS(group)                                                                                 \
    static void gallery_shots_##group(Gallery& gallery);                                                     \
    static const GalleryRegistration gallery_registration_##group(#group, &gallery_shots_##group);           \
    static void gallery_shots_##group([[maybe_unused]] Gallery& gallery)
