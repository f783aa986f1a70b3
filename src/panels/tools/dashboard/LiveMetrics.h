#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class ChangeEase;
class MetricMeter;
class StatTile;
class SystemMetrics;

// The dashboard's live card: CPU, GPU and memory meters (memory with a purge chip) over their
// short histories, then the download and upload tiles. While on screen it counts itself once as
// a viewer of the sampler, which samples only while someone watches.
class LiveMetrics : public QWidget {
    Q_OBJECT
public:
    LiveMetrics(SystemMetrics& metrics, bool clearing, std::function<void()> onClearRAM,
                QWidget* parent = nullptr);
    ~LiveMetrics() override;

    // A purge of inactive memory is in flight: the chip shows a spinner and takes no click.
    void setClearing(bool clearing);
    bool clearing() const { return m_clearing; }

    // A rate in KB/s: "%.1f MB/s" from 1024 on, else "%.0f KB/s".
    static QString formatRate(double kbps);

    // Brings the meters and tiles in line with the sampler.
    void refresh();

    bool counted() const { return m_counted; }
    MetricMeter* cpuMeter() const { return m_cpu; }
    MetricMeter* gpuMeter() const { return m_gpu; }
    MetricMeter* memoryMeter() const { return m_memory; }
    StatTile* downloadTile() const { return m_download; }
    StatTile* uploadTile() const { return m_upload; }
    QWidget* rateRow() const { return m_rates; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void count();
    void uncount();
    void refreshPurge();

    SystemMetrics& m_metrics;
    QPointer<SystemMetrics> m_counter; // the sampler, while it lives, for the last uncount
    bool m_clearing;
    std::function<void()> m_onClearRAM;
    bool m_counted = false;
    // What the meters and tiles were last handed.
    struct Shown {
        double cpu = -1, gpu = -1, mem = -1;
        QString gpuDetail, memDetail, down, up;
        qsizetype historySize = -1;
        qint64 lastId = -1;
    } m_shown;
    MetricMeter* m_cpu;
    MetricMeter* m_gpu;
    MetricMeter* m_memory;
    QWidget* m_rates;
    StatTile* m_download;
    StatTile* m_upload;
    ChangeEase* m_downEase;
    ChangeEase* m_upEase;
};
