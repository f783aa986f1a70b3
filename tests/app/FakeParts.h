#pragma once
// The model over a small catalog whose commands never reach a process: status commands read a
// table, apply and revert write it; a command can be held until the test lets it go.

#include "app/AppModel.h"
#include "core/CommandResult.h"
#include "support/Builders.h"
#include "support/FailingRunner.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

// `parts` with every part but the engine and the metrics running no command: the managers'
// and monitors' runners fail the test, and administrator mode reads as locked.
inline AppModel::Parts withoutCommands(AppModel::Parts parts) {
    parts.priority = withFailingRunners(parts.priority);
    parts.diskCleanup = withFailingRunners(parts.diskCleanup);
    parts.services = withFailingRunners(parts.services);
    parts.adBlock = withFailingRunners(parts.adBlock);
    parts.thermal = withFailingRunners(parts.thermal);
    parts.thermal.hasPasswordlessAdmin = [] { return false; };
    parts.thermal.streamAdmin = [](const QString& command, const std::function<void(const QString&)>&,
                                   const std::function<void()>&) {
        failingRunner(QStringLiteral("streamAdmin"))(command);
        return std::shared_ptr<CommandRunner::StreamHandle>();
    };
    parts.watchdog.readCPUSeconds = [] {
        ADD_FAILURE() << "a test outside the simulated Mac read the Core Audio daemon";
        return std::optional<double>();
    };
    parts.watchdog.hasPasswordlessAdmin = [] { return false; };
    return parts;
}

struct FakeMac {
    QMutex mutex;
    QHash<QString, QString> outputs; // status command -> output
    std::atomic<int> statusReads{0};
    std::atomic<bool> hold{false};

    static Tweak tweak(const QString& key, TweakCategory category = TweakCategory::performance) {
        return build::TweakOf(key).summary(key).category(category).commands(QStringLiteral("ON"));
    }

    CommandResult run(const QString& command) {
        while (hold.load())
            QThread::usleep(500);
        QMutexLocker lock(&mutex);
        const QString key = command.section(QLatin1Char(' '), 1);
        if (command.startsWith(QLatin1String("status "))) {
            ++statusReads;
            return {outputs.value(key), {}, 0};
        }
        if (command.startsWith(QLatin1String("apply "))) outputs.insert(key, QStringLiteral("ON"));
        if (command.startsWith(QLatin1String("revert "))) outputs.insert(key, QStringLiteral("OFF"));
        return {};
    }

    AppModel::Parts parts(QList<Tweak> tweaks) {
        AppModel::Parts parts = withoutCommands({});
        parts.engine.tweaks = std::move(tweaks);
        parts.engine.actions = {};
        parts.engine.presets = {};
        parts.engine.sipEnabled = [] { return true; };
        parts.engine.shell = [this](const QString& c) { return run(c); };
        parts.engine.admin = [this](const QString& c) { return run(c); };
        parts.engine.probeShell = [this](const QString& c, std::chrono::seconds) { return run(c); };
        parts.engine.hasPasswordlessAdmin = [] { return false; };
        parts.engine.enablePasswordlessAdmin = [] { return CommandResult{}; };
        parts.engine.disablePasswordlessAdmin = [] { return CommandResult{}; };
        return parts;
    }
};
