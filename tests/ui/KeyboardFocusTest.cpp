// Where the keyboard focus goes in a page whose rows change under it, driven by real key events:
// the control that stands in for one that went away, the Tab order of rows filled in later, and
// how much of a row Tab brings into view.
#include "ui/KeyboardFocus.h"
#include "ui/Card.h"
#include "ui/FocusRing.h"
#include "ui/PanelPage.h"
#include "ui/SyncKeyed.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A row of three buttons, as a busiest-process row holds them.
struct Row : QWidget {
    QPushButton* first = new QPushButton(QStringLiteral("Boost"));
    QPushButton* second = new QPushButton(QStringLiteral("Yield"));
    QPushButton* third = new QPushButton(QStringLiteral("Reset"));
    QWidget* buttons = new QWidget;
    explicit Row(const QString& name) {
        setObjectName(name);
        KeyboardFocus::setRow(this);
        auto* across = new QHBoxLayout(this);
        auto* inner = new QHBoxLayout(buttons);
        for (QPushButton* b : {first, second, third}) {
            b->setObjectName(name + QLatin1Char('.') + b->text());
            inner->addWidget(b);
        }
        across->addStretch(1);
        across->addWidget(buttons);
    }
};

// A window that hands the focus of a control that went away to its page, as the application's do.
class Window : public QWidget {
protected:
    bool focusNextPrevChild(bool next) override {
        return KeyboardFocus::focusNextPrevChild(this, next,
                                                 [this](bool n) { return QWidget::focusNextPrevChild(n); });
    }
};

class KeyboardFocusPage : public ::testing::Test {
protected:
    Window window;
    PanelPage* page = new PanelPage(PanelPage::standardWidth, nullptr, PanelPage::ScrollBars::visible);
    QPushButton* header = new QPushButton(QStringLiteral("Refresh"));
    QVBoxLayout* rows = new QVBoxLayout;
    QPushButton* footer = new QPushButton(QStringLiteral("Reset all"));
    QHash<QString, Row*> byName;

    void SetUp() override {
        FocusRing::install();
        auto* outer = new QVBoxLayout(&window);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(page);
        page->addWidget(header);
        auto* holder = new QWidget;
        holder->setLayout(rows);
        page->addWidget(holder);
        page->addWidget(footer);
        window.resize(520, 620);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 5000));
    }

    // The rows, made after the page was built, in this order.
    void show(const QStringList& names) {
        syncKeyed(rows, byName, names, [](const QString& name) { return new Row(name); });
        settle();
    }
    static QWidget* focus() { return QApplication::focusWidget(); }
    // A layout change climbs to the page a turn at a time.
    static void settle() {
        for (int turn = 0; turn < 8; ++turn)
            QCoreApplication::processEvents();
    }
    static void key(Qt::Key k) {
        QTest::keyClick(focus(), k);
        QCoreApplication::processEvents();
    }
    // The Tab stops from the page on, by their names, until Tab leaves the page.
    QStringList tabChain() {
        page->setFocus();
        QStringList names;
        for (int i = 0; i < 40; ++i) {
            key(Qt::Key_Tab);
            if (!page->isAncestorOf(focus()) || names.contains(focus()->objectName())) break;
            names << focus()->objectName();
        }
        return names;
    }
};

TEST_F(KeyboardFocusPage, TabFollowsTheRowsWhereverTheyAreAddedOrMoved) {
    header->setObjectName(QStringLiteral("header"));
    footer->setObjectName(QStringLiteral("footer"));
    const auto stops = [](const QStringList& rowNames) {
        QStringList all{QStringLiteral("header")};
        for (const QString& r : rowNames)
            for (const char* b : {".Boost", ".Yield", ".Reset"})
                all << r + QLatin1String(b);
        return all << QStringLiteral("footer");
    };
    for (const QStringList& order :
         {QStringList{"a", "b"}, QStringList{"b", "c", "a"}, QStringList{"c", "a"}}) {
        SCOPED_TRACE(order.join(u',').toStdString());
        show(order);
        EXPECT_EQ(tabChain(), stops(order));
    }
}

TEST_F(KeyboardFocusPage, AControlThatDoesNotComeBackHandsItsFocusToItsRowNeighbour) {
    show({QStringLiteral("a"), QStringLiteral("b")});
    Row* a = byName.value(QStringLiteral("a"));
    Row* b = byName.value(QStringLiteral("b"));
    using Button = QPushButton* Row::*;
    struct Case {
        const char* name;
        Button pressed;
        QList<Button> disabled, hidden; // once the operation ends
        Button expected;                // null: the page
    };
    const Case cases[] = {
        {"comes back", &Row::second, {}, {}, &Row::second},
        {"disabled: the next after it", &Row::first, {&Row::first}, {}, &Row::second},
        {"gone, last: the one before", &Row::third, {}, {&Row::third}, &Row::second},
        {"none left: the page, not the next row",
         &Row::second,
         {&Row::first},
         {&Row::second, &Row::third},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (QPushButton* button : {a->first, a->second, a->third}) {
            button->setEnabled(true);
            button->show();
        }
        page->setFocus();
        while (focus() != a->*c.pressed)
            key(Qt::Key_Tab);
        ASSERT_TRUE(FocusRing::keyboardFocused(a->*c.pressed));
        const int scrolled = page->verticalScrollBar()->value();
        // The operation: its buttons give way to a spinner, and come back as it ends.
        a->buttons->hide();
        QCoreApplication::processEvents();
        EXPECT_EQ(focus(), page);
        for (Button off : c.disabled)
            (a->*off)->setEnabled(false);
        for (Button off : c.hidden)
            (a->*off)->hide();
        a->buttons->show();
        QCoreApplication::processEvents();
        QWidget* expected = c.expected ? static_cast<QWidget*>(a->*c.expected) : page;
        EXPECT_EQ(focus(), expected);
        EXPECT_EQ(FocusRing::shownAround(), c.expected ? expected : nullptr);
        EXPECT_EQ(page->verticalScrollBar()->value(), scrolled);
        EXPECT_FALSE(b->isAncestorOf(focus()));
    }
}

// Behind a dialog the window keeps its focus on the control that opened it, and hands it out
// when it is back in front: to the control's row, not along the chain into the next row.
TEST_F(KeyboardFocusPage, AControlThatWentAwayBehindADialogHandsItsFocusToItsRow) {
    show({QStringLiteral("a"), QStringLiteral("b")});
    Row* a = byName.value(QStringLiteral("a"));
    page->setFocus();
    while (focus() != a->third)
        key(Qt::Key_Tab);
    QDialog dialog(&window);
    dialog.setWindowModality(Qt::WindowModal);
    auto* ok = new QPushButton(QStringLiteral("Disable"), &dialog);
    // Confirmed: the operation starts while the dialog is still in front.
    QObject::connect(ok, &QPushButton::clicked, a, [a] { a->buttons->hide(); });
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, 5000));
    QTest::keyClick(ok, Qt::Key_Space);
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(focus(), page);
    // It ends: the row has turned.
    a->third->hide();
    a->second->setEnabled(false);
    a->buttons->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(focus(), a->first);
    EXPECT_EQ(FocusRing::shownAround(), a->first);
}

// A control Tab brings into view brings its card whole when the card fits, else itself with the
// card's padding around it.
TEST_F(KeyboardFocusPage, TabShowsTheWholeCardOrTheControlWithItsPadding) {
    struct Case {
        const char* name;
        int cardHeight;
        bool whole;
    };
    for (const Case& c : {Case{"fits", 220, true}, Case{"taller than the view", 1400, false}}) {
        SCOPED_TRACE(c.name);
        auto* spacer = new QWidget;
        spacer->setFixedHeight(900);
        auto* card = new Card(21);
        auto* inside = new QVBoxLayout(card);
        inside->setContentsMargins(0, 0, 0, 0);
        auto* button = new QPushButton(QStringLiteral("Clean"));
        inside->addSpacing(c.cardHeight / 2);
        inside->addWidget(button);
        inside->addSpacing(c.cardHeight / 2);
        rows->addWidget(spacer);
        rows->addWidget(card);
        settle();
        page->verticalScrollBar()->setValue(0);
        header->setFocus(Qt::TabFocusReason);
        key(Qt::Key_Tab);
        ASSERT_EQ(focus(), button);
        QWidget* port = page->viewport();
        const QRect cardInView(card->mapTo(port, QPoint()), card->size());
        const QRect buttonInView(button->mapTo(port, QPoint()), button->size());
        if (c.whole) {
            EXPECT_TRUE(port->rect().contains(cardInView));
            EXPECT_EQ(cardInView.bottom(), port->rect().bottom()) << "further than the card needs";
        } else {
            EXPECT_EQ(buttonInView.bottom() + 1 + int(FocusRing::lineWidth) + 21, port->height());
        }
        delete spacer;
        delete card;
    }
}

} // namespace
