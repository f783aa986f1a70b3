// The cleanup catalog against a fixture that holds every item's texts and commands as pasted.

#include "managers/DiskCleanupManager.h"
#include "support/FailingRunner.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Checks the cleanup catalog item by item against a JSON fixture read from the source tree, then
// pins which ids the sweep picks and in what order. The loader returns the fixture's array, the
// risk helper turns its text into the enum, and the first test builds a wanted item per index to
// compare with the real one. Order counts in both tests, so moving a catalog entry means moving it
// in the fixture as well.
QJsonArray fixture() {
    QFile file(sourceDir() + QStringLiteral("/tests/managers/disk/fixtures/catalog.json"));
    // These expectations don't stop the test; an unreadable file ends as an empty array, which the
    // size assertion in the test catches.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return doc.object().value(QStringLiteral("items")).toArray();
}

Risk risk(const QString& name) {
    if (name == QLatin1String("moderate")) return Risk::moderate;
    if (name == QLatin1String("advanced")) return Risk::advanced;
    // An unknown name fails here but still maps to safe, since a value has to be returned.
    EXPECT_EQ(name, QStringLiteral("safe"));
    return Risk::safe;
}

TEST(CleanupCatalog, EveryFieldMatchesTheFixtureInOrder) {
    const QJsonArray expected = fixture();
    const QList<CleanupItem>& items = DiskCleanupManager::items();
    // Asserted before the loop so that at(i) stays in range for both lists.
    ASSERT_EQ(expected.size(), 13);
    ASSERT_EQ(items.size(), expected.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonObject e = expected.at(i).toObject();
        auto s = [&](const char* key) { return e.value(QLatin1String(key)).toString(); };
        // A JSON null means no check command. A missing key is undefined rather than null and
        // would become an empty string, so the fixture has to spell the null out.
        const QJsonValue check = e.value(QStringLiteral("checkCommand"));
        const CleanupItem want{s("id"),
                               s("title"),
                               s("blurb"),
                               s("icon"),
                               risk(s("risk")),
                               s("sizeCommand"),
                               s("clearCommand"),
                               s("actionLabel"),
                               e.value(QStringLiteral("destructive")).toBool(),
                               check.isNull() ? std::nullopt : std::optional<QString>(check.toString())};
        const CleanupItem& got = items.at(i);
        SCOPED_TRACE(want.id.toStdString());
        EXPECT_EQ(got.id, want.id);
        EXPECT_EQ(got.title, want.title);
        EXPECT_EQ(got.blurb, want.blurb);
        EXPECT_EQ(got.icon, want.icon);
        EXPECT_EQ(got.risk, want.risk);
        EXPECT_EQ(got.sizeCommand, want.sizeCommand);
        EXPECT_EQ(got.clearCommand, want.clearCommand);
        EXPECT_EQ(got.actionLabel, want.actionLabel);
        EXPECT_EQ(got.destructive, want.destructive);
        EXPECT_EQ(got.checkCommand, want.checkCommand);
        EXPECT_EQ(got, want);
    }
    // Built once.
    EXPECT_EQ(&DiskCleanupManager::items(), &items);
}

TEST(CleanupCatalog, SweepTakesTheSafeNonDestructiveItems) {
    const DiskCleanupManager manager{withFailingRunners(DiskCleanupManager::system())};
    QStringList ids;
    for (const CleanupItem& item : manager.sweepItems())
        ids << item.id;
    // Nine of the thirteen ids, compared as a list, so order matters too.
    EXPECT_EQ(ids,
              (QStringList{"user-caches", "xcode-derived", "simulator-caches", "unavailable-simulators",
                           "homebrew-cache", "npm-cache", "pip-cache", "crash-reports", "quicklook-cache"}));
}

} // namespace
