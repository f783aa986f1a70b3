#pragma once
// Small helpers over the simulated Mac's state folder: knobs, served files, recorded calls.

#include "support/TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << '"' << b.toStdString() << '"'; }
inline void PrintTo(const std::optional<QString>& s, std::ostream* os)
{
    if (s)
        PrintTo(*s, os);
    else
        *os << "(none)";
}

namespace sim {

inline QString state() { return qEnvironmentVariable("MACSIM_STATE", QStringLiteral("/var/macsim")); }

inline QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

inline void setKnob(const QString& name, const QByteArray& value) { write(state() + QStringLiteral("/knobs/") + name, value); }
inline void clearKnob(const QString& name) { QFile::remove(state() + QStringLiteral("/knobs/") + name); }

// Calls recorded from the moment this object was made.
class Calls {
public:
    Calls()
    {
        const QStringList before = names();
        m_before = QSet<QString>(before.begin(), before.end());
    }

    // Argument vectors of one tool, in the order the calls were made.
    QList<QStringList> of(const QString& tool) const
    {
        QList<QStringList> out;
        QStringList files = names();
        files.sort();
        for (const QString& name : files) {
            if (m_before.contains(name))
                continue;
            QList<QByteArray> parts = read(dir() + QLatin1Char('/') + name).split('\0');
            if (!parts.isEmpty() && parts.last().isEmpty())
                parts.removeLast();
            if (parts.isEmpty() || QString::fromUtf8(parts.first()) != tool)
                continue;
            QStringList args;
            for (int i = 1; i < parts.size(); ++i)
                args.append(QString::fromUtf8(parts.at(i)));
            out.append(args);
        }
        return out;
    }

private:
    static QString dir() { return state() + QStringLiteral("/calls"); }
    static QStringList names() { return QDir(dir()).entryList(QDir::Files); }
    QSet<QString> m_before;
};

} // namespace sim

// Every test here rewrites /etc/hosts or runs macOS tools: never outside the simulated Mac.
#define REQUIRE_SIMULATED_MAC()                                                                    \
    do {                                                                                           \
        if (!insideMacSim())                                                                       \
            GTEST_FAIL() << "runs only inside the simulated Mac (tests/macsim/macsim -- ...)";     \
    } while (0)
