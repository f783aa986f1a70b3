/*
 * Maps a panel kind to the code that builds its view. MainWindowView::route() looks up a row with
 * panelRoute(), calls retarget when the kind is unchanged and the row has one, and otherwise drops
 * the old view and calls make. Views are made without a parent; the caller's layout adopts them
 * and the caller deletes them.
 */
#include "app/shell/PanelRoutes.h"

#include "app/AppModel.h"
#include "app/search/SearchResultsView.h"
#include "panels/tools/benchmark/BenchmarkView.h"
#include "panels/tools/dashboard/DashboardView.h"
#include "panels/tools/disk/DiskCleanupView.h"
#include "panels/tools/priority/ProcessPriorityView.h"
#include "panels/tools/services/ServicesView.h"
#include "panels/tweaks/ActionsView.h"
#include "panels/tweaks/TweakListView.h"
#include "ui/PanelPage.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QBoxLayout>

PlaceholderPanel::PlaceholderPanel(const QString& name, int maxWidth, QWidget* parent) : QWidget(parent) {
    auto* page = installPanelPage(this, maxWidth, PanelPage::ScrollBars::automatic);
    m_name = new TextLabel(name, 26, QFont::Bold, Theme::primary());
    page->addWidget(m_name);
}

void PlaceholderPanel::setName(const QString& name) {
    m_name->setText(name);
}

QString PlaceholderPanel::name() const {
    return m_name->fullText();
}

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const PanelRoute& panelRoute(Panel::Kind kind) {
    // One row per kind, in the order of Panel::Kind.
    static const PanelRoute routes[] = {
        // category: the tweak list, kept and moved from one category to the next
        {[](AppModel& model, const Panel& panel) -> QWidget* {
             return new TweakListView(model.engine(), TweakSection::of(panel.tweakCategory().value()));
         },
         [](QWidget* view, const Panel& panel) {
             // A view of another type gives null here and is left as it is.
             if (auto* list = qobject_cast<TweakListView*>(view))
                 list->setSection(TweakSection::of(panel.tweakCategory().value()));
         }},
        {[](AppModel& model, const Panel&) -> QWidget* {
             return new DashboardView(model.engine(), model.metrics(), model.thermal(),
                                      model.audioWatchdog());
         },
         {}}, // dashboard
        {[](AppModel& model, const Panel&) -> QWidget* {
             // The same view class as for categories, but coming from a category still builds a
             // new list, since the kinds differ.
             return new TweakListView(model.engine(), TweakSection::favorites());
         },
         {}}, // favorites
        {[](AppModel& model, const Panel&) -> QWidget* { return new BenchmarkView(model.benchmark()); },
         {}}, // benchmark
        {[](AppModel& model, const Panel&) -> QWidget* { return new ActionsView(model.engine()); },
         {}}, // actions
        {[](AppModel& model, const Panel&) -> QWidget* { return new ProcessPriorityView(model.priority()); },
         {}}, // processPriority
        {[](AppModel& model, const Panel&) -> QWidget* { return new DiskCleanupView(model.diskCleanup()); },
         {}}, // diskCleanup
        {[](AppModel& model, const Panel&) -> QWidget* { return new ServicesView(model.services()); },
         {}}, // services
    };
    // The kind's numeric value is the index: value 1 picks the second row. A kind added or moved
    // in the enum needs the same change in the table.
    return routes[static_cast<int>(kind)];
}

// Search results belong to no Panel, so they are made outside the table.
QWidget* makeSearchResultsView(AppModel& model) {
    return new SearchResultsView(model);
}
