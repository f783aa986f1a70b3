/*
 * Shows the sampler's figures in three meters and two rate tiles, and tells the sampler when
 * someone is watching. Each change in the sampler runs refresh(), which compares the new figures
 * with m_shown, the record of what was last handed over, and passes on only the differences. Show
 * and hide events drive count() and uncount(), whose shared flag keeps this widget to one
 * subscription at most.
 */
#include "panels/tools/dashboard/LiveMetrics.h"

#include "core/NumberFormat.h"
#include "core/SystemInfo.h"
#include "monitoring/SystemMetrics.h"
#include "panels/tools/dashboard/ChangeEase.h"
#include "panels/tools/dashboard/DashboardLogic.h"
#include "ui/Boxes.h"
#include "ui/Card.h"
#include "ui/MetricMeter.h"
#include "ui/StatTile.h"
#include "ui/Theme.h"

#include <QBoxLayout>
#include <QShowEvent>

using namespace DashboardLogic;

LiveMetrics::LiveMetrics(SystemMetrics& metrics, bool clearing, std::function<void()> onClearRAM,
                         QWidget* parent)
    : QWidget(parent), m_metrics(metrics), m_counter(&metrics), m_clearing(clearing),
      m_onClearRAM(std::move(onClearRAM)) {
    QVBoxLayout* column = Boxes::column(this, 21);

    auto* card = new Card(21);
    auto* meters = Boxes::column(card, 21);
    // The core count is read once and this detail line stays as it is; refresh() renews the GPU
    // and memory ones.
    m_cpu = new MetricMeter(0, QStringLiteral("CPU"), cpuDetail(SystemInfo::coreCount()), Theme::accent());
    m_gpu = new MetricMeter(0, QStringLiteral("GPU"), gpuDetail(0), Theme::gpuAccent());
    m_memory = new MetricMeter(0, QStringLiteral("Memory"), memoryDetail(0, 0), Theme::memAccent());
    for (MetricMeter* meter : {m_cpu, m_gpu, m_memory})
        meters->addWidget(meter);
    column->addWidget(card);

    auto* row = new QHBoxLayout;
    m_rates = Boxes::holder(row);
    row->setSpacing(21);
    const StatTile::PeakLabel peak = [](double value) { return formatRate(value); };
    m_download = new StatTile(QStringLiteral("Download"), formatRate(0), QStringLiteral("arrow.down.circle"),
                              false, {}, Theme::accent(), peak);
    m_upload = new StatTile(QStringLiteral("Upload"), formatRate(0), QStringLiteral("arrow.up.circle"), false,
                            {}, Theme::gpuAccent(), peak);
    row->addWidget(m_download, 1, Qt::AlignVCenter);
    row->addWidget(m_upload, 1, Qt::AlignVCenter);
    column->addWidget(m_rates);
    // What changed eases in, the rate's text: not the whole row, whose tiles, shadows and trends
    // would be repainted at every frame of the ease.
    m_downEase = new ChangeEase(m_download->valueView(), 200);
    m_upEase = new ChangeEase(m_upload->valueView(), 200);

    // The chip has to be set here directly: setClearing() would return early, as m_clearing
    // already holds the given state.
    refreshPurge();
    connect(&m_metrics, &SystemMetrics::changed, this, &LiveMetrics::refresh);
    refresh();
}

LiveMetrics::~LiveMetrics() {
    // Needed when the widget dies while still counted, since the base destructor can no longer
    // reach this class's hideEvent(). After an earlier hide it does nothing.
    uncount();
}

// For example, 1536 gives 1536 / 1024 = 1.5, so "1.5 MB/s", while 512 stays "512 KB/s".
QString LiveMetrics::formatRate(double kbps) {
    if (kbps >= 1024) return formatFixed(kbps / 1024, 1) + QStringLiteral(" MB/s");
    return formatFixed(kbps, 0) + QStringLiteral(" KB/s");
}

void LiveMetrics::setClearing(bool clearing) {
    if (clearing == m_clearing) return;
    m_clearing = clearing;
    refreshPurge();
}

void LiveMetrics::refreshPurge() {
    // The clearing flag is part of the action, so a change of state hands over a whole new one.
    // The callback is not moved out, because later calls need it again.
    m_memory->setAction(MetricMeter::Action{QStringLiteral("Purge"), QStringLiteral("Purge inactive memory"),
                                            QStringLiteral("wind"), m_clearing, m_onClearRAM});
}

namespace {
// Each setter re-lays its meter or tile out: only what really changed is handed on.
template <typename Widget, typename Value>
void setIfChanged(Widget* widget, void (Widget::*set)(const Value&), Value& shown, const Value& now) {
    if (now == shown) return;
    shown = now;
    (widget->*set)(now);
}
} // namespace

void LiveMetrics::refresh() {
    const QList<MetricPoint>& history = m_metrics.history();
    // The assignment inside the call records the value and passes it on in one step. The records
    // start at -1, outside the range of a percentage, so the first pass sets the meter.
    if (m_metrics.cpuPercent() != m_shown.cpu) m_cpu->setValue(m_shown.cpu = m_metrics.cpuPercent());
    if (m_metrics.gpuPercent() != m_shown.gpu) m_gpu->setValue(m_shown.gpu = m_metrics.gpuPercent());
    if (m_metrics.memUsedPercent() != m_shown.mem)
        m_memory->setValue(m_shown.mem = m_metrics.memUsedPercent());
    setIfChanged(m_gpu, &MetricMeter::setDetail, m_shown.gpuDetail, gpuDetail(m_metrics.gpuInUseBytes()));
    setIfChanged(m_memory, &MetricMeter::setDetail, m_shown.memDetail,
                 memoryDetail(m_metrics.memUsedBytes(), m_metrics.memTotalBytes()));
    // The size alone would miss a history that drops its oldest point for each new one: ids 1 to 3
    // becoming 2 to 4 keep the size 3, but the last id moves from 3 to 4.
    if (history.size() != m_shown.historySize ||
        (!history.isEmpty() && history.last().id != m_shown.lastId)) {
        m_shown.historySize = history.size();
        m_shown.lastId = history.isEmpty() ? -1 : history.last().id;
        m_cpu->setTrend(trend(history, &MetricPoint::cpu));
        m_gpu->setTrend(trend(history, &MetricPoint::gpu));
        m_memory->setTrend(trend(history, &MetricPoint::mem));
        m_download->setTrend(trend(history, &MetricPoint::netDown));
        m_upload->setTrend(trend(history, &MetricPoint::netUp));
    }

    const QString down = formatRate(m_metrics.netDownKBps());
    const QString up = formatRate(m_metrics.netUpKBps());
    // Null only before the first pass, as formatRate() never returns a null string. The first
    // texts therefore appear without easing.
    const bool first = m_shown.down.isNull();
    // The formatted texts are compared, not the raw rates, so a change too small to show plays
    // nothing. Both checks must come before setIfChanged(), which overwrites the records they
    // read.
    if (!first && down != m_shown.down) m_downEase->play();
    if (!first && up != m_shown.up) m_upEase->play();
    setIfChanged(m_download, &StatTile::setValue, m_shown.down, down);
    setIfChanged(m_upload, &StatTile::setValue, m_shown.up, up);
}

void LiveMetrics::count() {
    if (m_counted) return;
    m_counted = true;
    m_metrics.addSubscriber();
}

void LiveMetrics::uncount() {
    if (!m_counted) return;
    m_counted = false;
    // The QPointer is null once the sampler is destroyed, and then there is nothing left to
    // unsubscribe from.
    if (m_counter) m_counter->removeSubscriber();
}

void LiveMetrics::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window coming back from the Dock is spontaneous and changes nothing.
    if (!event->spontaneous()) count();
}

void LiveMetrics::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A spontaneous hide, such as minimising the window, keeps the subscription. Dropping it here
    // would lose it for good, since showEvent() ignores the spontaneous show that follows.
    if (!event->spontaneous()) uncount();
}
