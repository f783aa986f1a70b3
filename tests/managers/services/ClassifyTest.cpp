// Classification by keyword, property-list reading, and the values derived from a scan's list.
#include "Printers.h"

#include "managers/ServicesManager.h"
#include "support/Builders.h"
#include "support/FailingRunner.h"
#include "support/OddFiles.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

// Checks the parts of the services manager that work without a scan: sorting a job into a kind,
// reading its label and program from a property list, and deriving groups, counts and duplicates
// from a list of jobs. The derived tests put their jobs straight into the manager through this
// access struct and then recompute, because groups and totals are not worked out from the list by
// themselves. Command runners that fail stand in for the real ones, so the results rest on the
// published jobs alone.
struct ServicesManagerTestAccess {
    static void publish(ServicesManager& m, QList<LaunchService> services) {
        m.m_services = std::move(services);
        m.recomputeDerived();
    }
};

namespace {

QString fixturePath(const char* name) {
    return sourceDir() + QStringLiteral("/tests/managers/services/fixtures/") + QLatin1String(name);
}

// The memory follows the pid: a running job gets 1.5 MB and a stopped one 0, so totals can be
// predicted from the number of running jobs.
LaunchService job(const char* label, ServiceKind kind, std::optional<qint32> pid = {}, bool disabled = false,
                  ServiceDomain domain = ServiceDomain::user) {
    return build::ServiceOf(QString::fromUtf8(label))
        .kind(kind)
        .pid(pid)
        .disabled(disabled)
        .domain(domain)
        .memory(pid ? 1.5 : 0);
}

} // namespace

// The rows pin which rule wins when several could match. "app.zenlar.update" would be own by its
// prefix, but its program path makes it security. Keywords in the label match whatever their case,
// as "COM.Example.REDIS" shows. A program path counts for some rules only: "docker-helper" there
// changes nothing, and "/opt/homebrew-old/" is not taken for "/opt/homebrew/". An empty label and
// program give other.
TEST(Classify, RulesInTheirOrder) {
    const struct {
        const char* label;
        const char* program;
        ServiceKind kind;
    } cases[] = {
        {"com.google.keystone.agent", "", ServiceKind::updater},
        {"com.microsoft.wdav.tray", "", ServiceKind::security},
        {"homebrew.mxcl.postgresql", "", ServiceKind::developer},
        {"com.docker.vmnetd", "", ServiceKind::vendor},
        {"com.example.wakeup", "", ServiceKind::updater},
        {"com.example.resetd", "", ServiceKind::security},
        {"app.zenlar.adblock", "", ServiceKind::own},
        {"com.corvanel.priority.firefox", "", ServiceKind::own},
        {"app.zenlar.update", "/Applications/CrowdStrike/falcond", ServiceKind::security},
        {"com.example.agent", "/Library/Sophos Anti-Virus/agent", ServiceKind::security},
        {"com.example.tool", "/opt/homebrew/bin/tool", ServiceKind::developer},
        {"com.example.tool", "/opt/homebrew-old/bin/tool", ServiceKind::other},
        {"COM.Example.REDIS", "", ServiceKind::developer},
        {"com.example.plain", "/usr/local/bin/docker-helper", ServiceKind::other},
        {"com.zenlar.app", "", ServiceKind::other},
        {"", "", ServiceKind::other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServicesManager::classify(QString::fromUtf8(c.label), QString::fromUtf8(c.program)), c.kind)
            << c.label << " " << c.program;
}

// Label and program are read independently, so a label that is not text falls back while the
// program "relative-tool" is still returned. A list that cannot be read gives the fallback label
// and an empty program instead of an error.
TEST(ReadPlist, XmlAndBinaryListsAndWhatTheyName) {
    const struct {
        const char* file;
        const char* label;
        const char* program;
    } cases[] = {
        {"redis.xml.plist", "homebrew.mxcl.redis", "/opt/homebrew/opt/redis/bin/redis-server"},
        {"ollama.binary.plist", "com.example.ollama", "/Applications/Ollama.app/Contents/Resources/ollama"},
        {"shell.plist", "com.example.shell", "/bin/sh"},
        {"zsh.plist", "com.example.zsh", "/bin/zsh"},
        {"bash-first.plist", "com.example.bashfirst", "/usr/local/bin/tool"},
        {"mixed.plist", "com.example.mixed", ""},
        {"empty-args.plist", "com.example.emptyargs", ""},
        {"empty-program.plist", "com.example.emptyprogram", "/usr/local/bin/fallback"},
        {"program.plist", "com.example.program", "/usr/local/bin/direct"},
        {"label-not-text.plist", "fallback", "relative-tool"},
        {"array-root.plist", "fallback", ""},
        {"broken.plist", "fallback", ""},
        {"missing.plist", "fallback", ""},
    };
    for (const auto& c : cases) {
        // The word "fallback" is the label of no fixture that has a usable one, so its return
        // shows that the label was not taken from the file.
        const auto [label, program] =
            ServicesManager::readPlist(fixturePath(c.file), QStringLiteral("fallback"));
        EXPECT_EQ(label, QString::fromUtf8(c.label)) << c.file;
        EXPECT_EQ(program, QString::fromUtf8(c.program)) << c.file;
    }
}

// A job in a UTF-8 file with its byte-order mark or in UTF-16 names what the plain file does.
TEST(ReadPlist, MarkedAndUtf16ListsNameTheirJob) {
    const TemporaryHome home;
    QFile plain(fixturePath("redis.xml.plist"));
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    // Decoded once, then encoded anew for each round, so the rounds differ in their bytes and not
    // in their text.
    const QString text = QString::fromUtf8(plain.readAll());
    for (const odd::Encoding encoding : odd::kEncodings) {
        QFile file(home.file(QStringLiteral("job.plist")));
        // The same path is reused in each round. Truncating keeps the tail of a longer earlier
        // encoding from trailing the new content.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(odd::encoded(text, encoding));
        // Closing flushes the buffered bytes; readPlist opens the file by name and could otherwise
        // see it incomplete.
        file.close();
        const auto [label, program] = ServicesManager::readPlist(file.fileName(), QStringLiteral("job"));
        EXPECT_EQ(label, QStringLiteral("homebrew.mxcl.redis")) << odd::name(encoding);
        EXPECT_EQ(program, QStringLiteral("/opt/homebrew/opt/redis/bin/redis-server")) << odd::name(encoding);
    }
}

// The jobs are published out of rank order, one of each kind, so the expected sequence can only
// come from the sorting.
TEST(Derived, GroupsComeInRankOrderWithEveryKind) {
    ServicesManager m{withFailingRunners(ServicesManager::Environment{})};
    ServicesManagerTestAccess::publish(
        m,
        {job("com.a.sec", ServiceKind::security), job("app.zenlar.x", ServiceKind::own),
         job("com.a.other", ServiceKind::other), job("com.a.vendor", ServiceKind::vendor),
         job("com.a.update", ServiceKind::updater), job("homebrew.mxcl.redis", ServiceKind::developer, 7)});
    QList<ServiceKind> order;
    for (const auto& g : m.groups())
        order.append(g.kind);
    EXPECT_EQ(order, (QList<ServiceKind>{ServiceKind::developer, ServiceKind::updater, ServiceKind::vendor,
                                         ServiceKind::other, ServiceKind::own, ServiceKind::security}));
    EXPECT_EQ(m.groups().first().runningCount(), 1);
    // The security group holds one enabled job and still offers nothing to disable, so being
    // enabled is not enough for this kind.
    EXPECT_FALSE(m.groups().last().canDisableAny());
    EXPECT_TRUE(m.groups().first().canDisableAny());
    EXPECT_EQ(m.runningCount(), 1);
    // Only the job with pid 7 carries memory, hence 1.5 from six jobs.
    EXPECT_DOUBLE_EQ(m.totalMemoryMB(), 1.5);
}

// Covers the order within a single group, with running and disabled set independently of each
// other.
TEST(Derived, InGroupOrderRunningThenEnabledThenNameWithoutCase) {
    ServicesManager m{withFailingRunners(ServicesManager::Environment{})};
    const ServiceKind k = ServiceKind::other;
    ServicesManagerTestAccess::publish(m, {
                                              job("org.zeta", k),
                                              job("com.beta", k, std::nullopt, true),
                                              job("Alpha", k),
                                              job("com.alpha2", k),
                                              job("io.Yak", k, 5, true),
                                              job("com.mid", k, 9),
                                              job("org.zeta", k, std::nullopt, false, ServiceDomain::system),
                                          });
    ASSERT_EQ(m.groups().size(), 1);
    QStringList ids;
    for (const LaunchService& s : m.groups().first().items)
        ids.append(s.id());
    // Running jobs lead, so "io.Yak" comes second although it is disabled. The enabled stopped
    // jobs follow, and "com.beta", stopped and disabled, is last. For the shared label "org.zeta"
    // the user's job stands before the system's.
    EXPECT_EQ(ids, (QStringList{"user/com.mid", "user/io.Yak", "user/Alpha", "user/com.alpha2",
                                "user/org.zeta", "system/org.zeta", "user/com.beta"}));
    EXPECT_TRUE(m.groups().first().canDisableAny());
    // A label is a duplicate when it occurs in both domains, and it is listed once, not once per
    // job.
    EXPECT_EQ(m.duplicatedLabels(), QStringList{"org.zeta"});
}

// The labels are published with "b" ahead of "a" and must come back ascending. "c" occurs once and
// is left out.
TEST(Derived, DuplicatedLabelsAscendingAndTheGroupOfOnlyDisabledJobs) {
    ServicesManager m{withFailingRunners(ServicesManager::Environment{})};
    ServicesManagerTestAccess::publish(
        m, {job("b", ServiceKind::vendor, std::nullopt, true, ServiceDomain::system),
            job("b", ServiceKind::vendor, std::nullopt, true), job("a", ServiceKind::other),
            job("a", ServiceKind::other, std::nullopt, false, ServiceDomain::system),
            job("c", ServiceKind::other, std::nullopt, false, ServiceDomain::system)});
    EXPECT_EQ(m.duplicatedLabels(), (QStringList{"a", "b"}));
    ASSERT_EQ(m.groups().size(), 2);
    EXPECT_EQ(m.groups().first().kind, ServiceKind::vendor);
    // Both vendor jobs are already disabled, so nothing is left to switch off in that group.
    EXPECT_FALSE(m.groups().first().canDisableAny());
    EXPECT_EQ(m.runningCount(), 0);
    // Publishing a list directly is not a scan, so the manager must not claim to have finished or
    // started one.
    EXPECT_FALSE(m.scanned());
    EXPECT_FALSE(m.scanning());
}
