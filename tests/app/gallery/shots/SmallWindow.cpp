// The smallest window: the tweak panels with the longest badge lines and the tool panels with
// the widest rows, the sidebar at the width it opens with and dragged to its narrowest.
#include "../Gallery.h"

#include "app/sidebar/SidebarView.h"

#include <QSplitter>

GALLERY_SHOTS(small_window) {
    MainWindow& window = gallery.window();
    QSplitter* splitter = window.view()->splitter();
    const QList<int> opening = splitter->sizes();
    const QSize size = window.size();
    window.resize(880, 620);
    gallery.settle();
    const std::pair<Panel, const char*> panels[] = {
        {Panel::category(TweakCategory::security), "security"},
        {Panel::category(TweakCategory::services), "services"},
        {Panel::services(), "tool-services"},
        {Panel::diskCleanup(), "disk-cleanup"},
    };
    for (const int sidebar : {0, SidebarView::minimumColumnWidth}) {
        if (sidebar) splitter->setSizes({sidebar, splitter->width() - splitter->handleWidth() - sidebar});
        for (const auto& [panel, name] : panels) {
            gallery.model().setPanel(panel);
            gallery.shoot(QStringLiteral("small-") + QLatin1String(name) +
                          (sidebar ? QStringLiteral("-sidebar-%1").arg(sidebar) : QString()));
        }
    }
    window.resize(size);
    splitter->setSizes(opening);
}
