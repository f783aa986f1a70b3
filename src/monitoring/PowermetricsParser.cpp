/*
 * Collects each cluster's current and highest frequency from powermetrics text in one pass, then
 * joins the two by cluster name. Only a readable frequency line puts a cluster into the result; a
 * residency line merely adds the maximum and may come before or after it.
 */
#include "monitoring/PowermetricsParser.h"

#include "core/ToolText.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

// Whatever precedes a marker on its line is taken as the cluster name, and it must be the same on
// both lines for the values to meet.
const QString kFrequencyMarker = QStringLiteral(" HW active frequency:");
const QString kResidencyMarker = QStringLiteral(" HW active residency:");

} // namespace

QList<ClusterSpeed> PowermetricsParser::parseClusters(const QString& text) {
    QHash<QString, qint64> current;
    QHash<QString, qint64> maximum;
    QStringList order;
    static const QRegularExpression step(QStringLiteral(R"((\d+)\s*MHz:)"));
    const bool stepValid = step.isValid();

    for (QStringView line : ToolText::lines(text)) {
        if (const qsizetype at = line.indexOf(kFrequencyMarker); at >= 0) {
            const QString name = ToolText::trimmed(line.left(at)).toString();
            const QStringView rest = ToolText::trimmed(line.mid(at + kFrequencyMarker.size()));
            const QList<QStringView> words = ToolText::fields(rest);
            if (words.isEmpty()) continue;
            const std::optional<qint64> mhz = ToolText::integer64(words.first());
            if (!mhz) continue;
            // When a cluster appears more than once the last reading wins, but it is listed once.
            current.insert(name, *mhz);
            if (!order.contains(name)) order << name;
        } else if (const qsizetype cut = line.indexOf(kResidencyMarker); cut >= 0) {
            if (!stepValid) continue;
            const QString name = ToolText::trimmed(line.left(cut)).toString();
            // Takes the largest step whatever its residency: steps of 600, 972 and 744 MHz give
            // 972. A number too large for 64 bits is skipped.
            std::optional<qint64> best;
            QRegularExpressionMatchIterator it = step.globalMatch(line);
            while (it.hasNext()) {
                const std::optional<qint64> n = ToolText::integer64(it.next().capturedView(1));
                if (n && (!best || *n > *best)) best = n;
            }
            if (best) maximum.insert(name, *best);
        }
    }

    QList<ClusterSpeed> result;
    for (const QString& name : order)
        result.append(ClusterSpeed{name, current.value(name), maximum.value(name, 0)});
    std::stable_sort(result.begin(), result.end(), [](const ClusterSpeed& a, const ClusterSpeed& b) {
        const bool pa = a.name.startsWith(QLatin1Char('P'));
        const bool pb = b.name.startsWith(QLatin1Char('P'));
        // Names starting with P come first, then the rest, each group by name: E-Cluster,
        // P1-Cluster, P0-Cluster becomes P0, P1, E.
        if (pa != pb) return pa;
        return a.name < b.name;
    });
    return result;
}
