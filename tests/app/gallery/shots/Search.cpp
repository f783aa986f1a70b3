// The sidebar with its badges, a selected and a hovered row and the field focused; the search
// results with all three groups and a highlighted row; a query that matches nothing.
#include "../Gallery.h"

#include "app/search/SearchField.h"
#include "app/shell/MainWindowView.h"
#include "app/sidebar/SidebarRow.h"
#include "app/sidebar/SidebarView.h"

#include <QCoreApplication>
#include <QEnterEvent>

namespace {

SidebarView& sidebar(Gallery& gallery) {
    return *static_cast<SidebarView*>(gallery.window().view()->sidebar());
}

} // namespace

GALLERY_SHOTS(search_sidebar) {
    AppModel& model = gallery.model();
    model.setPanel(Panel::category(TweakCategory::power));
    // As ⌘L does: the field takes the focus and search mode is on, with nothing typed yet.
    model.setFocusSearchToken(model.focusSearchToken() + 1);
    SidebarRow* hovered = sidebar(gallery).rows().value(4);
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(hovered, &enter);
    gallery.shoot(QStringLiteral("search-sidebar"));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(hovered, &leave);
    model.clearSearch();
}

GALLERY_SHOTS(search_results) {
    AppModel& model = gallery.model();
    model.setFocusSearchToken(model.focusSearchToken() + 1);
    // Pages, tweaks and actions alike.
    model.setSearchQuery(QStringLiteral("memory"));
    model.setSearchSelection(1);
    gallery.shoot(QStringLiteral("search-results"));
    model.setSearchQuery(QStringLiteral("qqxzv"));
    gallery.shoot(QStringLiteral("search-no-matches"));
    model.clearSearch();
}
