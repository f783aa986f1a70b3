/*
 * Turns benchmark results and history into the texts, percentages, rows and axes that a panel
 * shows. BenchmarkSnapshot::of reads the engine's state once, and the functions that take a
 * snapshot work on that copy, so their answers agree with each other. The gain functions compare
 * the first result with the last, while recentRows compares neighbouring history records. An empty
 * optional means there is nothing to show, such as a change without a usable base. niceAxis and
 * dateAxis choose round steps for the charts, and tickLabel prints a value with the decimals its
 * step needs.
 */
#include "panels/tools/benchmark/BenchmarkLogic.h"

#include "core/NumberFormat.h"
#include "monitoring/BenchmarkEngine.h"
#include "ui/DateTexts.h"

#include <cmath>

BenchmarkSnapshot BenchmarkSnapshot::of(const BenchmarkEngine& engine) {
    // The fields hold values, so the snapshot does not follow the engine; a later state needs a
    // new one.
    BenchmarkSnapshot s;
    s.results = engine.results();
    s.isRunning = engine.isRunning();
    s.progress = engine.progress();
    s.currentTask = engine.currentTask();
    s.history = engine.history();
    s.dailyEnabled = engine.dailyEnabled();
    s.dailyHour = engine.dailyHour();
    s.scheduleNote = engine.scheduleNote();
    s.nextLabel = engine.nextLabel();
    s.nextDueDate = engine.nextDueDate();
    return s;
}

std::optional<BenchmarkResult> BenchmarkSnapshot::baseline() const {
    // first() must not be called on an empty list. With a single result, baseline and latest are
    // the same one.
    if (results.isEmpty()) return std::nullopt;
    return results.first();
}

std::optional<BenchmarkResult> BenchmarkSnapshot::latest() const {
    if (results.isEmpty()) return std::nullopt;
    return results.last();
}

namespace BenchmarkLogic {

QString wholeNumber(double value) {
    // Adding 0 turns the -0 of a small negative into 0.
    return formatFixed(std::trunc(value) + 0.0, 0);
}

QString runTitle(const BenchmarkSnapshot& s) {
    if (s.isRunning) return QStringLiteral("Running…");
    // From the third run on the label already reads "Run 3".
    if (s.results.size() >= 2) return s.nextLabel;
    // With no result or one result the label is a bare name and needs the word in front.
    return QStringLiteral("Run ") + s.nextLabel;
}

bool showsHint(const BenchmarkSnapshot& s) {
    return !s.isRunning && s.results.size() <= 1;
}

namespace {

// The change from `base` to `now` in percent, when the two results differ and the base is positive.
std::optional<double> percentChange(const BenchmarkSnapshot& s, double base, double now) {
    const std::optional<BenchmarkResult> first = s.baseline();
    const std::optional<BenchmarkResult> last = s.latest();
    // The ids are compared, not the scores, so two runs with equal scores still give a change of
    // 0, while a single run gives none. Writing the test as !(base > 0) also rejects NaN. A base
    // of 200 and a new value of 250 give 25.
    if (!first || !last || first->id == last->id || !(base > 0)) return std::nullopt;
    return (now - base) / base * 100;
}

} // namespace

std::optional<Change> overallGain(const BenchmarkSnapshot& s) {
    // The arguments below call first() and last() before percentChange can check anything, so the
    // empty list has to be stopped here.
    if (s.results.isEmpty()) return std::nullopt;
    const std::optional<double> pct =
        percentChange(s, overallScore(s.results.first()), overallScore(s.results.last()));
    if (!pct) return std::nullopt;
    // The direction comes from the unrounded percentage, and no change at all counts as up.
    return Change{formatFixed(*pct, 1, {.sign = true}) + QStringLiteral("% overall vs baseline"), *pct >= 0};
}

QString gainSymbol(const Change& gain) {
    return gain.up ? QStringLiteral("arrow.up.right") : QStringLiteral("arrow.down.right");
}

double value(const BenchmarkResult& result, Field field) {
    switch (field) {
    case Field::singleCore:
        return result.singleCore;
    case Field::multiCore:
        return result.multiCore;
    case Field::memoryBandwidth:
        return result.memoryBandwidth;
    case Field::disk:
        return result.disk;
    }
    // Reached only by a value outside the enumerators. Without a default label, compilers can warn
    // when a new field has no case.
    return 0;
}

std::optional<Change> metricDelta(const BenchmarkSnapshot& s, Field field) {
    if (s.results.isEmpty()) return std::nullopt;
    const std::optional<double> pct =
        percentChange(s, value(s.results.first(), field), value(s.results.last(), field));
    if (!pct) return std::nullopt;
    return Change{formatFixed(*pct, 0, {.sign = true}) + QStringLiteral("%"), *pct >= 0};
}

const QList<MetricRow>& metricRows() {
    static const QList<MetricRow> rows = {{QStringLiteral("Single-core"), Field::singleCore},
                                          {QStringLiteral("Multi-core"), Field::multiCore},
                                          {QStringLiteral("Memory"), Field::memoryBandwidth},
                                          {QStringLiteral("Disk"), Field::disk}};
    return rows;
}

QString metricValue(double value) {
    return formatFixed(value, 0);
}

QString pillSymbol(bool up) {
    return up ? QStringLiteral("arrow.up") : QStringLiteral("arrow.down");
}

QList<BenchmarkRecord> timelinePoints(const QList<BenchmarkRecord>& history) {
    constexpr qsizetype kMost = 60;
    if (history.size() <= kMost) return history;
    // With 75 records the copy starts at index 15, which drops the oldest and keeps the order.
    return history.mid(history.size() - kMost);
}

QList<RecentRow> recentRows(const QList<BenchmarkRecord>& history) {
    constexpr qsizetype kMost = 8;
    QList<RecentRow> rows;
    const qsizetype n = history.size();
    // Ten records give indices 9 down to 2; with fewer than eight the loop ends at 0. The last row
    // is still compared with the record before it, even though that one gets no row.
    for (qsizetype i = n - 1; i >= 0 && i >= n - kMost; --i) {
        RecentRow row{history[i], std::nullopt};
        if (i > 0) {
            const double previous = overallScore(history[i - 1]);
            // Without a positive previous score the change stays empty instead of dividing by
            // zero. Going from 400 to 380 gives -5.
            if (previous > 0) row.deltaPct = (overallScore(history[i]) - previous) / previous * 100;
        }
        rows << row;
    }
    return rows;
}

QString deltaText(double deltaPct) {
    return formatFixed(deltaPct, 0, {.sign = true}) + QStringLiteral("%");
}

QString triggerSymbol(BenchmarkRecord::Trigger trigger) {
    return trigger == BenchmarkRecord::Trigger::scheduled ? QStringLiteral("clock")
                                                          : QStringLiteral("hand.tap");
}

QString triggerWord(BenchmarkRecord::Trigger trigger) {
    return trigger == BenchmarkRecord::Trigger::scheduled ? QStringLiteral("Scheduled")
                                                          : QStringLiteral("Manual");
}

QStringList hourLabels() {
    QStringList labels;
    for (int hour = 0; hour < 24; ++hour)
        labels << QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
    return labels;
}

std::optional<int> hourIndex(int hour) {
    // hourLabels lists the hours from 0 in order, so an hour is its own index; a new first entry
    // there would shift this.
    if (hour < 0 || hour > 23) return std::nullopt;
    return hour;
}

std::optional<QString> nextDueText(const BenchmarkSnapshot& s, const DateTexts& dates) {
    if (!s.nextDueDate) return std::nullopt;
    return QStringLiteral("Next: ") + dates.nextDue(*s.nextDueDate);
}

ValueAxis niceAxis(double maximum) {
    // The negated test also catches NaN. These values must not reach the logarithm below, which
    // needs a positive, finite number.
    if (!(maximum > 0) || !std::isfinite(maximum)) return {1, 1, {0, 1}};
    // For a maximum of 1200, rough is 240, magnitude 100 and normal 2.4. The next round factor is
    // 2.5, so the step is 250 and five steps reach a top of 1250.
    const double rough = maximum / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    const double normal = rough / magnitude;
    const double nice = normal <= 1 ? 1 : normal <= 2 ? 2 : normal <= 2.5 ? 2.5 : normal <= 5 ? 5 : 10;
    const double step = nice * magnitude;
    // The small subtraction keeps a rounding error in the division from adding an empty step when
    // the maximum is already a multiple of the step.
    const int steps = std::max(1, static_cast<int>(std::ceil(maximum / step - 1e-9)));
    ValueAxis axis{steps * step, step, {}};
    // Multiplying instead of adding up keeps errors from building, and the last tick equals the
    // top exactly.
    for (int i = 0; i <= steps; ++i)
        axis.ticks << i * step;
    return axis;
}

QString tickLabel(double value, double step) {
    int decimals = 0;
    // Counts how often the step must be multiplied by ten to become whole: 250 needs no decimals,
    // 2.5 needs one and 0.25 two, with six as the limit.
    for (double scaled = step;
         decimals < 6 && std::abs(scaled - std::round(scaled)) > 1e-9 * std::max(1.0, scaled); scaled *= 10)
        ++decimals;
    // wholeNumber truncates, so a value a hair under 300 has to be rounded first or it would print
    // as 299.
    return decimals == 0 ? wholeNumber(std::round(value)) : formatFixed(value, decimals);
}

DateAxis dateAxis(const QDateTime& first, const QDateTime& last, const QTimeZone& zone) {
    // The two moments may come in either order. If one is invalid, the axis goes back without
    // marks before any date arithmetic.
    DateAxis axis{std::min(first, last), std::max(first, last), {}};
    if (!axis.from.isValid() || !axis.to.isValid()) return axis;
    if (axis.from == axis.to) {
        axis.from = axis.from.addSecs(qint64{-12} * 3600);
        axis.to = axis.to.addSecs(qint64{12} * 3600);
    }
    const double days = double(axis.from.secsTo(axis.to)) / 86400.0;
    constexpr double kAbout = 5; // at most this many marks per span
    const QDate start = axis.from.toTimeZone(zone).date();
    const QDate end = axis.to.toTimeZone(zone).date();
    const auto add = [&](const QDate& day) {
        // Midnight of the first day usually lies before the range starts, so marks outside it are
        // dropped here and the loops below need not check.
        const std::optional<QDateTime> mark = BenchmarkEngine::firstMoment(day, QTime(0, 0), zone);
        if (mark && *mark >= axis.from && *mark <= axis.to) axis.marks << *mark;
    };
    for (int step : {1, 2, 3, 5, 7, 14}) {
        // Takes the first step that gives five intervals or fewer: 12 days make 12, 6 and then 4,
        // so the step is 3. Spans up to 70 days end in this loop.
        if (days / step > kAbout) continue;
        // Days are picked by their Julian day number, not counted from the start, so the marks
        // stay on the same dates when the range moves.
        for (QDate day = start; day <= end; day = day.addDays(1))
            if (day.toJulianDay() % step == 0) add(day);
        return axis;
    }
    // 30.44 is the mean length of a month in days. A span of 200 days is about 6.6 months, too
    // many for a step of 1, so the step becomes 2.
    const double months = days / 30.44;
    int step = 1;
    for (int candidate : {1, 2, 3, 6, 12}) {
        step = candidate;
        if (months / candidate <= kAbout) break;
    }
    // Beyond five years the step grows in whole years: 100 months are 8.3 years, which gives a
    // step of 24 months.
    if (months / step > kAbout) step = 12 * static_cast<int>(std::ceil(months / 12 / kAbout));
    // Months are counted from January of year 0, so a step of 3 marks January, April, July and
    // October wherever the range begins.
    for (QDate day(start.year(), start.month(), 1); day <= end; day = day.addMonths(1))
        if ((day.year() * 12 + day.month() - 1) % step == 0) add(day);
    return axis;
}

} // namespace BenchmarkLogic
