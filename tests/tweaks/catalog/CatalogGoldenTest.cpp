// The catalog, the actions and the presets against a fixture taken from the published tables.

#include "support/TestSupport.h"
#include "tweaks/AdBlock.h"
#include "tweaks/Preset.h"
#include "tweaks/TweakCatalog.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Walks the fixture's arrays in step with the built-in tables, so a changed, added, missing or
// moved entry fails. Helpers bring both sides to the same form: text() replaces ad-block markers
// with the real command, and the enum helpers give case names. An unreadable fixture only records
// a failure and yields an empty object; the size asserts before each loop then end the test, since
// the loops index the JSON by table position. The key test alone needs no fixture.
QJsonObject fixture() {
    QFile file(sourceDir() + QStringLiteral("/tests/tweaks/catalog/fixtures/catalog.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return doc.object();
}

// "@AdBlock.x" stands for the shared ad-block command texts.
QString text(const QJsonValue& v) {
    // A missing or non-string value becomes an empty string, so a field left out of the fixture
    // matches only an empty one in the table.
    QString s = v.toString();
    if (s == QLatin1String("@AdBlock.rebuildCommand")) return AdBlock::rebuildCommand();
    if (s == QLatin1String("@AdBlock.removeCommand")) return AdBlock::removeCommand();
    if (s == QLatin1String("@AdBlock.refreshIfActiveCommand")) return AdBlock::refreshIfActiveCommand();
    if (s == QLatin1String("@AdBlock.statusCommand")) return AdBlock::statusCommand();
    return s;
}

QString privilegeName(Privilege p) {
    return caseName(p);
}

QString categoryCase(TweakCategory c) {
    // Indexed by the enum's integer value, so the names must follow its order, and an eighth
    // category would read past the end. These are case names, not titles: services gives
    // "services" here but "Background Services" from rawValue().
    static const char* names[] = {"performance", "power",    "snappiness", "privacy",
                                  "services",    "security", "ai"};
    return QString::fromLatin1(names[static_cast<int>(c)]);
}

} // namespace

TEST(CatalogGolden, EveryTweakFieldMatchesTheFixtureInOrder) {
    const QJsonArray expected = fixture().value(QStringLiteral("tweaks")).toArray();
    const QList<Tweak>& tweaks = TweakCatalog::all();
    // The literal count catches an entry dropped from both the fixture and the catalog, which
    // comparing the two sizes would miss.
    ASSERT_EQ(expected.size(), 51);
    ASSERT_EQ(tweaks.size(), expected.size());

    int icons = 0;
    int gains = 0;
    for (int i = 0; i < tweaks.size(); ++i) {
        const QJsonObject e = expected.at(i).toObject();
        const Tweak& t = tweaks.at(i);
        SCOPED_TRACE(e.value(QStringLiteral("key")).toString().toStdString());
        // Positions count from 1: the entry at index 0 must say 1. This checks the fixture's own
        // order.
        EXPECT_EQ(e.value(QStringLiteral("position")).toInt(), i + 1);
        EXPECT_EQ(t.key, text(e.value(QStringLiteral("key"))));
        EXPECT_EQ(t.title, text(e.value(QStringLiteral("title"))));
        EXPECT_EQ(t.summary, text(e.value(QStringLiteral("summary"))));
        EXPECT_EQ(categoryCase(t.category), e.value(QStringLiteral("category")).toString());
        EXPECT_EQ(privilegeName(t.privilege), e.value(QStringLiteral("privilege")).toString());
        EXPECT_EQ(rawValue(t.risk), e.value(QStringLiteral("risk")).toInt());
        EXPECT_EQ(t.sipRequired, e.value(QStringLiteral("sipRequired")).toBool());
        EXPECT_EQ(t.applyCommand, text(e.value(QStringLiteral("applyCommand"))));
        EXPECT_EQ(t.revertCommand, text(e.value(QStringLiteral("revertCommand"))));
        EXPECT_EQ(t.statusCommand, text(e.value(QStringLiteral("statusCommand"))));
        EXPECT_EQ(t.appliedWhenOutputContains, text(e.value(QStringLiteral("appliedWhenOutputContains"))));
        EXPECT_EQ(t.recommended, e.value(QStringLiteral("recommended")).toBool());
        EXPECT_EQ(t.isBeta, e.value(QStringLiteral("isBeta")).toBool());

        // Compared as sets, so the order of tags in the fixture does not matter.
        QSet<TweakTag> tags;
        for (const QJsonValue tag : e.value(QStringLiteral("tags")).toArray()) {
            const auto parsed = fromRaw<TweakTag>(tag.toString());
            // An unknown tag ends the whole test here, because the next line dereferences the
            // optional.
            ASSERT_TRUE(parsed.has_value()) << tag.toString().toStdString();
            tags.insert(*parsed);
        }
        EXPECT_EQ(t.tags, tags);

        const QJsonValue icon = e.value(QStringLiteral("icon"));
        // Only an explicit null means "no override". A key left out reads as undefined, not null,
        // and takes the other branch.
        if (icon.isNull()) {
            // The table is checked as well as icon(), since an override equal to the category's
            // symbol would look the same through icon().
            EXPECT_FALSE(TweakCatalog::iconOverrides().contains(t.key));
            EXPECT_EQ(t.icon(), defaultSymbol(t.category));
        } else {
            ++icons;
            EXPECT_EQ(TweakCatalog::iconOverrides().value(t.key), icon.toString());
            EXPECT_EQ(t.icon(), icon.toString());
        }

        // Unlike tags, gains are compared in order. Null gives an empty array and so an empty
        // list; an unknown name makes value() throw, which fails the test.
        QList<Gain> expectedGains;
        for (const QJsonValue g : e.value(QStringLiteral("gains")).toArray())
            expectedGains.append(fromRaw<Gain>(g.toString()).value());
        EXPECT_EQ(t.gains(), expectedGains);
        // Tells a missing entry from one with an empty list, which gains() alone would not show.
        EXPECT_EQ(TweakCatalog::gainsByKey().contains(t.key), !e.value(QStringLiteral("gains")).isNull());
        if (!e.value(QStringLiteral("gains")).isNull()) ++gains;
    }
    // Each counted tweak was found in its table, so equal table sizes leave no room for an entry
    // whose key is not in the catalog. A new entry changes both the count and the size.
    EXPECT_EQ(icons, 46);
    EXPECT_EQ(gains, 46);
    EXPECT_EQ(TweakCatalog::iconOverrides().size(), 46);
    EXPECT_EQ(TweakCatalog::gainsByKey().size(), 46);
}

TEST(CatalogGolden, KeysAreUniqueAndShaped) {
    QSet<QString> seen;
    const QRegularExpression shape(QStringLiteral("^[a-z0-9-]+$"));
    for (const Tweak& t : TweakCatalog::all()) {
        EXPECT_TRUE(shape.match(t.key).hasMatch()) << t.key.toStdString();
        // Looked up before the insert, so the second tweak with a key is the one reported.
        EXPECT_FALSE(seen.contains(t.key)) << t.key.toStdString();
        seen.insert(t.key);
    }
}

TEST(CatalogGolden, ActionsMatchTheFixtureInOrder) {
    const QJsonArray expected = fixture().value(QStringLiteral("actions")).toArray();
    const QList<SystemAction>& actions = TweakCatalog::actions();
    ASSERT_EQ(expected.size(), 9);
    ASSERT_EQ(actions.size(), expected.size());
    for (int i = 0; i < actions.size(); ++i) {
        const QJsonObject e = expected.at(i).toObject();
        const SystemAction& a = actions.at(i);
        SCOPED_TRACE(a.key.toStdString());
        EXPECT_EQ(e.value(QStringLiteral("position")).toInt(), i + 1);
        EXPECT_EQ(a.key, text(e.value(QStringLiteral("key"))));
        EXPECT_EQ(a.title, text(e.value(QStringLiteral("title"))));
        EXPECT_EQ(a.summary, text(e.value(QStringLiteral("summary"))));
        EXPECT_EQ(a.icon, text(e.value(QStringLiteral("icon"))));
        EXPECT_EQ(privilegeName(a.privilege), e.value(QStringLiteral("privilege")).toString());
        EXPECT_EQ(a.command, text(e.value(QStringLiteral("command"))));
        EXPECT_EQ(a.destructive, e.value(QStringLiteral("destructive")).toBool());
        EXPECT_EQ(a.showsOutput, e.value(QStringLiteral("showsOutput")).toBool());
    }
}

TEST(CatalogGolden, PresetTextsMatchTheFixtureInOrder) {
    const QJsonArray expected = fixture().value(QStringLiteral("presets")).toArray();
    const QList<Preset>& presets = Presets::all();
    ASSERT_EQ(expected.size(), 11);
    ASSERT_EQ(presets.size(), expected.size());
    for (int i = 0; i < presets.size(); ++i) {
        const QJsonObject e = expected.at(i).toObject();
        const Preset& p = presets.at(i);
        SCOPED_TRACE(p.id.toStdString());
        EXPECT_EQ(p.id, e.value(QStringLiteral("id")).toString());
        EXPECT_EQ(p.name, e.value(QStringLiteral("name")).toString());
        EXPECT_EQ(p.icon, e.value(QStringLiteral("icon")).toString());
        EXPECT_EQ(p.blurb, e.value(QStringLiteral("blurb")).toString());
        // A function has no JSON form, so only its presence is checked here, not which tweaks it
        // picks.
        EXPECT_TRUE(static_cast<bool>(p.matches));
        ASSERT_TRUE(Presets::byId(p.id).has_value());
        EXPECT_EQ(Presets::byId(p.id)->name, p.name);
    }
    // An id that is not known gives an empty optional, not a default preset.
    EXPECT_FALSE(Presets::byId(QStringLiteral("Balanced")).has_value());
}
