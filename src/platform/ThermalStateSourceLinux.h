#pragma once

#include "platform/ThermalStateSource.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

// On Linux: the zones of /sys/class/thermal, each zone's temp against its trip points. At or
// above an "active" trip is fair, "passive" serious, "hot" or "critical" critical; the highest
// zone wins. No zones, no trips, or a zone whose files do not read: nominal.
// A thread of its own re-reads the zones every few seconds; state() answers from the last
// reading and changed() reaches the main thread when the state moves.
class ThermalStateSourceLinux : public ThermalStateSource {
    Q_OBJECT
public:
    struct Options {
        QString root = QStringLiteral("/"); // the folder that stands for "/"
        bool poll = false;                  // start the polling thread at once
        std::chrono::milliseconds interval{5000};
    };

    explicit ThermalStateSourceLinux(const Options& options);
    ThermalStateSourceLinux();
    ~ThermalStateSourceLinux() override;

    int state() const override { return m_state.load(std::memory_order_acquire); }

    // Reads the zones once and publishes what it finds; tests drive it directly.
    void poll();
    void startPolling();

    // The state of the zones under `root` (pure reading, no publishing).
    static int readState(const QString& root);

private:
    void run();

    QString m_root;
    std::chrono::milliseconds m_interval;
    std::atomic<int> m_state{Nominal};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};
