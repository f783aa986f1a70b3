// Where every panel's scrolling ends, on a real model in the simulated Mac, offscreen: a page
// scrolls exactly to its padding below the last card, each card as tall as its content needs,
// and a page whose content fits has nothing to scroll.
#include "support/MacSim.h"
#include "support/TestSupport.h"

#include "app/AppModel.h"
#include "app/MainWindow.h"
#include "app/MainWindowView.h"
#include "core/Defaults.h"
#include "panels/tweaks/TweakListView.h"
#include "panels/tweaks/TweakRow.h"
#include "ui/PanelPage.h"

#include <QBoxLayout>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Boots one model and one window for the whole suite, then takes that window through the panels at
// two sizes and compares the end of scrolling with the geometry of the last card. shownPage()
// reduces both kinds of detail view, the tweak list and the panel page, to a scroll area, a last
// card and a padding, so one piece of arithmetic serves both. Geometry is read only after
// settle(), because a new panel or size takes effect through posted layout events. Outside the
// simulated Mac the shared pointers stay null.
class PageEnd : public MacSimTest {
protected:
    static inline AppModel* model = nullptr;
    static inline MainWindow* window = nullptr;

    static void SetUpTestSuite() {
        if (!MacSim::inside()) return;
        // Stored before the model and window are built, so the flag is already in place for
        // whatever they read at start.
        Defaults::standard().setBool(QStringLiteral("didOnboard"), true);
        model = new AppModel;
        window = new MainWindow(*model);
        window->show();
        ASSERT_TRUE(await(model->bootChain(), 60000));
    }
    static void TearDownTestSuite() {
        // The window goes first because it was built on a reference to the model.
        delete window;
        delete model;
        window = nullptr;
        model = nullptr;
    }
    void SetUp() override {
        MacSimTest::SetUp();
        // A skip or fatal failure in the base's SetUp() returns only from that function, so it is
        // asked for here before the model, null outside the simulated Mac, is required.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(model);
    }

    // Laying out one widget can post a layout request for its parent, so a single pass may leave
    // outer layouts stale. Five rounds let nested changes work their way outwards.
    static void settle() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        }
    }

    // A null scroll or lastCard means nothing was found; the test asserts both before using them.
    struct Page {
        QScrollArea* scroll = nullptr;
        QWidget* lastCard = nullptr;
        int padding = 0; // below the last card
    };

    // The shown panel's scroll area, its last card and the padding its layout gives below it.
    static Page shownPage() {
        QWidget* view = window->view()->detailView();
        Page page;
        if (auto* list = qobject_cast<TweakListView*>(view)) {
            page.scroll = list->scrollArea();
            const QList<TweakRow*> rows = list->rows();
            // last() on an empty list is undefined, so an empty page gives a null card and fails
            // the test's assertion instead.
            page.lastCard = rows.isEmpty() ? nullptr : rows.last();
            page.padding = 5 + 21; // the row's inset, then the spacer row
            return page;
        }
        auto* panel = qobject_cast<PanelPage*>(view);
        // The detail view is either the page itself or a widget with the page somewhere inside it.
        if (!panel) panel = view->findChild<PanelPage*>();
        if (!panel) return page;
        page.scroll = panel;
        QVBoxLayout* column = panel->column();
        // Searched from the end: spacers and nested layouts have no widget, and hidden widgets
        // take no room, so neither can be the last card.
        for (int i = column->count() - 1; i >= 0 && !page.lastCard; --i) {
            QWidget* w = column->itemAt(i)->widget();
            if (w && !w->isHidden()) page.lastCard = w;
        }
        page.padding = PanelPage::padding;
        return page;
    }

    // Every block of the column as tall as its content needs at its width.
    static void expectNaturalHeights(QLayout* layout, const QString& where) {
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem* item = layout->itemAt(i);
            QWidget* w = item->widget();
            if (!w || w->isHidden()) continue;
            // Wrapped text grows taller as it narrows, so the expected height is asked for at the
            // width the layout really gave.
            const int width = item->geometry().width();
            const int natural =
                item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
            EXPECT_EQ(item->geometry().height(), natural)
                << where.toStdString() << ", block " << i << " " << w->metaObject()->className();
        }
    }
};

TEST_F(PageEnd, EveryPanelScrollsToItsPaddingBelowTheLastCard) {
    // Four favourites, which fit in the larger window.
    const QList<Tweak> tweaks = model->engine().tweaks();
    // Also gives the favourites page a last card to measure. The indexes need an engine with at
    // least four tweaks.
    model->engine().setFavorites({tweaks[0].key, tweaks[1].key, tweaks[2].key, tweaks[3].key});
    QList<Panel> panels = {Panel::dashboard(), Panel::favorites(),       Panel::benchmark(),
                           Panel::actions(),   Panel::processPriority(), Panel::diskCleanup(),
                           Panel::services()};
    for (TweakCategory category : allTweakCategories())
        panels << Panel::category(category);

    for (const QSize size : {QSize(1200, 800), QSize(880, 620)}) {
        window->resize(size);
        for (const Panel& panel : panels) {
            model->setPanel(panel);
            settle();
            const Page page = shownPage();
            const QString where =
                QStringLiteral("%1 x %2, %3 %4")
                    .arg(size.width())
                    .arg(size.height())
                    .arg(QString::fromUtf8(window->view()->detailView()->metaObject()->className()))
                    .arg(panel.tweakCategory() ? static_cast<int>(*panel.tweakCategory()) : -1);
            SCOPED_TRACE(where.toStdString());
            ASSERT_TRUE(page.scroll && page.lastCard);
            QWidget* content = page.scroll->widget();
            // Mapped into the content widget, so the scroll position does not matter. A card at y
            // 700 with height 100 ends at 800; with 26 of padding the page ends at 826, and a
            // viewport of 760 leaves a scroll range of 66.
            const int lastBottom = page.lastCard->mapTo(content, QPoint(0, page.lastCard->height())).y();
            const int viewport = page.scroll->viewport()->height();
            const int end = lastBottom + page.padding;
            QScrollBar* bar = page.scroll->verticalScrollBar();
            if (end <= viewport) {
                EXPECT_EQ(bar->maximum(), 0);
                // Under the other policies the bar's visibility does not depend on the content.
                if (page.scroll->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded) {
                    EXPECT_FALSE(bar->isVisibleTo(page.scroll));
                }
            } else {
                EXPECT_EQ(content->height(), end);
                EXPECT_EQ(bar->maximum(), end - viewport);
            }
            if (auto* panelPage = qobject_cast<PanelPage*>(page.scroll))
                expectNaturalHeights(panelPage->column(), where);
            // Makes sure at least one page takes the branch where everything fits.
            if (panel == Panel::favorites() && size == QSize(1200, 800)) {
                EXPECT_LE(end, viewport);
            }
        }
    }
    // The model is shared by the suite, so the favourites and the panel are put back.
    model->engine().setFavorites({});
    model->setPanel(Panel::dashboard());
}

} // namespace
