#pragma once
// A small catalog whose commands keep each tweak's setting in a state file, run by real zsh.

#include "support/TestSupport.h"

#include "core/CommandRunner.h"
#include "core/Log.h"
#include "core/ShellQuote.h"
#include "tweaks/TweakEngine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

inline void PrintTo(TweakState state, std::ostream* os) {
    *os << caseName(state).toStdString();
}

class TweakEngineFixture : public ::testing::Test {
protected:
    // The log file is fixed at its first use; fix it before HOME moves to the test's folder.
    const QString logFile = Log::filePath();
    TemporaryHome home;
    QTemporaryDir dir;
    std::atomic<bool> sip{false};
    // The stand-in for the password prompt: runs the command as the user, then, when set,
    // answers as a dismissed prompt would.
    std::atomic<bool> dismissPrompt{false};
    std::atomic<int> adminRuns{0};
    std::atomic<bool> passwordless{false};

    QString file(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    QString quoted(const QString& name) const { return shellQuote(file(name)); }

    // apply writes ON, revert writes OFF, status counts its reads and prints the file.
    Tweak stateTweak(const QString& key, const QString& title, Privilege privilege = Privilege::user) const {
        Tweak t;
        t.key = key;
        t.title = title;
        t.summary = title;
        t.privilege = privilege;
        t.applyCommand = QStringLiteral("print -r -- ON > ") + quoted(key);
        t.revertCommand = QStringLiteral("print -r -- OFF > ") + quoted(key);
        t.statusCommand = QStringLiteral("print x >> ") + quoted(key + QStringLiteral(".reads")) +
                          QStringLiteral("; cat ") + quoted(key) + QStringLiteral(" 2>/dev/null");
        t.appliedWhenOutputContains = QStringLiteral("ON");
        return t;
    }

    void writeState(const QString& key, const QByteArray& text) const {
        QFile f(file(key));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text + '\n');
    }
    QByteArray readState(const QString& key) const {
        QFile f(file(key));
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
    }
    int reads(const QString& key) const {
        QFile f(file(key + QStringLiteral(".reads")));
        return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
    }

    // A FIFO that a command blocks on ("read -r _ < fifo") until release() opens it for writing.
    QString makeFifo(const QString& name) const {
        QString path = file(name);
        EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        return path;
    }
    static void release(const QString& fifo) {
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "\n", 1), 1);
        ::close(fd);
    }
    QString holdOn(const QString& fifo) const {
        return QStringLiteral("read -r _ < ") + shellQuote(fifo) + QStringLiteral("; ");
    }

    // Numbered gates: each run takes the next ticket, marks its arrival and waits for its own
    // release file, so a test decides which of several overlapping runs ends first.
    QString gated(const QString& body) const {
        return QStringLiteral("n=1; while ! mkdir ") + quoted(QStringLiteral("ticket.")) +
               QStringLiteral("$n 2>/dev/null; do n=$((n+1)); done; while [[ ! -e ") +
               quoted(QStringLiteral("open.")) + QStringLiteral("$n ]]; do sleep 0.01; done; ") + body;
    }
    bool arrived(int ticket) const { return QDir(file(QStringLiteral("ticket.%1").arg(ticket))).exists(); }
    void open(int ticket) const {
        QFile f(file(QStringLiteral("open.%1").arg(ticket)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    TweakEngine::Environment environment(const QList<Tweak>& tweaks, const QList<SystemAction>& actions = {},
                                         const QList<Preset>& presets = {}) {
        TweakEngine::Environment env = TweakEngine::system();
        env.tweaks = tweaks;
        env.actions = actions;
        env.presets = presets;
        env.settings = Defaults::standard();
        env.sipEnabled = [this] { return sip.load(); };
        env.shell = &CommandRunner::shell;
        env.admin = [this](const QString& command) {
            ++adminRuns;
            CommandResult result = CommandRunner::shell(command);
            if (dismissPrompt)
                result =
                    CommandResult{QString(), QStringLiteral("execution error: User canceled. (-128)"), 1};
            return result;
        };
        env.hasPasswordlessAdmin = [this] { return passwordless.load(); };
        env.enablePasswordlessAdmin = [] {
            return CommandResult{QString(), QStringLiteral("unexpected"), 1};
        };
        env.disablePasswordlessAdmin = env.enablePasswordlessAdmin;
        return env;
    }

    std::unique_ptr<TweakEngine> engine(const QList<Tweak>& tweaks, const QList<SystemAction>& actions = {},
                                        const QList<Preset>& presets = {}) {
        return std::make_unique<TweakEngine>(environment(tweaks, actions, presets));
    }

    static void scan(TweakEngine& engine, bool reporting = false) {
        ASSERT_TRUE(await(engine.refreshAll(reporting)));
    }
};
