#include "core/Defaults.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(Defaults, ValuesSurviveInTheDomainFile) {
    TemporaryHome home;
    Defaults defaults = Defaults::standard();
    EXPECT_EQ(defaults.filePath(), home.file(QStringLiteral("Library/Preferences/app.zenlar.ini")));
    EXPECT_FALSE(defaults.exists());
    EXPECT_FALSE(defaults.contains(QStringLiteral("didOnboard")));
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("didOnboard"), true));
    EXPECT_EQ(defaults.intValue(QStringLiteral("benchmark.dailyHour"), 9), 9);
    EXPECT_TRUE(defaults.stringList(QStringLiteral("tweak.order")).isEmpty());

    defaults.setBool(QStringLiteral("didOnboard"), true);
    defaults.setInt(QStringLiteral("benchmark.dailyHour"), 23);
    defaults.setString(QStringLiteral("benchmark.lastAttemptDay"), QStringLiteral("2025-03-04"));
    defaults.setStringList(QStringLiteral("tweak.favorites"), {QStringLiteral("only-one")});
    defaults.setStringList(QStringLiteral("tweak.order"),
                           {QStringLiteral("b"), QStringLiteral("a, c"), QStringLiteral("d")});
    EXPECT_TRUE(defaults.exists());

    // A fresh reader sees what was written.
    const Defaults again = Defaults::standard();
    EXPECT_TRUE(again.boolValue(QStringLiteral("didOnboard")));
    EXPECT_EQ(again.intValue(QStringLiteral("benchmark.dailyHour")), 23);
    EXPECT_EQ(again.stringValue(QStringLiteral("benchmark.lastAttemptDay")), QStringLiteral("2025-03-04"));
    EXPECT_EQ(again.stringList(QStringLiteral("tweak.favorites")), QStringList{QStringLiteral("only-one")});
    EXPECT_EQ(again.stringList(QStringLiteral("tweak.order")),
              (QStringList{QStringLiteral("b"), QStringLiteral("a, c"), QStringLiteral("d")}));
    EXPECT_EQ(again.keys().size(), 5);

    defaults.remove(QStringLiteral("didOnboard"));
    EXPECT_FALSE(Defaults::standard().contains(QStringLiteral("didOnboard")));
    EXPECT_FALSE(Defaults::standard().boolValue(QStringLiteral("didOnboard")));
}

TEST(Defaults, EmptyListAndUnreadableNumberFallBack) {
    TemporaryHome home;
    Defaults defaults = Defaults::standard();
    defaults.setStringList(QStringLiteral("tweak.favorites"), {});
    EXPECT_TRUE(Defaults::standard().stringList(QStringLiteral("tweak.favorites")).isEmpty());
    defaults.setString(QStringLiteral("benchmark.dailyHour"), QStringLiteral("soon"));
    EXPECT_EQ(defaults.intValue(QStringLiteral("benchmark.dailyHour"), 9), 9);
}

TEST(Defaults, AnotherDomainIsItsOwnFileAndFollowsHome) {
    TemporaryHome home;
    Defaults former = Defaults::domain(QStringLiteral("com.drosmi.Corvanel"));
    EXPECT_FALSE(former.exists());
    EXPECT_TRUE(former.keys().isEmpty());
    former.setBool(QStringLiteral("didOnboard"), true);
    EXPECT_EQ(former.filePath(), home.file(QStringLiteral("Library/Preferences/com.drosmi.Corvanel.ini")));
    EXPECT_FALSE(Defaults::standard().contains(QStringLiteral("didOnboard")));

    TemporaryHome other;
    EXPECT_FALSE(
        Defaults::domain(QStringLiteral("com.drosmi.Corvanel")).contains(QStringLiteral("didOnboard")));
}

} // namespace
