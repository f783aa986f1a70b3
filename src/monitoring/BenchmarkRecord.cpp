/*
 * Maps a trigger to its stored text and back; the reverse lookup compares against the forward one,
 * so each spelling exists once.
 */
#include "monitoring/BenchmarkRecord.h"

QString rawValue(BenchmarkRecord::Trigger trigger) {
    switch (trigger) {
    case BenchmarkRecord::Trigger::manual:
        return QStringLiteral("manual");
    case BenchmarkRecord::Trigger::scheduled:
        return QStringLiteral("scheduled");
    }
    return {};
}

template <> std::optional<BenchmarkRecord::Trigger> fromRaw<BenchmarkRecord::Trigger>(const QString& raw) {
    // A new enumerator must join this list too, or its text reads as nothing.
    for (const auto trigger : {BenchmarkRecord::Trigger::manual, BenchmarkRecord::Trigger::scheduled})
        if (raw == rawValue(trigger)) return trigger;
    return std::nullopt;
}
