#include "ui/NextTurn.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A view-like owner whose work counts its runs and may ask again from inside.
struct Owner : QObject {
    int runs = 0;
    bool askAgainOnce = false;
    NextTurn turn{this, [this] {
                      ++runs;
                      if (askAgainOnce) {
                          askAgainOnce = false;
                          turn.request();
                      }
                  }};
};

TEST(NextTurn, ManyRequestsRunOnceOnTheNextTurn) {
    Owner owner;
    for (int i = 0; i < 5; ++i)
        owner.turn.request();
    EXPECT_EQ(owner.runs, 0); // never within the asking turn
    EXPECT_TRUE(owner.turn.pending());
    ASSERT_TRUE(awaitCondition([&] { return !owner.turn.pending(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(owner.runs, 1);
}

TEST(NextTurn, ARequestWhileTheWorkRunsGetsATurnOfItsOwn) {
    Owner owner;
    owner.askAgainOnce = true;
    owner.turn.request();
    ASSERT_TRUE(awaitCondition([&] { return owner.runs == 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(owner.runs, 2);
    EXPECT_FALSE(owner.turn.pending());
}

TEST(NextTurn, NothingRunsOnceTheOwnerIsGone) {
    int runs = 0;
    auto owner = std::make_unique<QObject>();
    auto turn = std::make_unique<NextTurn>(owner.get(), [&runs] { ++runs; });
    turn->request();
    owner.reset(); // the work's context goes first; the timer outlives it here
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);
}

} // namespace
