/*
 * Checks the texts, buttons and nice values that PriorityLogic derives, using targets from the
 * real catalogue. The assertions sit in expectCards() and expectBusiestRows() so that one test can
 * run them under the default locale and another under a German one, with identical expectations.
 * The last test goes the other way and builds a snapshot from a PriorityManager whose runners
 * fail, with a file check of its own that records what it is asked.
 */
#include "panels/tools/priority/PriorityLogic.h"
#include "support/Builders.h"
#include "support/FailingRunner.h"
#include "support/ScopedLocale.h"

#include <gtest/gtest.h>

using namespace PriorityLogic;

namespace {

// A mistyped id is reported and answered with a blank target. Callers hold the reference, so the
// catalogue's list has to outlive the call.
const PriorityTarget& target(const char* id) {
    for (const PriorityTarget& t : PriorityCatalog::targets())
        if (t.id == QLatin1String(id)) return t;
    static const PriorityTarget none;
    ADD_FAILURE() << "no target " << id;
    return none;
}

void expectCards() {
    const PriorityTarget& docker = target("docker"); // suggests -5
    PrioritySnapshot s;
    s.processes = {
        build::namedProcess(10, QStringLiteral("sshd"), 3, 0, QStringLiteral("ssh")),
        build::namedProcess(20, QStringLiteral("com.docker.backend"), 0, 0, QStringLiteral("docker")),
        build::namedProcess(21, QStringLiteral("com.docker.vmnetd"), -5, 0, QStringLiteral("docker"))};
    EXPECT_EQ(running(s, docker).size(), 2);
    // Docker's two processes run at 0 and -5; the card shows one of these values, not their
    // average.
    EXPECT_EQ(currentNice(s, docker), 0);
    EXPECT_EQ(currentNice(s, target("firefox")), std::nullopt);

    QHash<QString, double> choices;
    EXPECT_EQ(niceBinding(choices, target("firefox"), std::nullopt), -5.0); // not running: the suggestion
    EXPECT_EQ(niceBinding(choices, docker, 0), 0.0);                        // running: its nice
    // A stored choice beats the current nice, 7 over 0, and is kept per target, so firefox below
    // is unaffected.
    setNiceBinding(choices, docker, 7);
    EXPECT_EQ(niceBinding(choices, docker, 0), 7.0);
    EXPECT_EQ(niceBinding(choices, target("firefox"), std::nullopt), -5.0);

    const struct {
        double value;
        // Halves round away from zero on both sides: -5.5 gives -6 and 6.5 gives 7.
        qint64 chosen;
    } rounding[] = {{-5.5, -6}, {6.5, 7}, {-0.4, 0}, {20, 20}, {-10, -10}};
    for (const auto& r : rounding)
        EXPECT_EQ(chosenNice(r.value), r.chosen) << r.value;

    EXPECT_EQ(pillText(0, std::nullopt), QStringLiteral("Not running"));
    // A count of zero wins even when a nice value is passed.
    EXPECT_EQ(pillText(0, -5), QStringLiteral("Not running"));
    EXPECT_EQ(pillText(3, -5), QStringLiteral("3 running · nice -5"));
    EXPECT_EQ(pillText(1, std::nullopt), QStringLiteral("1 running"));

    EXPECT_EQ(targetButton(docker), QStringLiteral("Boost"));
    EXPECT_EQ(targetButton(target("mediaanalysisd")), QStringLiteral("Yield"));
    // The warning starts strictly below -5, so the usual boost of -5 doesn't raise it.
    EXPECT_TRUE(showsWarning(-6));
    EXPECT_TRUE(showsWarning(-10));
    EXPECT_FALSE(showsWarning(-5));

    EXPECT_EQ(commandText(10, target("mediaanalysisd").pattern),
              QStringLiteral("renice 10 -p $(pgrep -f \"mediaanalysisd\")"));
    EXPECT_EQ(commandText(-5, docker.pattern), QStringLiteral("renice -5 -p $(pgrep -f \"com.docker\")"));
    // The quotes keep a pattern with a space as one argument to pgrep.
    EXPECT_EQ(commandText(-5, target("chrome").pattern),
              QStringLiteral("renice -5 -p $(pgrep -f \"Google Chrome\")"));
}

void expectBusiestRows() {
    // The number is padded to five characters with one decimal, so one-digit and three-digit loads
    // line up.
    EXPECT_EQ(cpuText(3.2), QStringLiteral("  3.2%"));
    EXPECT_EQ(cpuText(123.45), QStringLiteral("123.5%"));
    EXPECT_TRUE(cpuAccent(50.0));
    EXPECT_FALSE(cpuAccent(49.9));
    EXPECT_EQ(nicePill(0), std::nullopt);
    EXPECT_EQ(nicePill(-5), QStringLiteral("nice -5"));

    const RowButton boost{QStringLiteral("Boost"), -5, true,
                          QStringLiteral("Raise priority (nice −5) — needs admin")};
    const RowButton yield{QStringLiteral("Yield"), 10, true,
                          QStringLiteral("Lower priority (nice 10) so it stops hogging CPU")};
    const RowButton reset{QStringLiteral("Reset"), 0, true, QStringLiteral("Back to the default (nice 0)")};
    // Takes its button by value, so boost and yield stay enabled for the next comparison.
    auto off = [](RowButton b) {
        b.enabled = false;
        return b;
    };
    // The button whose nice equals the current one is disabled, not removed. Reset is the
    // exception: at 0 it is left out.
    EXPECT_EQ(rowButtons(-5), (QList<RowButton>{off(boost), yield, reset}));
    EXPECT_EQ(rowButtons(0), (QList<RowButton>{boost, yield}));
    EXPECT_EQ(rowButtons(10), (QList<RowButton>{boost, off(yield), reset}));
    // Help texts use the true minus sign U+2212, unlike the pills and commands, which keep the
    // ASCII hyphen.
    EXPECT_TRUE(boost.help.contains(QChar(0x2212)));

    // The load is cut, not rounded: 49.9 is read as 49, and 0.7 below as 0.
    EXPECT_EQ(liveAccessibilityLabel(build::namedProcess(812, QStringLiteral("WindowServer"), -5, 49.9)),
              QStringLiteral("WindowServer, pid 812, 49 percent CPU, nice -5"));
    // Far beyond any integer type: printed, not converted.
    EXPECT_EQ(liveAccessibilityLabel(build::namedProcess(7, QStringLiteral("x"), 0, 1e20)),
              QStringLiteral("x, pid 7, 100000000000000000000 percent CPU, nice 0"));
    EXPECT_EQ(liveAccessibilityLabel(build::namedProcess(7, QStringLiteral("x"), 0, 0.7)),
              QStringLiteral("x, pid 7, 0 percent CPU, nice 0"));
    EXPECT_EQ(emptyLiveText(true), QStringLiteral("Scanning…"));
    EXPECT_EQ(emptyLiveText(false), QStringLiteral("No processes found."));
    EXPECT_EQ(resetMessage(),
              QStringLiteral("Sets every known process back to nice 0 and removes all \"Apply at "
                             "login\" LaunchAgents."));
}

} // namespace

TEST(PriorityLogic, CardsAndBusiestRows) {
    expectCards();
    expectBusiestRows();
}

TEST(PriorityLogic, TheSameUnderAGermanLocale) {
    // German writes 3.2 as 3,2, so a number formatted through the default locale would fail the
    // shared checks.
    ZENLAR_UNDER_GERMAN_LOCALE(german);
    expectCards();
    expectBusiestRows();
}

TEST(PriorityLogic, SnapshotAsksTheCheckForEachTargetsAgentFile) {
    PriorityManager manager{withFailingRunners(PriorityManager::Environment{})};
    QStringList asked;
    // The check is called once per target with that target's file path. Only the path for ssh gets
    // a yes, so only its id may end up in agentsPresent.
    const PrioritySnapshot s = PrioritySnapshot::of(manager, [&](const QString& path) {
        asked << path;
        return path == manager.plistPath(QStringLiteral("ssh"));
    });
    EXPECT_EQ(asked.size(), PriorityCatalog::targets().size());
    EXPECT_EQ(s.agentsPresent, QSet<QString>{QStringLiteral("ssh")});
}
