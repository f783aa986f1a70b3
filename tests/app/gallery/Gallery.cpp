// Runs inside the simulated Mac after the seed: boots the real model, opens "main" at
// 1200 x 800 and runs every registered group of shots; the PNG files and a list of them
// (gallery.txt) go to the folder given as the only argument.
#include "Gallery.h"

#include "platform/Appearance.h"
#include "support/MacSim.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <algorithm>
#include <cstdio>

namespace {

QList<GalleryGroup>& registry() {
    static QList<GalleryGroup> groups;
    return groups;
}

void say(const QString& line) {
    std::fprintf(stderr, "gallery: %s\n", qPrintable(line));
}

} // namespace

GalleryRegistration::GalleryRegistration(const char* name, GalleryShots shots) {
    registry().append({QString::fromUtf8(name), shots});
}

QList<GalleryGroup> galleryGroups() {
    QList<GalleryGroup> groups = registry();
    std::sort(groups.begin(), groups.end(),
              [](const GalleryGroup& a, const GalleryGroup& b) { return a.name < b.name; });
    return groups;
}

Gallery::Gallery(AppModel& model, MainWindow& window, QString outputDir)
    : m_model(model), m_window(window), m_outputDir(std::move(outputDir)) {}

void Gallery::resetState() {
    m_model.setSearchActive(false);
    m_model.setSearchQuery(QString());
    m_model.setSearchSelection(0);
    m_model.setShowOnboarding(false);
    m_model.engine().setScanSummary(std::nullopt);
    m_model.engine().setLastMessage(std::nullopt);
    // Through another panel, so the dashboard is built afresh (not scrolled by the group before).
    m_model.setPanel(Panel::favorites());
    m_model.setPanel(Panel::dashboard());
    settle();
}

void Gallery::fail(const QString& why) {
    say(why);
    m_ok = false;
}

void Gallery::shoot(const QString& name, Wait wait) {
    shoot(name, m_window, wait);
}

void Gallery::shoot(const QString& name, QWidget& window, Wait wait) {
    const struct {
        Appearance::Mode mode;
        const char* suffix;
    } appearances[] = {{Appearance::Mode::light, "light"}, {Appearance::Mode::dark, "dark"}};
    for (const auto& appearance : appearances) {
        const QString file =
            name + QLatin1Char('-') + QLatin1String(appearance.suffix) + QStringLiteral(".png");
        if (m_files.contains(file)) {
            fail(QStringLiteral("two shots are named %1").arg(name));
            return;
        }
        m_files << file;
        Appearance::setOverride(appearance.mode);
        qApp->setPalette(Theme::palette(appearance.mode));
        if (!settle({}, wait))
            say(QStringLiteral("%1: still busy after the wait, shot as it stands").arg(file));

        // A Retina Mac's pixels. The sheets are windows of their own: each is painted where it
        // stands over its window.
        const qreal dpr = 2;
        QImage image(window.size() * dpr, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        window.render(&image);
        QPainter painter(&image);
        const QPoint origin = window.mapToGlobal(QPoint());
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top == &window || !top->isVisible() || !top->parentWidget() ||
                top->parentWidget()->window() != &window)
                continue;
            top->render(&painter, top->mapToGlobal(QPoint()) - origin);
        }
        painter.end();
        if (!image.save(m_outputDir + QLatin1Char('/') + file))
            fail(QStringLiteral("%1 was not written").arg(file));
    }
}

int main(int argc, char** argv) {
    if (!MacSim::inside()) {
        say(QStringLiteral("runs only inside the simulated Mac (tests/macsim/macsim)"));
        return 2;
    }
    if (argc != 2) {
        say(QStringLiteral("usage: zenlar_app_gallery OUTPUT_DIR"));
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(ZENLAR_VERSION));
    const QString outputDir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(outputDir)) {
        say(QStringLiteral("cannot make %1").arg(outputDir));
        return 1;
    }

    // As the application starts, without the menu-bar window: only "main" is photographed.
    AppBoot app;
    Gallery gallery(app.model(), app.window(), outputDir);
    if (!app.boot()) {
        say(QStringLiteral("boot did not end within a minute"));
        return 1;
    }
    app.window().resize(1200, 800);

    // ZENLAR_GALLERY_GROUPS (names, comma-separated) runs only those groups.
    const QStringList only =
        qEnvironmentVariable("ZENLAR_GALLERY_GROUPS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const GalleryGroup& group : galleryGroups()) {
        if (!only.isEmpty() && !only.contains(group.name)) continue;
        gallery.resetState();
        say(QStringLiteral("group %1").arg(group.name));
        group.shots(gallery);
    }

    QFile list(outputDir + QStringLiteral("/gallery.txt"));
    if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        list.write((gallery.files().join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) < 0)
        return 1;
    list.close();
    Appearance::setOverride(std::nullopt);
    // As the application ends: at once, whatever still runs in the background.
    std::fflush(stderr);
    std::_Exit(gallery.ok() ? 0 : 1);
}
