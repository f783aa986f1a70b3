// A du that hangs, dies or cannot be found: the item keeps the size it showed (none at first,
// never a made-up "0B"), the scan ends, and the one sentence naming the item and the tool goes
// to the status line. A du that is only slow still gives its size.

#include "DiskSim.h"

#include "core/Log.h"

#include <functional>

namespace {

using namespace std::chrono_literals;

class DiskReadFailure : public DiskSim {
protected:
    void SetUp() override {
        DiskSim::SetUp();
        put("Library/Caches/org.example.app/blob", qsizetype{7} * 1024 * 1024);
    }
    static QString caches() { return home("Library/Caches/org.example.app"); }
    static DiskCleanupManager::Environment caching(CommandRunner::ReadBounds sizeReads) {
        DiskCleanupManager::Environment environment = over({item("user-caches")});
        environment.sizeReads = sizeReads;
        return environment;
    }
};

TEST_F(DiskReadFailure, KeepsTheSizeShownAndSaysWhichItemAndTool) {
    // Far below the minute a held fake waits, far above what a healthy du takes on a loaded machine.
    const CommandRunner::ReadBounds quick{10s};
    const struct {
        const char* name;
        std::function<void()> fault;
        CommandRunner::ReadBounds reads;
        const char* sentence;
    } cases[] = {
        {"du hangs", [] { MacSim::hold(QStringLiteral("du")); }, quick,
         "Couldn't measure App Caches: du did not answer."},
        {"du dies by a signal", [] { MacSim::setKnob(QStringLiteral("die-du"), QStringLiteral("TERM")); },
         kSizeReads, "Couldn't measure App Caches: du failed."},
        {"du is missing", [] { MacSim::takeAway(QStringLiteral("du")); }, kSizeReads,
         "Couldn't measure App Caches: du failed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MacSim::reset();
        DiskCleanupManager manager(caching(c.reads));
        QStringList reported;
        manager.setOnReadFailure([&reported](const QString& sentence) { reported << sentence; });

        c.fault();
        ASSERT_TRUE(await(manager.scan(), 60000));
        EXPECT_FALSE(manager.scanning());
        EXPECT_FALSE(manager.sizes().contains(QStringLiteral("user-caches")));
        EXPECT_EQ(manager.totalReclaimableBytes(), 0);
        EXPECT_EQ(reported, QStringList{QString::fromUtf8(c.sentence)});
        EXPECT_EQ(processesWithArgument(caches().toUtf8()), 0);

        MacSim::reset();
        ASSERT_TRUE(await(manager.scan()));
        EXPECT_EQ(manager.sizes().value(QStringLiteral("user-caches")), QStringLiteral("7.0M"));

        c.fault();
        ASSERT_TRUE(await(manager.scan(), 60000));
        EXPECT_EQ(manager.sizes().value(QStringLiteral("user-caches")), QStringLiteral("7.0M"));
        EXPECT_EQ(reported.size(), 2);
        EXPECT_EQ(reported.last(), QString::fromUtf8(c.sentence));
        EXPECT_EQ(processesWithArgument(caches().toUtf8()), 0);
    }
    MacSim::reset();
}

TEST_F(DiskReadFailure, ASlowDuThatFinishesGivesItsSize) {
    DiskCleanupManager manager(caching(kSizeReads));
    QStringList reported;
    manager.setOnReadFailure([&reported](const QString& sentence) { reported << sentence; });
    MacSim::hold(QStringLiteral("du"));
    const QFuture<void> scan = manager.scan();
    ASSERT_TRUE(awaitCondition([] { return MacSim::heldCount(QStringLiteral("du")) == 1; }));
    EXPECT_TRUE(manager.scanning());
    MacSim::release(QStringLiteral("du"));
    ASSERT_TRUE(await(scan));
    EXPECT_EQ(manager.sizes().value(QStringLiteral("user-caches")), QStringLiteral("7.0M"));
    EXPECT_TRUE(reported.isEmpty());
}

// A check whose tool never answers ends at its limit: the scan goes on to the other items and
// says which item and tool, and the item keeps what it showed.
TEST_F(DiskReadFailure, AHungCheckEndsTheScanWithItsSentence) {
    CleanupItem brew = item("homebrew-cache");
    brew.checkCommand = QStringLiteral("brew --version");
    DiskCleanupManager::Environment env = caching(kSizeReads);
    env.items << brew;
    env.checkReads = {200ms};
    DiskCleanupManager manager(env);
    QStringList reported;
    manager.setOnReadFailure([&reported](const QString& sentence) { reported << sentence; });
    MacSim::setKnob(QStringLiteral("hang-brew"));
    ASSERT_TRUE(await(manager.scan(), 60000));
    EXPECT_FALSE(manager.scanning());
    EXPECT_EQ(reported, QStringList{QStringLiteral("Couldn't measure Homebrew Cache: brew did not answer.")});
    EXPECT_EQ(manager.sizes().value(QStringLiteral("user-caches")), QStringLiteral("7.0M"));
    EXPECT_FALSE(manager.sizes().contains(brew.id));
    EXPECT_FALSE(manager.available().contains(brew.id));
    EXPECT_EQ(processesWithArgument("100000"), 0);
}

TEST_F(DiskReadFailure, AFailedMeasureAfterACleanIsReportedAndAuditedAsNone) {
    DiskCleanupManager manager(caching(kSizeReads));
    QStringList reported;
    manager.setOnReadFailure([&reported](const QString& sentence) { reported << sentence; });
    ASSERT_TRUE(await(manager.scan()));
    MacSim::setKnob(QStringLiteral("die-du"));
    LogCapture log;
    ASSERT_TRUE(await(manager.clean(item("user-caches"))));
    EXPECT_EQ(reported, QStringList{QStringLiteral("Couldn't measure App Caches: du failed.")});
    EXPECT_EQ(log.auditLines(),
              QStringList{Log::auditLine(QStringLiteral("cleanup.clean"),
                                         {{QStringLiteral("item"), QStringLiteral("user-caches")},
                                          {QStringLiteral("sizeBefore"), QStringLiteral("7.0M")},
                                          {QStringLiteral("sizeAfter"), QStringLiteral("-")},
                                          {QStringLiteral("exit"), QStringLiteral("0")}},
                                         Log::Outcome::ok)});
}

} // namespace
