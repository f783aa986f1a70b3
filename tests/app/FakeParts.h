#pragma once
// The model over a small catalog whose commands never reach a process: status commands read a
// table, apply and revert write it; a command can be held until the test lets it go.

#include "app/AppModel.h"
#include "core/CommandResult.h"
#include "support/Builders.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <atomic>
#include <memory>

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
        AppModel::Parts parts;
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
