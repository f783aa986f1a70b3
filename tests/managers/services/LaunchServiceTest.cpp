// The job record's derived texts and the kind enumeration.
#include "Printers.h"

#include "managers/LaunchService.h"
#include "support/Builders.h"

#include <gtest/gtest.h>

namespace {

// The builder's defaults matter to the tests below: the id test counts on the user domain until it
// sets another one.
LaunchService job(const QString& label) {
    return build::ServiceOf(label);
}

} // namespace

// Prefixes are compared as whole strings, case included, and the search ends with the first one
// removed. So "com.io.x" gives "io.x" although "io." is itself a prefix, and "homebrew.redis"
// stays whole because only "homebrew.mxcl." counts. A label that is nothing but a prefix gives an
// empty name, so callers can't rely on having text to show.
TEST(LaunchService, DisplayNameDropsAtMostOneCaseSensitivePrefix) {
    const struct {
        const char* label;
        const char* name;
    } cases[] = {
        {"homebrew.mxcl.redis", "redis"},
        {"com.example.agent", "example.agent"},
        {"COM.example", "COM.example"},
        {"com.io.x", "io.x"},
        {"org.a", "a"},
        {"io.b", "b"},
        {"ai.c", "c"},
        {"co.d", "d"},
        {"homebrew.redis", "homebrew.redis"},
        {"com.", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(job(QString::fromUtf8(c.label)).displayName(), QString::fromUtf8(c.name)) << c.label;
}

// The id joins the domain's raw value and the label with a slash and escapes nothing, so only the
// first slash is a separator: the label "a/b c" gives "user/a/b c". It follows the current domain,
// as the change to system shows, so an id kept from before a change of domain no longer matches.
TEST(LaunchService, IdIsTheDomainAndTheLabel) {
    LaunchService s = job(QStringLiteral("a/b c"));
    EXPECT_EQ(s.id(), QStringLiteral("user/a/b c"));
    s.domain = ServiceDomain::system;
    EXPECT_EQ(s.id(), QStringLiteral("system/a/b c"));
}

// The rules run in this order: disabled, pid, registered origin, non-zero last exit, loaded. Rows
// where several apply pin that order: pid 77 with the disabled flag still reads as disabled, a
// registered job with exit 5 hides the exit, and exit 78 wins over not being loaded. Exit 0 counts
// as no failure, so it falls through to the idle text.
TEST(LaunchService, StatusTextTakesTheFirstMatchingRule) {
    using O = LaunchService::Origin;
    const struct {
        O origin;
        std::optional<qint32> pid;
        std::optional<qint64> lastExit;
        bool disabled;
        bool loaded;
        const char* text;
    } cases[] = {
        {O::plist, 77, 0, true, true, "Disabled — won't start at login"},
        {O::registered, std::nullopt, std::nullopt, true, true, "Disabled — won't start at login"},
        {O::plist, std::nullopt, std::nullopt, false, true, "Loaded, idle"},
        {O::plist, std::nullopt, 0, false, true, "Loaded, idle"},
        {O::plist, std::nullopt, std::nullopt, false, false, "Not loaded"},
        {O::plist, std::nullopt, -11, false, true, "Not running — last exit -11"},
        {O::plist, std::nullopt, 78, false, false, "Not running — last exit 78"},
        {O::registered, std::nullopt, 5, false, true, "Registered by an app"},
        {O::registered, 901, std::nullopt, false, true, "Running · pid 901"},
        {O::plist, 123, 0, false, true, "Running · pid 123"},
    };
    for (const auto& c : cases) {
        // A new record for each row keeps values of the previous row from deciding the text.
        LaunchService s = job(QStringLiteral("x"));
        s.origin = c.origin;
        s.pid = c.pid;
        s.lastExit = c.lastExit;
        s.disabled = c.disabled;
        s.loaded = c.loaded;
        EXPECT_EQ(s.statusText(), QString::fromUtf8(c.text));
    }
}

TEST(ServiceKind, TextsAndRawValues) {
    const QList<ServiceKind> declared{ServiceKind::developer, ServiceKind::updater, ServiceKind::vendor,
                                      ServiceKind::security,  ServiceKind::own,     ServiceKind::other};
    // List comparison is sensitive to order, so this pins the sequence of the kinds as well as
    // their presence. A new kind needs an entry here and a row in the table below.
    EXPECT_EQ(allServiceKinds(), declared);
    const struct {
        ServiceKind kind;
        const char* raw;
        const char* title;
        const char* blurb;
    } cases[] = {
        {ServiceKind::developer, "developer", "Developer services",
         "Databases, web servers and model runners you installed. Safe to stop when you're not developing — "
         "nothing else depends on them."},
        {ServiceKind::updater, "updater", "Auto-updaters",
         "Vendor update checkers. Disabling one means you update that app manually; it breaks nothing else."},
        {ServiceKind::vendor, "vendor", "App helpers",
         "Helper daemons installed by apps. Stopping one usually just means the app starts it again, or "
         "loses "
         "a background feature."},
        {ServiceKind::security, "security", "Security & management",
         "Endpoint protection and device management. Shown for transparency — Zenlar won't switch these "
         "off."},
        {ServiceKind::own, "own", "Zenlar", "Agents Zenlar installed itself."},
        {ServiceKind::other, "other", "Other", "Everything else that isn't Apple's."},
    };
    for (const auto& c : cases) {
        // The raw text has to survive the way there and back, so renaming one breaks whatever
        // reads the old text.
        EXPECT_EQ(rawValue(c.kind), QString::fromUtf8(c.raw));
        EXPECT_EQ(fromRaw<ServiceKind>(QString::fromUtf8(c.raw)), c.kind);
        EXPECT_EQ(title(c.kind), QString::fromUtf8(c.title));
        EXPECT_EQ(blurb(c.kind), QString::fromUtf8(c.blurb));
    }
    // Parsing neither trims nor folds case: a capital, a trailing blank or a newline is enough to
    // get an empty optional instead of a near match.
    for (const char* other : {"Developer", "", "developer ", "security\n"})
        EXPECT_FALSE(fromRaw<ServiceKind>(QString::fromUtf8(other))) << other;

    EXPECT_EQ(rawValue(ServiceDomain::user), QStringLiteral("user"));
    EXPECT_EQ(rawValue(ServiceDomain::system), QStringLiteral("system"));
    EXPECT_EQ(fromRaw<ServiceDomain>(QStringLiteral("system")), ServiceDomain::system);
    // The word launchctl uses for a login session is not a raw value of the domain, which is
    // called "user" here.
    EXPECT_FALSE(fromRaw<ServiceDomain>(QStringLiteral("gui")));
    EXPECT_EQ(rawValue(LaunchService::Origin::registered), QStringLiteral("registered"));
    EXPECT_EQ(fromRaw<LaunchService::Origin>(QStringLiteral("plist")), LaunchService::Origin::plist);
    EXPECT_FALSE(fromRaw<LaunchService::Origin>(QStringLiteral("Plist")));
}

// Each step starts from a copy of the same record and changes one field, so a failed check points
// to that field alone.
TEST(LaunchService, EqualityAndHashSeeEveryFieldTheirPortsIncluded) {
    LaunchService a = job(QStringLiteral("com.example.a"));
    a.pid = 10;
    a.ports = {80, 443};
    LaunchService b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));

    b.ports = {80, 8443};
    EXPECT_NE(a, b);
    // Hashes of unequal values may collide in general. With these fixed values a difference shows
    // that the ports are mixed into the hash.
    EXPECT_NE(qHash(a), qHash(b));

    b = a;
    b.pid.reset();
    EXPECT_NE(a, b);
    b = a;
    // An exit status of 0 is a value of its own and must not compare equal to a status that is
    // absent.
    b.lastExit = 0;
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));
    b = a;
    b.memoryMB = 0.5;
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));
}
