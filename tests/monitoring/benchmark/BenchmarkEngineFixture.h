#pragma once

#include "core/Defaults.h"
#include "monitoring/BenchmarkEngine.h"
#include "monitoring/BenchmarkHistoryStore.h"
#include "platform/PlatformFactsFake.h"
#include "platform/ThermalStateSourceFake.h"
#include "support/TestSupport.h"

#include <QSemaphore>
#include <QTimeZone>
#include <array>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

struct BenchmarkEngineTestAccess {
    static QFuture<void> checkSchedule(BenchmarkEngine& engine) { return engine.checkSchedule(); }
    static std::optional<QDateTime> lastAttemptDay(const BenchmarkEngine& engine) {
        return engine.m_lastAttemptDay;
    }
};

// Waits until every save and delete queued on the history worker so far has landed.
inline void flushHistoryWorker() {
    const QFuture<void> marker =
        BenchmarkHistoryStore::deleteInBackground(QStringLiteral("/nonexistent/marker"));
    ASSERT_TRUE(await(marker));
}

inline QDateTime utc(const char* iso) {
    QDateTime t = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
    t.setTimeSpec(Qt::UTC);
    return t;
}

// A benchmark engine on stub measurements, a hand-set clock and zone, a fake thermal state,
// load and processor count, in a home of its own; audit lines are captured.
class BenchmarkEngineTest : public ::testing::Test {
protected:
    BenchmarkEngineTest() {
        PlatformFacts::setCurrent(&facts);
        ThermalStateSource::setCurrent(&thermal);
        BenchmarkEngine::setLoadReader([this] { return load; });
    }
    ~BenchmarkEngineTest() override {
        // A held measurement must not outlive the test.
        holding = false;
        gate.release(100);
        awaitCondition([this] { return !engine || !engine->isRunning(); }, 5000);
        engine.reset();
        flushHistoryWorker();
        BenchmarkEngine::setLoadReader(nullptr);
        ThermalStateSource::setCurrent(nullptr);
        PlatformFacts::setCurrent(nullptr);
    }

    Defaults settings() const { return Defaults::standard(); }

    BenchmarkEngine::Environment environment() {
        BenchmarkEngine::Environment env{.settings = Defaults::standard()};
        const auto stub = [this](int i) {
            return [this, i] {
                if (i == 0 && holding) gate.acquire();
                return scores[size_t(i)];
            };
        };
        env.singleCore = stub(0);
        env.multiCore = stub(1);
        env.memoryBandwidth = stub(2);
        env.disk = stub(3);
        env.clock = [this] { return now; };
        env.zone = zone;
        return env;
    }

    BenchmarkEngine& make() {
        engine = std::make_unique<BenchmarkEngine>(environment());
        return *engine;
    }

    QStringList auditLines() const { return log.auditLines(); }

    TemporaryHome home;
    LogCapture log;
    PlatformFactsFake facts; // 8 processors
    ThermalStateSourceFake thermal;
    std::optional<double> load = 0.5;
    QDateTime now = utc("2025-03-05T10:00:00");
    QTimeZone zone = QTimeZone::utc();
    std::array<double, 4> scores = {10.0, 50.0, 20'000.0, 1'000.0}; // set before a run starts
    // While on, the single-core stub waits for the gate.
    std::atomic<bool> holding = false;
    QSemaphore gate;
    std::unique_ptr<BenchmarkEngine> engine;
};
