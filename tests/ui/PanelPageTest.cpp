/*
 * Checks how a page places its column and scrolls it, by laying out real widgets without putting a
 * window on screen. Shown builds a page with one short block and settles its layout at once, so
 * that a test can read positions straight after building it. The hero header test builds its own
 * page, since it needs a row with a button and a widget below, and lets the event loop settle the
 * layout.
 */
#include "ui/PanelPage.h"
#include "ui/HeroHeader.h"
#include "ui/TextLabel.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

// A page shown off screen at a given size, holding one block 100 high. The block is much shorter
// than the 600 high pages used here, so top alignment and vertical centring give different
// positions.
struct Shown {
    PanelPage page;
    explicit Shown(int maxWidth, QSize size, PanelPage::ScrollBars bars = PanelPage::ScrollBars::automatic)
        : page(maxWidth, nullptr, bars) {
        auto* block = new QLabel(QStringLiteral("Block"));
        block->setFixedHeight(100);
        page.addWidget(block);
        // Has to be set before show(), or a real window would appear.
        page.setAttribute(Qt::WA_DontShowOnScreen);
        page.resize(size);
        page.show();
        // Carries out the pending layout now; otherwise the geometry would be stale until the
        // event loop ran.
        page.widget()->layout()->activate();
    }
    // The column in viewport coordinates, whatever widgets lie between the two.
    QRect column() const {
        QWidget* c = page.columnWidget();
        return QRect(c->mapTo(page.viewport(), QPoint()), c->size());
    }
};

TEST(PanelPage, ColumnIsCappedAndCentredOrFillsANarrowPage) {
    struct Case {
        int maxWidth;
        int pageWidth;
        int columnWidth;
    };
    // Caps of 720 and 760 on a page 1000 wide leave 140 and 120 on each side. A page of 500 is
    // below its cap, so the column fills it and starts at 0.
    for (const Case c : {Case{PanelPage::standardWidth, 1000, 720}, Case{PanelPage::wideWidth, 1000, 760},
                         Case{PanelPage::standardWidth, 500, 500}}) {
        SCOPED_TRACE(c.pageWidth);
        Shown shown(c.maxWidth, QSize(c.pageWidth, 600));
        const QRect column = shown.column();
        EXPECT_EQ(column.width(), c.columnWidth);
        EXPECT_EQ(column.left(), (c.pageWidth - c.columnWidth) / 2);
        EXPECT_EQ(column.top(), 0);
        EXPECT_EQ(shown.page.column()->contentsMargins(), QMargins(34, 34, 34, 34));
        // The first block sits at the padding, top-aligned, not centred vertically.
        EXPECT_EQ(shown.page.column()->itemAt(0)->geometry().top(), 34);
    }
}

TEST(PanelPage, ScrollsVerticallyOnlyAndShowsBarsOnRequest) {
    Shown automatic(PanelPage::standardWidth, QSize(800, 600));
    EXPECT_EQ(automatic.page.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(automatic.page.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    Shown visible(PanelPage::wideWidth, QSize(800, 600), PanelPage::ScrollBars::visible);
    EXPECT_EQ(visible.page.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // Taller content than the page scrolls.
    auto* tall = new QLabel(QStringLiteral("Tall"));
    tall->setFixedHeight(2000);
    automatic.page.addWidget(tall);
    // Adding a widget only posts a layout request, and handling one can post another for the
    // parent, so a single round may not reach the scroll bar's range.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents();
    EXPECT_GT(automatic.page.verticalScrollBar()->maximum(), 0);
}

// A hero header in a row beside a button, the way panels place it, is as tall as its blurb
// wrapped at the width left to it: no line cut off, and no gap below it either.
TEST(PanelPage, HeroHeaderBesideAButtonTakesItsWrappedHeight) {
    // With 34 of padding on each side the row gets 652 (capped at 720), 452 and 312, so the blurb
    // wraps differently.
    for (const int width : {900, 520, 380}) {
        SCOPED_TRACE(width);
        PanelPage page(PanelPage::standardWidth);
        auto* hero =
            new HeroHeader(QStringLiteral("cpu"), QStringLiteral("Process Priority"),
                           QStringLiteral("Give network and UI processes more CPU under load — or make "
                                          "background daemons yield."));
        auto* header = new QWidget;
        auto* row = new QHBoxLayout(header);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(13);
        // The stretch gives the hero all the width the button does not need.
        row->addWidget(hero, 1);
        auto* holder = new QVBoxLayout;
        holder->setContentsMargins(0, 8, 0, 0);
        holder->addWidget(new QPushButton(QStringLiteral("Refresh")));
        // Takes up the spare height, so the button stays at the top beside a taller hero.
        holder->addStretch(1);
        row->addLayout(holder);
        page.addWidget(header);
        auto* below = new QLabel(QStringLiteral("Below"));
        page.addWidget(below);
        page.setAttribute(Qt::WA_DontShowOnScreen);
        page.resize(width, 600);
        page.show();
        QCoreApplication::processEvents();
        const QList<TextLabel*> labels = hero->findChildren<TextLabel*>();
        // Taking the last label as the blurb depends on there being exactly two, with the blurb
        // second.
        ASSERT_EQ(labels.size(), 2);
        TextLabel* blurb = labels.last();
        EXPECT_EQ(blurb->height(), blurb->heightForWidth(blurb->width()));
        const int blurbBottom = blurb->mapTo(&page, QPoint(0, blurb->height())).y();
        // A larger distance would mean the header kept height the wrapped text does not use; a
        // smaller one, that the two overlap.
        EXPECT_EQ(below->mapTo(&page, QPoint()).y() - blurbBottom, page.column()->spacing());
    }
}

} // namespace
