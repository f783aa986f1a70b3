// The keyboard focus ring on the shared controls, in a real window driven by real key and mouse
// events.
#include "ui/FocusRing.h"
#include "ui/ClearScrollArea.h"
#include "ui/Disclosure.h"
#include "ui/GradientButtonStyle.h"
#include "ui/LinkButton.h"
#include "ui/Theme.h"
#include "ui/ToggleSwitch.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QtMath>
#include <gtest/gtest.h>

namespace {

class FocusRingWindow : public ::testing::Test {
protected:
    QWidget window;
    QWidget* rest = new QWidget(&window);
    QPushButton* filled = new QPushButton(QStringLiteral("Apply"));
    QPushButton* outline = new QPushButton(QStringLiteral("Cancel"));
    ToggleSwitch* toggle = new ToggleSwitch;
    LinkButton* link = new LinkButton(QStringLiteral("Clear history"), 11);
    Disclosure* disclosure = new Disclosure(QStringLiteral("Show command"), QString(), 12);
    QSlider* slider = new QSlider(Qt::Horizontal);

    void SetUp() override {
        FocusRing::install();
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(21, 21, 21, 21);
        column->setSpacing(13);
        rest->setFixedSize(0, 0);
        GradientButtonStyle::apply(filled, true);
        GradientButtonStyle::apply(outline, false);
        for (QWidget* control : controls())
            column->addWidget(control, 0, Qt::AlignLeft);
        column->addWidget(slider);
        window.resize(320, 320);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 5000));
        rest->setFocus();
    }

    QList<QWidget*> controls() const { return {filled, outline, toggle, link, disclosure->header()}; }
    static QWidget* target() { return QApplication::focusWidget(); }
    // What the window shows around `control`, room for the ring included.
    QImage around(QWidget* control) {
        QCoreApplication::processEvents();
        const QRect r(control->mapTo(&window, QPoint(-8, -8)), control->size() + QSize(16, 16));
        return window.grab(r).toImage().convertToFormat(QImage::Format_ARGB32);
    }
};

TEST_F(FocusRingWindow, TabRingsEachControlOutsideItsShapeAndLeavesItsOwnPicture) {
    QHash<QWidget*, QImage> ringed;
    for (QWidget* control : controls()) {
        SCOPED_TRACE(control->metaObject()->className());
        const QImage before = around(control);
        QTest::keyClick(target(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), control);
        EXPECT_TRUE(FocusRing::keyboardFocused(control));
        EXPECT_EQ(FocusRing::shownAround(), control);
        const QImage after = around(control);
        ringed.insert(control, after);
        ASSERT_EQ(before.size(), after.size());
        EXPECT_NE(before, after);
        // Every changed pixel lies on or outside the control's outline.
        const QPainterPath shape = FocusRing::shapeOf(*control).translated(8, 8);
        int changed = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (before.pixel(x, y) != after.pixel(x, y)) {
                    ++changed;
                    EXPECT_FALSE(shape.contains(QRectF(x - 1, y - 1, 3, 3))) << x << "," << y;
                }
        EXPECT_GT(changed, 2 * (control->width() + control->height()));
    }
    // Shift-Tab comes back with the same ring as Tab gave.
    QTest::keyClick(target(), Qt::Key_Backtab);
    EXPECT_EQ(FocusRing::shownAround(), link);
    EXPECT_EQ(around(link), ringed.value(link));
}

// On a control filled with the accent the ring would melt into the fill: a band of the window's
// background parts them. An outline control's ring lies against it, as before.
TEST_F(FocusRingWindow, OnAnAccentFilledControlTheRingStandsOffByABandOfBackground) {
    const auto far = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    const QColor canvas = Theme::canvas().resolved();
    for (QWidget* control : {static_cast<QWidget*>(filled), static_cast<QWidget*>(outline)}) {
        const bool standsOff = control == filled;
        SCOPED_TRACE(standsOff ? "filled" : "outline");
        EXPECT_EQ(FocusRing::accentFilled(*control), standsOff);
        while (target() != control)
            QTest::keyClick(target(), Qt::Key_Tab);
        const QImage image = around(control);
        // Straight up from the middle of the outline's top edge, a pixel at a time.
        const QRectF shape = FocusRing::shapeOf(*control).boundingRect().translated(8, 8);
        const int x = qRound(shape.center().x());
        const int edge = qFloor(shape.top());
        const QColor next = image.pixelColor(x, edge - 1);
        const QColor out = image.pixelColor(x, edge - 1 - int(FocusRing::lineWidth));
        const QColor ring = standsOff ? out : next;
        EXPECT_GT(ring.red() - ring.blue(), 60) << "the ring is the accent's";
        if (standsOff) {
            EXPECT_LE(far(next, canvas), 6) << "the band is the background";
            EXPECT_GT(far(next, ring), 60);
        }
    }
}

TEST_F(FocusRingWindow, AClickGivesNoRingAndTheNextTabDoes) {
    const QImage unfocused = around(slider);
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(4, slider->height() / 2));
    ASSERT_EQ(QApplication::focusWidget(), slider);
    EXPECT_FALSE(FocusRing::keyboardFocused(slider));
    EXPECT_EQ(FocusRing::shownAround(), nullptr);

    // Tab from the slider wraps to the first button; Shift-Tab brings the ring to the slider.
    QTest::keyClick(target(), Qt::Key_Tab);
    EXPECT_EQ(FocusRing::shownAround(), filled);
    QTest::keyClick(target(), Qt::Key_Backtab);
    EXPECT_EQ(FocusRing::shownAround(), slider);
    EXPECT_NE(around(slider), unfocused);

    // Clicked again it keeps the focus and loses the ring; a click on a button that takes no
    // focus leaves both where they are.
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(4, slider->height() / 2));
    EXPECT_EQ(QApplication::focusWidget(), slider);
    EXPECT_EQ(FocusRing::shownAround(), nullptr);
    QTest::keyClick(target(), Qt::Key_Tab);
    ASSERT_EQ(FocusRing::shownAround(), filled);
    QTest::mouseClick(outline, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), filled);
    EXPECT_EQ(FocusRing::shownAround(), filled);

    // With its window in the background the ring goes, and it comes back with the window.
    QWidget other;
    other.resize(100, 100);
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 5000));
    EXPECT_EQ(FocusRing::shownAround(), nullptr);
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 5000));
    EXPECT_EQ(FocusRing::shownAround(), filled);
}

TEST_F(FocusRingWindow, AnOpeningDialogRingsNothingUntilTabAndTheWindowGetsItsRingBack) {
    QTest::keyClick(target(), Qt::Key_Tab);
    ASSERT_EQ(FocusRing::shownAround(), filled);
    // Qt gives the first button of an opening dialog the Tab reason, whatever opened it.
    QDialog dialog(&window);
    auto* row = new QHBoxLayout(&dialog);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    auto* confirm = new QPushButton(QStringLiteral("Empty"));
    GradientButtonStyle::apply(cancel, false);
    GradientButtonStyle::apply(confirm, true);
    row->addWidget(cancel);
    row->addWidget(confirm);
    dialog.show();
    dialog.activateWindow();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, 5000));
    ASSERT_TRUE(dialog.isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(FocusRing::shownAround(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(FocusRing::shownAround() == cancel || FocusRing::shownAround() == confirm);
    EXPECT_EQ(FocusRing::shownAround(), QApplication::focusWidget());

    dialog.close();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 5000));
    EXPECT_EQ(FocusRing::shownAround(), filled);
}

// A page scrolling down that holds, far below its top, a strip scrolling sideways, as panels
// nest them.
class FocusRingScrolled : public ::testing::Test {
protected:
    QWidget window;
    QScrollArea* page = new QScrollArea;
    QScrollArea* strip = new QScrollArea;
    QPushButton* top = new QPushButton(QStringLiteral("Top"));
    QPushButton* far = new QPushButton(QStringLiteral("Far"));
    QPushButton* bottom = new QPushButton(QStringLiteral("Bottom"));

    void SetUp() override {
        FocusRing::install();
        auto* outer = new QVBoxLayout(&window);
        outer->setContentsMargins(0, 0, 0, 0);
        auto* row = new QWidget;
        auto* across = new QHBoxLayout(row);
        across->addSpacing(600);
        across->addWidget(far);
        strip->setWidgetResizable(true);
        strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        strip->setFixedHeight(row->sizeHint().height() + strip->horizontalScrollBar()->sizeHint().height());
        setClearWidget(strip, row);
        auto* column = new QWidget;
        auto* down = new QVBoxLayout(column);
        down->addWidget(top);
        down->addSpacing(500);
        down->addWidget(strip);
        down->addSpacing(500);
        down->addWidget(bottom);
        page->setWidgetResizable(true);
        setClearWidget(page, column);
        outer->addWidget(page);
        window.resize(240, 240);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 5000));
    }
    // The ring's extent round `control`, in the viewport of `area`.
    static QRect ringIn(const QWidget* control, const QScrollArea* area) {
        const qreal w = FocusRing::lineWidth;
        const QRect ring = FocusRing::shapeOf(*control).boundingRect().adjusted(-w, -w, w, w).toAlignedRect();
        return ring.translated(control->mapTo(area->viewport(), QPoint()));
    }
};

TEST_F(FocusRingScrolled, KeyboardAndProgramFocusScrollEveryViewJustEnoughAndAClickMovesNothing) {
    top->setFocus(Qt::TabFocusReason);
    QTest::keyClick(top, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), far);
    EXPECT_EQ(FocusRing::shownAround(), far);
    // Sideways in the strip and down in the page, each to the edge the ring comes in at.
    EXPECT_EQ(ringIn(far, strip).right(), strip->viewport()->rect().right());
    EXPECT_TRUE(strip->viewport()->rect().contains(ringIn(far, strip)));
    EXPECT_EQ(ringIn(far, page).bottom(), page->viewport()->rect().bottom());

    // Given by the program: in sight too, without a ring.
    bottom->setFocus();
    EXPECT_EQ(ringIn(bottom, page).bottom(), page->viewport()->rect().bottom());
    EXPECT_EQ(FocusRing::shownAround(), nullptr);

    // Clicked where it shows, a control half out of sight stays where it is.
    top->setFocus();
    QScrollBar* bar = page->verticalScrollBar();
    bar->setValue(bar->maximum() - bottom->height());
    const int before = bar->value();
    ASSERT_LT(before, bar->maximum());
    QTest::mouseClick(bottom, Qt::LeftButton, Qt::NoModifier, QPoint(bottom->width() / 2, 2));
    EXPECT_EQ(QApplication::focusWidget(), bottom);
    EXPECT_EQ(bar->value(), before);
}

} // namespace
