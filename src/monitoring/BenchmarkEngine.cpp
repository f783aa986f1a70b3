#include "monitoring/BenchmarkEngine.h"

#include "core/Background.h"
#include "core/Log.h"
#include "core/NumberFormat.h"
#include "monitoring/Bench.h"
#include "monitoring/BenchmarkHistoryStore.h"
#include "platform/PlatformFacts.h"
#include "platform/ThermalStateSource.h"

#include <QUuid>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>

namespace {

const QString kDailyKey = QStringLiteral("benchmark.daily");
const QString kHourKey = QStringLiteral("benchmark.dailyHour");
const int kDefaultHour = 12;
const QString kLastAttemptKey = QStringLiteral("benchmark.lastAttemptDay");

const std::array<QString, 4> kTasks = {QStringLiteral("Single-core CPU"), QStringLiteral("Multi-core CPU"),
                                       QStringLiteral("Memory bandwidth"), QStringLiteral("Disk I/O")};
const size_t kDiskStep = 3;

std::optional<double> systemLoad() {
    double loads[3] = {0, 0, 0};
    if (getloadavg(loads, 3) < 1) return std::nullopt;
    return loads[0];
}

BenchmarkEngine::LoadReader& loadReader() {
    static BenchmarkEngine::LoadReader reader;
    return reader;
}

} // namespace

BenchmarkEngine::Environment BenchmarkEngine::system() {
    Environment env{
        &Bench::singleCore,
        &Bench::multiCore,
        &Bench::memoryBandwidth,
        &Bench::disk,
        [] { return QDateTime::currentDateTime(); },
        QTimeZone::systemTimeZone(),
        Defaults::standard(),
        &Bench::removeStaleScratchFiles,
    };
    return env;
}

BenchmarkEngine::BenchmarkEngine(Environment environment, QObject* parent)
    : QObject(parent), m_env(std::move(environment)) {
    // Read as stored: none of the writers' change handling runs and nothing is written back.
    m_dailyEnabled = m_env.settings.boolValue(kDailyKey, false);
    // An hour outside the day (a hand edit) is kept as it is: the schedule then finds no due
    // time, rather than running at an hour nobody chose.
    m_dailyHour = m_env.settings.intValue(kHourKey, kDefaultHour);
    if (m_env.settings.contains(kLastAttemptKey))
        m_lastAttemptDay = BenchmarkHistoryStore::parseDate(m_env.settings.stringValue(kLastAttemptKey));
    m_history = BenchmarkHistoryStore::load();
    if (m_dailyEnabled) startScheduleTimer();
}

BenchmarkEngine::~BenchmarkEngine() = default;

void BenchmarkEngine::setResults(const QList<BenchmarkResult>& results) {
    m_results = results;
    emit changed();
}

void BenchmarkEngine::setDailyEnabled(bool on) {
    m_dailyEnabled = on;
    m_env.settings.setBool(kDailyKey, on);
    if (on) {
        startScheduleTimer();
    } else {
        m_scheduleTimer.reset();
        m_scheduleNote.reset();
    }
    emit changed();
}

void BenchmarkEngine::setDailyHour(int hour) {
    m_dailyHour = hour;
    m_env.settings.setInt(kHourKey, hour);
    setLastAttemptDay(std::nullopt);
    m_scheduleNote.reset();
    emit changed();
}

void BenchmarkEngine::setLastAttemptDay(const std::optional<QDateTime>& day) {
    m_lastAttemptDay = day;
    if (day)
        m_env.settings.setString(kLastAttemptKey,
                                 day->toOffsetFromUtc(day->offsetFromUtc()).toString(Qt::ISODate));
    else
        m_env.settings.remove(kLastAttemptKey);
}

void BenchmarkEngine::startScheduleTimer() {
    if (m_scheduleTimer) return;
    m_scheduleTimer = std::make_unique<QTimer>();
    m_scheduleTimer->setInterval(std::chrono::milliseconds(qint64(m_checkInterval * 1000)));
    connect(m_scheduleTimer.get(), &QTimer::timeout, this, [this] { checkSchedule(); });
    m_scheduleTimer->start();
}

QFuture<void> BenchmarkEngine::run(const QString& label, BenchmarkRecord::Trigger trigger) {
    if (m_isRunning) return Background::ready();
    m_isRunning = true;
    m_progress = 0;
    m_currentTask = kTasks[0];
    emit changed();

    const std::array<const std::function<double()>*, 4> measurements = {&m_env.singleCore, &m_env.multiCore,
                                                                        &m_env.memoryBandwidth, &m_env.disk};
    auto scores = std::make_shared<Scores>();
    const auto measure = [this, measurements, scores](size_t step) {
        std::function<double()> work = *measurements[step];
        // What a run killed during its disk stage left would stay in the temporary folder for good.
        if (step == kDiskStep && m_env.removeStaleScratch)
            work = [sweep = m_env.removeStaleScratch, disk = std::move(work)] {
                sweep();
                return disk();
            };
        return Background::run(this, std::move(work), [this, step, scores](double score) {
            (*scores)[step] = score;
            if (step + 1 == kTasks.size()) return;
            m_progress = 0.25 * double(step + 1);
            m_currentTask = kTasks[step + 1];
            emit changed();
        });
    };
    return Background::each(this, std::array<size_t, 4>{0, 1, 2, 3}, measure)
        .then(this, [this, label, trigger, scores] { finishRun(label, trigger, *scores); });
}

void BenchmarkEngine::finishRun(const QString& label, BenchmarkRecord::Trigger trigger,
                                const Scores& scores) {
    const auto& [singleCore, multiCore, memoryBandwidth, disk] = scores;
    m_progress = 1;
    if (trigger == BenchmarkRecord::Trigger::manual) {
        ++m_counter;
        m_results.append({m_counter, label, singleCore, multiCore, memoryBandwidth, disk});
    }
    m_history.append(
        {QUuid::createUuid(), m_env.clock(), trigger, singleCore, multiCore, memoryBandwidth, disk});
    BenchmarkHistoryStore::saveInBackground(m_history);
    Log::audit(QStringLiteral("benchmark.run"),
               {{QStringLiteral("trigger"), rawValue(trigger)},
                {QStringLiteral("overall"),
                 formatFixed(overallScore(singleCore, multiCore, memoryBandwidth, disk), 0)}},
               Log::Outcome::ok);
    m_isRunning = false;
    m_currentTask.clear();
    emit changed();
}

QString BenchmarkEngine::nextLabel() const {
    if (m_results.isEmpty()) return QStringLiteral("Baseline");
    if (m_results.size() == 1) return QStringLiteral("After tweaks");
    return QStringLiteral("Run ") + QString::number(m_results.size() + 1);
}

std::optional<BenchmarkResult> BenchmarkEngine::latest() const {
    if (m_results.isEmpty()) return std::nullopt;
    return m_results.last();
}

std::optional<BenchmarkResult> BenchmarkEngine::baseline() const {
    if (m_results.isEmpty()) return std::nullopt;
    return m_results.first();
}

QFuture<void> BenchmarkEngine::clearHistory() {
    m_history.clear();
    emit changed();
    return BenchmarkHistoryStore::deleteInBackground();
}

BenchmarkEngine::Attempt BenchmarkEngine::attemptOn(const QDateTime& now) const {
    if (!m_lastAttemptDay) return Attempt::none;
    const qint64 ahead =
        now.toTimeZone(m_env.zone).date().daysTo(m_lastAttemptDay->toTimeZone(m_env.zone).date());
    // A clock set back a day must not run today's again now and once more when the real day
    // returns; one further ahead was taken from a wrong clock.
    if (ahead == 0 || ahead == 1) return Attempt::today;
    return ahead > 1 ? Attempt::clockError : Attempt::none;
}

std::optional<QDateTime> BenchmarkEngine::nextDueDate() const {
    if (!m_dailyEnabled) return std::nullopt;
    const QDateTime now = m_env.clock();
    auto due = dueTime(now, m_dailyHour, m_env.zone);
    if (!due) return std::nullopt;
    // Today's run is still to come while its window is open and it has not been tried: a
    // postponed run is retried today, not tomorrow.
    if (attemptOn(now) != Attempt::today && double(due->msecsTo(now)) / 1000.0 <= m_graceWindow) return due;
    // One day after due: the same wall time on the next day (03:00 after a spring-forward day
    // whose due time was moved there), resolved like the due time itself.
    const QDateTime local = due->toTimeZone(m_env.zone);
    return firstMoment(local.date().addDays(1), local.time(), m_env.zone);
}

QFuture<void> BenchmarkEngine::checkSchedule() {
    if (!m_dailyEnabled || m_isRunning) return Background::ready();
    const QDateTime now = m_env.clock();
    const Attempt attempt = attemptOn(now);
    if (attempt == Attempt::clockError) setLastAttemptDay(std::nullopt);
    const auto due = dueTime(now, m_dailyHour, m_env.zone);
    if (!due || now < *due || attempt == Attempt::today) return Background::ready();

    if (double(due->msecsTo(now)) / 1000.0 > m_graceWindow) {
        setLastAttemptDay(now);
        m_scheduleNote = QStringLiteral("Missed today's run — the Mac was asleep or busy past the window.");
        Log::audit(QStringLiteral("benchmark.skipped"),
                   {{QStringLiteral("reason"), QStringLiteral("outside grace window")}},
                   Log::Outcome::skipped);
        emit changed();
        return Background::ready();
    }
    if (const auto reason = busyReason()) {
        m_scheduleNote = QStringLiteral("Waiting — ") + *reason + QStringLiteral(". Will retry shortly.");
        emit changed();
        return Background::ready();
    }
    setLastAttemptDay(now);
    m_scheduleNote.reset();
    emit changed();
    return run(QString(), BenchmarkRecord::Trigger::scheduled);
}

std::optional<QString> BenchmarkEngine::busyReason() {
    if (ThermalStateSource::current().state() != ThermalStateSource::Nominal)
        return QStringLiteral("the Mac is warm");
    const int cores = std::max(1, PlatformFacts::current().activeProcessorCount());
    const LoadReader& reader = loadReader();
    const std::optional<double> load = reader ? reader() : systemLoad();
    if (load && *load > cores * 0.6)
        return QStringLiteral("the system is busy (load ") + formatFixed(*load, 1) + QLatin1Char(')');
    return std::nullopt;
}

void BenchmarkEngine::setLoadReader(LoadReader reader) {
    loadReader() = std::move(reader);
}

std::optional<QDateTime> BenchmarkEngine::dueTime(const QDateTime& now, int hour, const QTimeZone& zone) {
    // Checked before any date is built: an invalid QTime would silently become midnight.
    if (hour < 0 || hour > 23) return std::nullopt;
    return firstMoment(now.toTimeZone(zone).date(), QTime(hour, 0), zone);
}

std::optional<QDateTime> BenchmarkEngine::firstMoment(const QDate& day, const QTime& time,
                                                      const QTimeZone& zone) {
    if (!day.isValid() || !time.isValid()) return std::nullopt;
    // The wanted wall-clock time, counted in seconds as if it were UTC.
    const qint64 wall = QDateTime(day, time, Qt::UTC).toSecsSinceEpoch();
    const QDateTime from = QDateTime::fromSecsSinceEpoch(wall - qint64{2} * 86'400, Qt::UTC);
    const QDateTime to = QDateTime::fromSecsSinceEpoch(wall + qint64{2} * 86'400, Qt::UTC);
    const QTimeZone::OffsetDataList transitions = zone.transitions(from, to);
    const auto offsetAt = [&zone](qint64 instant) {
        return zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(instant, Qt::UTC));
    };

    // Every instant whose wall time in the zone is the wanted one; the earliest is the first
    // occurrence of a repeated hour (Qt itself picks the later one).
    QList<int> offsets = {offsetAt(from.toSecsSinceEpoch()), offsetAt(to.toSecsSinceEpoch())};
    for (const QTimeZone::OffsetData& t : transitions)
        offsets.append(t.offsetFromUtc);
    std::optional<qint64> first;
    for (const int offset : offsets) {
        const qint64 instant = wall - offset;
        if (offsetAt(instant) == offset && (!first || instant < *first)) first = instant;
    }
    if (first) return QDateTime::fromSecsSinceEpoch(*first, zone);

    // Inside a daylight-saving gap, where Qt gives an invalid or misplaced time: the first
    // moment after the gap.
    for (const QTimeZone::OffsetData& t : transitions) {
        const qint64 at = t.atUtc.toSecsSinceEpoch();
        if (at + offsetAt(at - 1) <= wall && wall < at + t.offsetFromUtc)
            return QDateTime::fromSecsSinceEpoch(at, zone);
    }
    return std::nullopt;
}
