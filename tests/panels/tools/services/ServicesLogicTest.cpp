/*
 * Checks the functions that turn a services snapshot, a group or a single job into the texts,
 * pills, cards and choices of the panel, without building a widget. Each expect function builds
 * its input mostly through job() and compares the results with literal values, so a changed
 * wording or number format fails here. expectAll() runs the four of them in turn, and both tests
 * call it, once under the locale the process already has and once under a German one. The expected
 * strings are the same both times, which pins the formatting to one form.
 */
#include "panels/tools/services/ServicesLogic.h"
#include "support/Builders.h"
#include "support/ScopedLocale.h"

#include <gtest/gtest.h>

using namespace ServicesLogic;
using Group = ServicesManager::ServiceGroup;

namespace {

// A pid is what makes a job count as running, and the process count follows from it: 1 with a pid,
// 0 without. Tests that need other figures or ports set those fields on the returned copy.
LaunchService job(const QString& label, ServiceKind kind = ServiceKind::developer,
                  std::optional<qint32> pid = std::nullopt, bool disabled = false,
                  ServiceDomain domain = ServiceDomain::user) {
    return build::ServiceOf(label)
        .kind(kind)
        .pid(pid)
        .processes(pid ? 1 : 0)
        .disabled(disabled)
        .domain(domain)
        .loaded();
}

void expectHeaderAndCards() {
    ServicesSnapshot s;
    // Before a scan has finished nothing is counted: no definite zeros.
    s.scanning = true;
    EXPECT_EQ(headerPills(s), QList<Badge>{});
    s.scanning = false;
    EXPECT_EQ(headerPills(s), QList<Badge>{});
    s.scanned = true;
    // After a finished scan zeros are real figures, so both pills appear. No memory has been set
    // yet, hence no third pill.
    EXPECT_EQ(headerPills(s), (QList<Badge>{{QStringLiteral("0 running"), true, QStringLiteral("bolt.fill")},
                                            {QStringLiteral("0 total")}}));
    // The memory pill starts at 1 MB inclusive and shows whole megabytes: 0.99 gives none, 1.0
    // gives "1 MB held" and 1234.4 rounds down to 1234.
    const struct {
        double memory;
        std::optional<QString> pill;
    } memories[] = {{0.99, std::nullopt},
                    {1.0, QStringLiteral("1 MB held")},
                    {1234.4, QStringLiteral("1234 MB held")},
                    {2.5, QStringLiteral("2 MB held")}}; // printf's tie to even
    for (const auto& m : memories) {
        s.totalMemoryMB = m.memory;
        const QList<Badge> pills = headerPills(s);
        // value(2) returns a default Badge when the list is too short, so a missing pill is
        // reported as a mismatch and not as an index out of range.
        if (m.pill)
            EXPECT_EQ(pills.value(2), (Badge{*m.pill, false, QStringLiteral("memorychip")})) << m.memory;
        else
            EXPECT_EQ(pills.size(), 2) << m.memory;
    }
    EXPECT_EQ(rescanLabel(true), QStringLiteral("Scanning…"));
    EXPECT_EQ(rescanLabel(false), QStringLiteral("Rescan"));

    // Snapshot states and the cards they call for. The first two flags of Cards are the first-scan
    // and the empty card; the last row expects the other two together, beside an existing job.
    const struct {
        bool scanning, scanned, anyJob, duplicates, message;
        Cards cards;
    } rows[] = {
        {true, false, false, false, false, {true, false, false, false}},   // first scan: no empty card
        {true, true, true, false, false, {false, false, false, false}},    // later scan: no first-scan card
        {false, true, false, false, false, {false, true, false, false}},   // scanned and empty
        {false, false, false, false, false, {false, false, false, false}}, // never scanned: no empty card
        {false, true, true, true, true, {false, false, true, true}},
    };
    for (const auto& r : rows) {
        // A fresh snapshot for each row keeps a list or message set for one row out of the next.
        ServicesSnapshot t;
        t.scanning = r.scanning;
        t.scanned = r.scanned;
        if (r.anyJob) t.services = {job(QStringLiteral("com.a"))};
        if (r.duplicates) t.duplicatedLabels = {QStringLiteral("com.a")};
        if (r.message) t.lastMessage = QStringLiteral("Stopped a.");
        EXPECT_EQ(cards(t), r.cards) << r.scanning << r.scanned << r.anyJob;
    }
    EXPECT_EQ(
        duplicateText({QStringLiteral("com.a"), QStringLiteral("org.b")}),
        QStringLiteral("com.a, org.b exist as both a user agent and a system daemon. Disabling only one "
                       "leaves the other running — turn off both to actually stop the service."));
    // A single label keeps the plural verb: the sentence isn't adjusted to the number of labels.
    EXPECT_TRUE(duplicateText({QStringLiteral("x")}).startsWith(QStringLiteral("x exist as both")));
}

void expectSections() {
    Group five{ServiceKind::developer, {}};
    // Labels com.d0 to com.d4, none with a pid, so the pill first shows the bare count.
    for (int i = 0; i < 5; ++i)
        five.items.append(job(QStringLiteral("com.d") + QString::number(i)));
    EXPECT_EQ(countPill(five), QStringLiteral("5"));
    // Two of the five get a pid while their process counts stay 0: the pill goes by the pids and
    // turns into "2/5 running".
    five.items[1].pid = 11;
    five.items[3].pid = 13;
    EXPECT_EQ(countPill(five), QStringLiteral("2/5 running"));
    EXPECT_TRUE(showsDisableAll(five));

    // A security group offers no button to disable all, even though its job is still enabled.
    const Group security{ServiceKind::security, {job(QStringLiteral("com.s"), ServiceKind::security)}};
    EXPECT_FALSE(showsDisableAll(security));
    // With both jobs disabled already there is nothing left for the button to do, so it isn't
    // offered.
    const Group allOff{ServiceKind::updater,
                       {job(QStringLiteral("com.u1"), ServiceKind::updater, std::nullopt, true),
                        job(QStringLiteral("com.u2"), ServiceKind::updater, std::nullopt, true)}};
    EXPECT_FALSE(showsDisableAll(allOff));
    EXPECT_EQ(disableAllHint(ServiceKind::security),
              QStringLiteral("Disables every service in Security & management"));
}

void expectRows() {
    LaunchService running = job(QStringLiteral("com.example.db"), ServiceKind::developer, 321);
    EXPECT_EQ(subtitle(running), QStringLiteral("Running · pid 321"));
    // A count of 1, as job() sets it, adds nothing to the subtitle; 3 adds a third part.
    running.processCount = 3;
    EXPECT_EQ(subtitle(running), QStringLiteral("Running · pid 321 · 3 processes"));
    LaunchService stopped = job(QStringLiteral("com.example.db"));
    // Without a pid the process count is ignored and the plain status text is used, even with a
    // count of 3 left over.
    stopped.processCount = 3;
    EXPECT_EQ(subtitle(stopped), stopped.statusText());
    // The spoken name drops the leading "com." of com.example.db and adds the same subtitle after
    // a comma.
    EXPECT_EQ(accessibilityLabel(running), QStringLiteral("example.db, Running · pid 321 · 3 processes"));

    LaunchService securityDaemon =
        job(QStringLiteral("com.s"), ServiceKind::security, std::nullopt, false, ServiceDomain::system);
    // The system domain earns the vendor daemon below a "System" pill; for a security job the list
    // stays empty.
    EXPECT_EQ(rowPills(securityDaemon), QList<Badge>{});
    LaunchService daemon = job(QStringLiteral("com.d"), ServiceKind::vendor, 9, false, ServiceDomain::system);
    daemon.origin = LaunchService::Origin::registered;
    // These ports aren't in numeric order, and the pills must keep the order of the list.
    daemon.ports = {8080, 22, 443};
    EXPECT_EQ(rowPills(daemon),
              (QList<Badge>{{QStringLiteral("System")},
                            {QStringLiteral("App-registered"), false, QStringLiteral("app.badge")},
                            {QStringLiteral(":8080")},
                            {QStringLiteral(":22")},
                            {QStringLiteral(":443")}}));

    // One decimal for the CPU and none for the memory: 3.24 becomes 3.2% and 40.4 becomes 40 MB.
    running.cpu = 3.24;
    running.memoryMB = 40.4;
    EXPECT_EQ(cost(running), (Cost{QStringLiteral("3.2% · 40 MB"), false}));
    // The accent begins at exactly 20% CPU: 19.9 lies just below the limit, 20 is already on it.
    running.cpu = 19.9;
    EXPECT_FALSE(cost(running)->accent);
    running.cpu = 20;
    EXPECT_TRUE(cost(running)->accent);
    // A CPU figure on a job without a pid yields no cost at all, so a stopped service shows no
    // leftover load.
    stopped.cpu = 50;
    EXPECT_EQ(cost(stopped), std::nullopt);
    EXPECT_EQ(rowOpacity(stopped), 1.0);
    EXPECT_EQ(rowOpacity(job(QStringLiteral("com.off"), ServiceKind::other, std::nullopt, true)), 0.55);
    EXPECT_EQ(protectedTooltip(),
              QStringLiteral("Security and management agents are read-only here — they're "
                             "required by your organisation or by macOS."));

    // The first rule that applies wins.
    const LaunchService busySecurity = job(QStringLiteral("com.s"), ServiceKind::security, 5, true);
    // Both jobs are disabled and have a pid, so several rules fit each of them: busy comes before
    // protected, and disabled comes before running.
    const LaunchService disabledRunning = job(QStringLiteral("com.x"), ServiceKind::other, 5, true);
    const struct {
        LaunchService job;
        bool busy;
        Trailing trailing;
    } rows[] = {
        {busySecurity, true, Trailing::spinner},
        {busySecurity, false, Trailing::protectedPill},
        {disabledRunning, false, Trailing::enable},
        {job(QStringLiteral("com.r"), ServiceKind::other, 5), false, Trailing::stopAndDisable},
        {job(QStringLiteral("com.r")), false, Trailing::disableOnly},
    };
    for (const auto& r : rows) {
        // The busy set is keyed by job id, which lets the same job stand in the table once as busy
        // and once as not.
        const QSet<QString> busy = r.busy ? QSet<QString>{r.job.id()} : QSet<QString>{};
        EXPECT_EQ(trailing(r.job, busy), r.trailing) << r.job.label.toStdString();
    }
}

void expectConfirmations() {
    // Two updaters, one of them already disabled, and one developer job: the updater message below
    // must count just one of the three.
    const QList<LaunchService> services{
        job(QStringLiteral("com.one"), ServiceKind::updater),
        job(QStringLiteral("com.off"), ServiceKind::updater, std::nullopt, true),
        job(QStringLiteral("com.dev"), ServiceKind::developer),
    };
    const struct {
        ServiceKind kind;
        const char* title;
    } titles[] = {
        {ServiceKind::developer, "Disable all developer services?"},
        {ServiceKind::updater, "Disable all auto-updaters?"},
        {ServiceKind::vendor, "Disable all app helpers?"},
        {ServiceKind::own, "Disable all zenlar?"},
        {ServiceKind::other, "Disable all other?"},
    };
    for (const auto& t : titles)
        EXPECT_EQ(confirmTitle({std::nullopt, t.kind}), QString::fromUtf8(t.title));

    const Pending group{std::nullopt, ServiceKind::updater};
    EXPECT_EQ(
        confirmMessage(group, services),
        QStringLiteral("1 service will stop now and won't start at login. Each stays listed here so you can "
                       "turn it back on."));
    // No vendor job is in the list. A count of 0 takes the plural, and only the count of 1 reads
    // "service".
    EXPECT_TRUE(confirmMessage({std::nullopt, ServiceKind::vendor}, services)
                    .startsWith(QStringLiteral("0 services ")));
    EXPECT_EQ(confirmButton(group), QStringLiteral("Disable all"));

    const LaunchService agent = job(QStringLiteral("com.example.agent"));
    EXPECT_EQ(confirmTitle({agent, std::nullopt}), QStringLiteral("Disable example.agent?"));
    EXPECT_EQ(
        confirmMessage({agent, std::nullopt}, services),
        QStringLiteral("It will stop now and won't start at login. You can re-enable it here at any time."));
    // Ports and the system domain each add a sentence, in that order, after the common text. The
    // agent above has neither and gets the common text alone.
    LaunchService web =
        job(QStringLiteral("org.web"), ServiceKind::developer, 80, false, ServiceDomain::system);
    web.ports = {80, 443};
    EXPECT_EQ(
        confirmMessage({web, std::nullopt}, services),
        QStringLiteral("It will stop now and won't start at login. You can re-enable it here at any time. "
                       "Anything using port 80, 443 will stop working. This is a system daemon, so it needs "
                       "your admin password."));

    // The job wins over the group; any dismissal clears both; a request to present changes nothing.
    Pending both{agent, ServiceKind::updater};
    EXPECT_EQ(confirmTitle(both), QStringLiteral("Disable example.agent?"));
    EXPECT_EQ(confirmButton(both), QStringLiteral("Disable"));
    EXPECT_TRUE(confirmBinding(both));
    setConfirmBinding(both, true);
    EXPECT_EQ(both, (Pending{agent, ServiceKind::updater}));
    setConfirmBinding(both, false);
    EXPECT_EQ(both, Pending{});
    EXPECT_FALSE(confirmBinding(both));
    // With nothing pending, title and message are empty, so a caller can ask for them without
    // checking first.
    EXPECT_EQ(confirmTitle(both), QString());
    EXPECT_EQ(confirmMessage(both, services), QString());
}

void expectAll() {
    expectHeaderAndCards();
    expectSections();
    expectRows();
    expectConfirmations();
}

} // namespace

TEST(ServicesLogic, HeaderCardsSectionsRowsAndConfirmations) {
    expectAll();
}

TEST(ServicesLogic, TheSameUnderAGermanLocale) {
    // A German locale writes 3.2 as 3,2 and may group 1234 as 1.234; the expected strings must
    // come out unchanged all the same.
    ZENLAR_UNDER_GERMAN_LOCALE(german);
    expectAll();
}
