// A preferences file that does not read, at start: it is set aside before the migration reads
// its marker, the run starts from the defaults, and what the user does then sticks.
#include "FakeParts.h"
#include "support/OddFiles.h"
#include "support/TestSupport.h"

#include "app/LegacyMigration.h"
#include "core/Defaults.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Two starts share one home: the first meets the damaged file, the second has to find what the
// first one saved.
TEST(PreferencesAtStart, AFileThatDoesNotReadIsSetAsideAndTheWizardsFinishSticks) {
    TemporaryHome home;
    const QString path = Defaults::standard().filePath();
    const QByteArray garbage = odd::damaged();
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        // The inner scope closes the file, so all its bytes are on disk before the first start
        // reads them.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    const QString aside =
        path + QStringLiteral(".unreadable-") + QDate::currentDate().toString(u"yyyy-MM-dd");
    // One capture spans both starts, so the error count near the end covers the whole test.
    const LogCapture log;
    FakeMac mac;
    const Tweak picked = FakeMac::tweak(QStringLiteral("lowpowermode-off")); // every answer picks it
    const auto start = [&] {
        LegacyMigration::runIfNeeded();
        auto model = std::make_unique<AppModel>(mac.parts({picked}));
        EXPECT_TRUE(await(model->bootChain()));
        return model;
    };

    {
        // This model is destroyed at the end of the scope, before the second start builds its own.
        const std::unique_ptr<AppModel> model = start();
        QFile kept(aside);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), garbage);
        EXPECT_EQ(log.messages(QStringLiteral("ERROR")),
                  QStringList{QStringLiteral("Preferences did not read; moved aside to ") + aside});
        EXPECT_TRUE(model->showOnboarding());
        EXPECT_FALSE(model->benchmark().dailyEnabled());
        ASSERT_TRUE(await(model->finishOnboarding(true)));
        EXPECT_FALSE(model->showOnboarding());
        // The toggle and the events it queues must leave the wizard's closing message in place.
        model->engine().toggleFavorite(picked);
        QCoreApplication::processEvents();
        EXPECT_EQ(model->engine().lastMessage(), QStringLiteral("Your tailored setup is ready."));
    }

    const std::unique_ptr<AppModel> again = start();
    EXPECT_TRUE(again->didOnboard());
    EXPECT_FALSE(again->showOnboarding());
    // The key was toggled once, so it is in the set, and nothing else may have joined it.
    EXPECT_EQ(again->engine().favorites(), QSet<QString>{picked.key});
    EXPECT_EQ(log.messages(QStringLiteral("ERROR")).size(), 1) << "every save landed";
    // No temporary file and no second set-aside copy may remain. The set-aside name extends the
    // plain one, so it sorts after it.
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files, QDir::Name),
              (QStringList{QFileInfo(path).fileName(), QFileInfo(aside).fileName()}));
}

} // namespace
