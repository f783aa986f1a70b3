#pragma once
// File helpers and a window onto the fakes' recorded calls, over tests/support/MacSim.h.

#include "support/MacSim.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray& b, std::ostream* os) {
    *os << '"' << b.toStdString() << '"';
}
inline void PrintTo(const std::optional<QString>& s, std::ostream* os) {
    if (s)
        PrintTo(*s, os);
    else
        *os << "(none)";
}

namespace sim {

inline QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The block list the fake curl serves.
inline void serveList(const QByteArray& list) {
    write(MacSim::stateDir() + QStringLiteral("/curl/list"), list);
}

// Calls recorded from the moment this object was made.
class Calls {
public:
    Calls() : m_start(MacSim::calls().size()) {}

    // Argument vectors of one tool, in the order the calls were made.
    QList<QStringList> of(const QString& tool) const {
        const std::vector<FakeCall> all = MacSim::calls();
        QList<QStringList> out;
        for (size_t i = m_start; i < all.size(); ++i)
            if (all[i].tool == tool) out.append(all[i].arguments);
        return out;
    }

private:
    size_t m_start;
};

} // namespace sim
