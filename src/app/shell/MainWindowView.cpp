#include "app/shell/MainWindowView.h"

#include "app/AppModel.h"
#include "app/onboarding/OnboardingView.h"
#include "app/search/SearchField.h"
#include "app/shell/PanelRoutes.h"
#include "app/shell/SheetPresenter.h"
#include "app/shell/Toast.h"
#include "app/sidebar/SidebarView.h"
#include "panels/tweaks/ScanSheet.h"
#include "panels/tweaks/TweakListView.h"
#include "ui/Boxes.h"
#include "ui/KeyboardFocus.h"
#include "ui/KeyedClearTimer.h"
#include "ui/Theme.h"

#include <QBoxLayout>
#include <QHideEvent>
#include <QPainter>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>

namespace {

// The detail's layered stack: the canvas under whatever view it shows.
class Detail : public QWidget {
public:
    Detail() { Boxes::column(this, -1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Theme::canvas().resolved()); }
};

} // namespace

MainWindowView::MainWindowView(AppModel& model, QWidget* parent) : MainWindowView(model, Options(), parent) {}

MainWindowView::MainWindowView(AppModel& model, Options options, QWidget* parent)
    : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("mainWindowView"));
    QPalette tinted = palette();
    tinted.setColor(QPalette::Highlight, Theme::accent());
    setPalette(tinted);

    auto* layout = Boxes::column(this, -1);
    m_splitter = new QSplitter(Qt::Horizontal);
    m_splitter->setChildrenCollapsible(false);
    // Holds the keyboard focus whenever nothing else does: Qt would otherwise hand it to the
    // first focusable widget, the search field, at every activation of the window.
    m_focusRest = new QWidget(this);
    m_focusRest->setObjectName(QStringLiteral("focusRest"));
    m_focusRest->setFixedSize(0, 0);
    m_focusRest->setFocusPolicy(Qt::NoFocus);
    m_focusRest->setFocus();
    auto* sidebar = new SidebarView(model);
    sidebar->searchField()->setFocusRest(m_focusRest);
    connect(sidebar->searchField(), &SearchField::tweakOpened, this, [this](const QString& key) {
        if (auto* list = qobject_cast<TweakListView*>(m_view.data())) list->reveal(key);
    });
    // The panel's page takes the keys, so Tab goes on to its first control and not back into
    // the field. A panel just made is shown on the turns to come.
    connect(sidebar->searchField(), &SearchField::pageOpened, this, [this] {
        QTimer::singleShot(0, this, [this] {
            QWidget* page = m_view ? KeyboardFocus::pageIn(m_view) : nullptr;
            if (page && page->isVisible()) page->setFocus(Qt::OtherFocusReason);
        });
    });
    m_sidebar = sidebar;
    m_detail = new Detail;
    m_splitter->addWidget(m_sidebar);
    m_splitter->addWidget(m_detail);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({sidebar->openingWidth(), 10000});
    layout->addWidget(m_splitter);

    m_toast = new Toast(this);
    TweakEngine& engine = m_model.engine();
    m_toastTimer = new KeyedClearTimer(
        options.toastWait, [&engine] { engine.setLastMessage(std::nullopt); }, this,
        options.clock ? *options.clock : WaitClock::system());
    m_toastTimer->setShown(false);

    m_scanSheet = new SheetPresenter(
        m_detail,
        {[&engine] {
             return scanSheetShown(engine.scanProgress().has_value(), engine.scanSummary().has_value());
         },
         [&engine] { return scanSheetDismissable(engine.scanProgress().has_value()); },
         [&engine] { engine.setScanSummary(std::nullopt); }, [&engine] { return new ScanSheet(engine); },
         std::nullopt, QStringLiteral("scanSheet")});
    m_onboardingSheet = new SheetPresenter(
        this, {[this] { return m_model.showOnboarding(); }, [] { return true; },
               [this] { m_model.setShowOnboarding(false); }, [this] { return new OnboardingView(m_model); },
               QSize(620, 560), QStringLiteral("onboardingSheet")});

    // Hidden shortcuts that put the keyboard focus into the search field.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_K), QKeySequence(Qt::CTRL | Qt::Key_L)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this,
                [this] { m_model.setFocusSearchToken(m_model.focusSearchToken() + 1); });
    }

    connect(&m_model, &AppModel::changed, this, &MainWindowView::refresh);
}

MainWindowView::~MainWindowView() = default;

void MainWindowView::refresh() {
    if (!isVisible()) return;
    route();
    const std::optional<QString>& message = m_model.engine().lastMessage();
    m_toast->setMessage(message);
    m_toastTimer->setText(message);
    m_scanSheet->sync();
    m_onboardingSheet->sync();
}

void MainWindowView::route() {
    auto* layout = static_cast<QVBoxLayout*>(m_detail->layout());
    if (m_model.isSearching()) {
        if (m_view && !m_viewPanel) return;
        dropView();
        m_view = makeSearchResultsView(m_model);
        m_viewPanel.reset();
    } else {
        const Panel panel = m_model.panel();
        if (m_view && m_viewPanel && *m_viewPanel == panel) return;
        const PanelRoute& route = panelRoute(panel.kind());
        if (m_view && m_viewPanel && m_viewPanel->kind() == panel.kind() && route.retarget) {
            route.retarget(m_view, panel);
            m_viewPanel = panel;
            return;
        }
        dropView();
        m_view = route.make(m_model, panel);
        m_viewPanel = panel;
    }
    layout->addWidget(m_view);
    m_toast->raise();
}

void MainWindowView::dropView() {
    // A focused view would pass its focus on to the next widget in the chain.
    if (m_view && m_view->isAncestorOf(window()->focusWidget())) m_focusRest->setFocus();
    if (m_view) delete m_view.data();
    m_view = nullptr;
    m_viewPanel.reset();
}

void MainWindowView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!window()->focusWidget()) m_focusRest->setFocus();
    m_toastTimer->setShown(true);
    refresh();
    m_toast->place();
}

void MainWindowView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous()) return; // minimised: still the same window on screen
    // The panel left the screen: it starts afresh when the window shows again.
    dropView();
    m_toastTimer->setShown(false);
    m_scanSheet->sync();
    m_onboardingSheet->sync();
}

void MainWindowView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_toast->place();
}
