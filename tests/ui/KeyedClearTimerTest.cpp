/*
 * Checks when a timed text clears itself, mostly on a clock moved by hand. A test builds a Line,
 * adds displays, sets a text and advances the clock. A display whose wait ends calls back into
 * Line::set, which notes the time, empties the text and hands the empty text to every display, so
 * the other waits are cancelled too. One test uses real timers and the event loop instead, because
 * it needs a timer that is due but not yet delivered.
 */
#include "ui/KeyedClearTimer.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace std::chrono_literals;

namespace {

// One status line shown by any number of displays, each clearing it with its own timer; the
// times at which it was cleared are recorded.
struct Line {
    // Declared before the displays, so it is destroyed after the timers that were built with it.
    ManualWaitClock clock;
    std::optional<QString> text;
    std::vector<std::unique_ptr<KeyedClearTimer>> displays;
    std::vector<std::chrono::milliseconds> clearedAt;

    KeyedClearTimer& addDisplay(std::chrono::milliseconds wait) {
        // The callback holds `this`, so a Line must stay where it is while its displays live. The
        // unique_ptr keeps the returned reference valid when the vector grows.
        displays.push_back(std::make_unique<KeyedClearTimer>(
            wait, [this] { set(std::nullopt, true); }, nullptr, clock));
        // A display added late takes up the text already on the line.
        displays.back()->setText(text);
        return *displays.back();
    }
    void set(const std::optional<QString>& value, bool byTimer = false) {
        if (byTimer) clearedAt.push_back(clock.now());
        text = value;
        for (auto& d : displays)
            d->setText(text);
    }
};

TEST(KeyedClearTimer, KeyedWaitsClearOnlyAfterTheirFullTime) {
    constexpr auto T = 1000ms;
    struct Case {
        const char* name;
        std::optional<QString> second; // set at T/2 (none: nothing happens at T/2)
        std::chrono::milliseconds expected;
    };
    const Case cases[] = {
        {"lone text", std::nullopt, T},
        {"different text restarts", QStringLiteral("Second."), T + T / 2},
        {"same text keeps the wait", QStringLiteral("First."), T},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Line line;
        line.addDisplay(T);
        line.set(QStringLiteral("First."));
        line.clock.advance(T / 2);
        if (c.second) line.set(c.second);
        // Stops 1 ms short of the expected end: for the restarted wait 500 + 999 = 1499, for the
        // others 500 + 499 = 999.
        line.clock.advance(c.expected - T / 2 - 1ms);
        EXPECT_TRUE(line.text.has_value());
        EXPECT_TRUE(line.clearedAt.empty());
        line.clock.advance(1ms);
        EXPECT_FALSE(line.text.has_value());
        ASSERT_EQ(line.clearedAt.size(), 1u);
        EXPECT_EQ(line.clearedAt[0], c.expected);
        EXPECT_EQ(line.clock.pending(), 0);
    }
}

TEST(KeyedClearTimer, WhicheverDisplayEndsFirstClearsForBoth) {
    Line line;
    line.addDisplay(2600ms);
    line.addDisplay(5000ms);
    line.set(QStringLiteral("Applied."));
    // Passes both ends, 2600 and 5000, so a second clear would show up in the record.
    line.clock.advance(10s);
    ASSERT_EQ(line.clearedAt.size(), 1u);
    EXPECT_EQ(line.clearedAt[0], 2600ms);
    EXPECT_EQ(line.clock.pending(), 0); // the slower wait was cancelled by the cleared line
}

TEST(KeyedClearTimer, HidingCancelsAndShowingAgainStartsAFreshWait) {
    Line line;
    KeyedClearTimer& display = line.addDisplay(1000ms);
    line.set(QStringLiteral("Cancelled."));
    line.clock.advance(600ms);
    display.setShown(false);
    EXPECT_FALSE(display.waiting());
    // Far beyond the 400 ms that were left when the display was hidden.
    line.clock.advance(5000ms);
    EXPECT_TRUE(line.clearedAt.empty());
    EXPECT_EQ(line.text, QStringLiteral("Cancelled."));

    display.setShown(true); // at 5600
    line.clock.advance(999ms);
    EXPECT_TRUE(line.clearedAt.empty());
    line.clock.advance(1ms);
    ASSERT_EQ(line.clearedAt.size(), 1u);
    // 600 before hiding, 5000 hidden, then a whole new 1000.
    EXPECT_EQ(line.clearedAt[0], 6600ms);
}

// Real timers: the main thread is busy past the end of the first wait, so its timer is already
// due when the next sentence replaces it.
TEST(KeyedClearTimer, AReplacedWaitThatIsAlreadyDueNeverClears) {
    int clears = 0;
    KeyedClearTimer display(500ms, [&clears] { ++clears; });
    display.setText(QStringLiteral("First."));
    // Sleeping runs no event loop, so the 500 ms timer expires without being delivered.
    QThread::msleep(600);
    display.setText(QStringLiteral("Second."));
    // Gives a leftover timeout several chances to arrive, long before the second wait can end.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(clears, 0);
    EXPECT_TRUE(display.waiting());
    ASSERT_TRUE(awaitCondition([&] { return clears > 0; }));
    EXPECT_EQ(clears, 1);
    EXPECT_FALSE(display.waiting());
}

TEST(KeyedClearTimer, NothingShownStartsNoWait) {
    Line line;
    KeyedClearTimer& display = line.addDisplay(1000ms);
    display.setShown(false);
    display.setShown(true);
    EXPECT_FALSE(display.waiting());
    line.set(QStringLiteral("Done."));
    // Cleared by hand, so nothing is recorded; an entry in clearedAt could come only from a timer.
    line.set(std::nullopt);
    EXPECT_FALSE(display.waiting());
    line.clock.advance(2000ms);
    EXPECT_TRUE(line.clearedAt.empty());
}

} // namespace
