#pragma once
// The simulated Mac's state as these tests see it: recorded calls of the fakes, knobs, the two
// administrator roads, and a reset to the stock state of the profile between tests.

#include "support/TestSupport.h"

#include "core/CommandRunner.h"
#include "core/ShellQuote.h"
#include "tweaks/Tweak.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>
#include <unistd.h>

inline void PrintTo(TweakState state, std::ostream* os) {
    *os << caseName(state).toStdString();
}

struct SimMac {
    static inline const QString kState = QStringLiteral("/var/macsim");

    // One recorded call of a fake: its arguments rendered as a shell line (an argument holding
    // a blank in single quotes) and whether fake root ran it.
    struct Call {
        QString line;
        bool root = false;
    };

    static QString render(const QStringList& argv) {
        QStringList parts;
        for (const QString& a : argv) {
            const bool quote = a.isEmpty() || a.contains(QLatin1Char(' '));
            parts << (quote ? QLatin1Char('\'') + a + QLatin1Char('\'') : a);
        }
        return parts.join(QLatin1Char(' '));
    }

    // Every call recorded since the last reset or clearCalls(), oldest first.
    static QList<Call> calls() {
        QList<Call> out;
        QDir dir(kState + QStringLiteral("/calls"));
        const QStringList names = dir.entryList(QDir::Files, QDir::Name);
        for (const QString& name : names) {
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::ReadOnly)) continue;
            QList<QByteArray> fields = f.readAll().split('\0');
            if (!fields.isEmpty() && fields.last().isEmpty()) fields.removeLast();
            QStringList argv;
            for (const QByteArray& b : fields)
                argv << QString::fromUtf8(b);
            out << Call{render(argv), name.endsWith(QStringLiteral(".root"))};
        }
        return out;
    }

    static QStringList callLines(const QList<Call>& list) {
        QStringList lines;
        for (const Call& c : list)
            lines << (c.root ? QStringLiteral("[root] ") : QString()) + c.line;
        return lines;
    }

    // The lines of `expected` that do not appear, in this order, among `lines` (others may come
    // between). An expected line ending in "..." matches every line it begins.
    static QStringList missingInOrder(const QStringList& expected, const QStringList& lines) {
        QStringList missing;
        qsizetype at = 0;
        for (QString want : expected) {
            const bool prefix = want.endsWith(QStringLiteral("..."));
            if (prefix) want.chop(3);
            qsizetype found = -1;
            for (qsizetype i = at; i < lines.size() && found < 0; ++i) {
                if (prefix ? lines[i].startsWith(want) : lines[i] == want) found = i;
            }
            if (found < 0) {
                missing << want;
            } else {
                at = found + 1;
            }
        }
        return missing;
    }

    // Runs a set-up line with the sandbox's own rights (the fakes see an ordinary user).
    static CommandResult sh(const QString& line) {
        return CommandRunner::shell(QStringLiteral("setopt null_glob; ") + line);
    }

    static void clearCalls() { sh(QStringLiteral("rm -f /var/macsim/calls/*")); }

    static bool setKnob(const QString& name, const QString& value) {
        QFile f(kState + QStringLiteral("/knobs/") + name);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(value.toUtf8() + '\n') > 0;
    }
    static void clearKnob(const QString& name) { QFile::remove(kState + QStringLiteral("/knobs/") + name); }

    static QString profile() {
        QFile f(kState + QStringLiteral("/profile"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    }

    // How many administrator password prompts the fake osascript has shown.
    static int prompts() {
        QFile f(kState + QStringLiteral("/prompts"));
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : 0;
    }

    // The passwordless road: the drop-in that grants the user the root shell, as the
    // application's own switch writes it; without it the administrator road is the prompt.
    static CommandResult setPasswordless(bool on) {
        if (!on) return sh(QStringLiteral("rm -f /etc/sudoers.d/zenlar"));
        return sh(
            QStringLiteral("u=$(id -un); printf '%s\\n' '# zenlar' \"$u ALL=(root) NOPASSWD: /bin/zsh\" "
                           "> /etc/sudoers.d/zenlar && chmod 0440 /etc/sudoers.d/zenlar"));
    }

    // The stock state of the profile as the start-up hooks laid it down: kept at the first
    // call, put back at every later one.
    static CommandResult resetToStock() {
        return sh(QStringLiteral(
            "set -e; cd /var/macsim; "
            "if [ ! -d stock ]; then mkdir stock; cp -a tools stock/tools; cp -a /etc/hosts stock/hosts; fi; "
            "rm -rf tools; cp -a stock/tools tools; cat stock/hosts > /etc/hosts; "
            "rm -f knobs/* calls/* /etc/sudoers.d/zenlar; "
            "rm -f \"$HOME/Library/Application Support/Firefox/Profiles/\"*/user.js; "
            "[ -e /usr/local/bin/docker ] || mv /usr/local/bin/.docker-away /usr/local/bin/docker; "
            "[ -e /Applications/Docker.app ] || mv /Applications/.Docker-away.app /Applications/Docker.app"));
    }

    // Docker Desktop taken off the Mac (client and application), until the next reset.
    static CommandResult uninstallDocker() {
        return sh(QStringLiteral("mv /usr/local/bin/docker /usr/local/bin/.docker-away && "
                                 "mv /Applications/Docker.app /Applications/.Docker-away.app && "
                                 "! command -v docker"));
    }
};

// Every test here changes a Mac: only the simulated one will do. Each starts from the stock
// state of the profile.
class SimMacTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!insideMacSim()) GTEST_SKIP() << "needs the simulated Mac (tests/macsim/macsim)";
        const CommandResult r = SimMac::resetToStock();
        ASSERT_EQ(r.exitCode, 0) << r.error.toStdString();
    }
};
