/*
 * Builds a display name from the first letter and, after a P, the digits that follow directly:
 * P12-Cluster gives "Performance cores 12", while P-Cluster gets no number.
 */
#include "monitoring/ClusterSpeed.h"

QString ClusterSpeed::friendlyName() const {
    if (name.startsWith(QLatin1Char('E'))) return QStringLiteral("Efficiency cores");
    if (name.startsWith(QLatin1Char('P'))) {
        qsizetype end = 1;
        while (end < name.size() && name[end] >= QLatin1Char('0') && name[end] <= QLatin1Char('9'))
            ++end;
        if (end == 1) return QStringLiteral("Performance cores");
        return QStringLiteral("Performance cores ") + name.mid(1, end - 1);
    }
    return name;
}
