// Preferences that cannot be saved, because their folder is read-only (a read-only binding
// here: the sandbox runs as root): the status line says so once per run, whether the first
// failure comes during start or later; the failures after it only log.
#include "support/MacSim.h"
#include "support/OddFiles.h"
#include "support/ReadOnlyFolder.h"
#include "support/TestSupport.h"

#include "app/AppModel.h"
#include "app/LegacyMigration.h"
#include "core/Defaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString kUnsaved = QStringLiteral(
    "Settings couldn't be saved. Check that Library/Preferences in your home folder can be written.");

using UnsavedPreferences = MacSimTest;

void turns() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

TEST_F(UnsavedPreferences, TheStatusLineSaysSoOnceARun) {
    enum class ReadOnly { atStart, onceRunning };
    const struct {
        const char* name;
        ReadOnly when;
        QByteArray stored; // the file in the folder; none when empty
        const char* error;
    } rows[] = {
        {"read-only at start", ReadOnly::atStart, {}, "Preferences not saved: "},
        {"a damaged file that cannot be set aside", ReadOnly::atStart, odd::damaged(),
         "Preferences did not read and could not be moved aside: "},
        {"read-only once running", ReadOnly::onceRunning, {}, "Preferences not saved: "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const TemporaryHome home;
        const LogCapture log;
        const QString path = Defaults::standard().filePath();
        const QString folder = QFileInfo(path).absolutePath();
        QDir().mkpath(folder);
        if (!row.stored.isEmpty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(row.stored);
        }
        std::unique_ptr<sim::ReadOnlyFolder> readOnly;
        if (row.when == ReadOnly::atStart) {
            readOnly = std::make_unique<sim::ReadOnlyFolder>(folder);
            ASSERT_TRUE(readOnly->ready());
        }

        LegacyMigration::runIfNeeded();
        AppModel::Parts parts;
        parts.engine.tweaks.removeIf([](const Tweak& t) { return t.key != QLatin1String("reduce-motion"); });
        ASSERT_EQ(parts.engine.tweaks.size(), 1);
        const Tweak tweak = parts.engine.tweaks.first();
        AppModel model(std::move(parts));
        ASSERT_TRUE(await(model.bootChain(), 60000));
        turns();
        TweakEngine& engine = model.engine();
        if (row.when == ReadOnly::onceRunning) {
            EXPECT_EQ(engine.lastMessage(), std::nullopt);
            readOnly = std::make_unique<sim::ReadOnlyFolder>(folder);
            ASSERT_TRUE(readOnly->ready());
            engine.toggleFavorite(tweak);
            turns();
        }
        EXPECT_EQ(engine.lastMessage(), kUnsaved);

        engine.setLastMessage(std::nullopt);
        engine.toggleFavorite(tweak);
        model.benchmark().setDailyHour(7);
        turns();
        EXPECT_EQ(engine.lastMessage(), std::nullopt) << "told once";
        // From the system log: a test before this one may have taken the log file away.
        QStringList errors;
        for (const QString& entry : log.systemEntries(QStringLiteral("app")))
            if (entry.startsWith(QLatin1String("ERROR "))) errors << entry;
        EXPECT_TRUE(errors.contains(QStringLiteral("ERROR ") + QLatin1String(row.error) + path))
            << errors.join(u'\n').toStdString();
        ASSERT_FALSE(errors.isEmpty());
        EXPECT_EQ(errors.last(), QStringLiteral("ERROR Preferences not saved: ") + path);
    }
}

} // namespace
