// The readings of launchctl, lsof and ps output, on fixture text in the tools' own layouts.
#include "Printers.h"
#include "support/TestSupport.h"

#include "managers/ServicesManager.h"
#include "managers/ServicesReadings.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using State = ServicesManager::DomainState;

// A failed open is recorded without ending the test, since the ASSERT macros can't be used in a
// function that returns a value. The text is then empty and the caller's own checks fail as well.
QString fixture(const char* name) {
    QFile f(sourceDir() + QStringLiteral("/tests/managers/services/fixtures/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(f.readAll());
}

QSet<QString> set(std::initializer_list<const char*> labels) {
    QSet<QString> out;
    for (const char* l : labels)
        out.insert(QString::fromUtf8(l));
    // Being a set, the result makes comparisons independent of the order in which the rows were
    // read.
    return out;
}

// Texts no reading may crash on: control bytes, unbalanced braces, a very long line, bad UTF-8.
QStringList garbage() {
    QByteArray controls;
    for (char c = 0; c < 0x20; ++c)
        controls.append(c);
    // The entries aim at different steps: unbalanced braces at the block tracking, 10000 digits at
    // number conversion, a cut UTF-8 sequence at quoted labels, and the last two at the column
    // splitting of the port and process readings. The bad bytes reach the readings as replacement
    // characters, because fromUtf8 substitutes them.
    return {
        QString(),
        QStringLiteral("\n\n\n"),
        QString::fromLatin1(controls),
        QStringLiteral("}}}}\n{{{{\n\tservices = {\n\t\t}\n}\n}"),
        QString(10000, u'x'),
        QStringLiteral("\tservices = {\n\t\t") + QString(10000, u'7') + QStringLiteral(" 0 \t") +
            QString(10000, u'l') + QStringLiteral("\n"),
        QString::fromUtf8("\xff\xfe\tservices = {\n\t\t 5 0 \t\xc3\x28\n\"\xe2\x82\" => disabled\n"),
        QStringLiteral("COMMAND PID\n1 2 3 4 5 6 7 8 :\n1 2 3 4 5 6 7 8 9:\n"),
        QStringLiteral("- - - -\n1 1 nan inf\n99999999999 1 1 1\n"),
    };
}

} // namespace

TEST(DomainStateReading, UserDomainInTheRealLayout) {
    // The running and status maps are filled independently of each other. The redis job is in
    // both, the Dock agent only in the first, the crashed job only in the second, and the idle job
    // in neither, which leaves the known set as the only trace of it.
    const State s = ServicesReadings::parseDomainState(fixture("print-gui.txt"));
    EXPECT_TRUE(s.read);
    // The services block: "0 -" is known and idle, "123 0" runs with status 0, "-11" is a signal,
    // "(jt)" runs without a status; the two-token row is not a job.
    EXPECT_EQ(s.running, (QHash<QString, qint32>{{QStringLiteral("com.apple.Dock.agent"), 612},
                                                 {QStringLiteral("homebrew.mxcl.redis"), 123},
                                                 {QStringLiteral("com.example.jetsam"), 801}}));
    EXPECT_EQ(s.lastStatus, (QHash<QString, qint64>{{QStringLiteral("homebrew.mxcl.redis"), 0},
                                                    {QStringLiteral("com.example.crashed"), -11}}));
    // Overrides: "=> disabled" disables, "=> enabled" only makes the label known.
    EXPECT_EQ(s.disabled, set({"com.example.off"}));
    // Nested blocks, endpoints and environment rows add nothing.
    EXPECT_EQ(s.known, set({"com.apple.Dock.agent", "com.example.idle", "homebrew.mxcl.redis",
                            "com.example.crashed", "com.example.jetsam", "com.apple.ScriptMenuApp",
                            "com.example.off", "com.example.registered"}));
}

TEST(DomainStateReading, SystemDomainIgnoresAttractiveServicesAndSubdomains) {
    const State s = ServicesReadings::parseDomainState(fixture("print-system.txt"));
    EXPECT_EQ(s.known,
              set({"com.apple.mDNSResponder", "com.docker.vmnetd", "org.example.daemon", "com.apple.ftpd"}));
    // A missing label would give 0 here, so the number also proves that the row was found.
    EXPECT_EQ(s.running.value(QStringLiteral("com.docker.vmnetd")), 4242);
    EXPECT_FALSE(s.running.contains(QStringLiteral("com.example.attractive")));
    // Labels from the overrides join the known set too, which is why both of these appear in the
    // list above.
    EXPECT_EQ(s.disabled, set({"com.apple.ftpd", "org.example.daemon"}));
}

// Each case gives a small text and the complete state it must produce, so an entry too many fails
// just like one that is missing.
TEST(DomainStateReading, RowsAndModes) {
    // A pid has to be positive: 0 and -4 make a label known but not running. The line "} trailing"
    // doesn't close its block, so job b is still read and c, after the bare brace, is not. A
    // quoted label ends at the next quote, giving "c", and "disabledx" is not the word that
    // disables. A row cut inside its label still has three columns and counts with the shortened
    // label. 2147483648 is one above the largest pid type value, so "big" is known only.
    const struct {
        const char* text;
        // The initialisers follow the order of the fields: running, last status, disabled, known,
        // and whether the domain was read.
        State expected;
    } cases[] = {
        // Blanks or TABs, rows outside any block, a block ended by an exact "}" only.
        {"services = {\n 7\t-3\t a.b \n}\n9 9 outside\n", {{{"a.b", 7}}, {{"a.b", -3}}, {}, {"a.b"}, true}},
        {"\t services = {\n\t\t0 0 zero\n\t\t-4 x neg\n\t} \n",
         {{}, {{"zero", 0}}, {}, {"zero", "neg"}, true}},
        {"services = {\n1 0 a\n} trailing\n2 0 b\n}\n3 0 c\n",
         {{{"a", 1}, {"b", 2}}, {{"a", 0}, {"b", 0}}, {}, {"a", "b"}, true}},
        // "disabled services" wins over the "services" rule it also begins like.
        {"disabled services = {\n\"x\" => disabled\n\"y\" => enabled\n\"z => disabled\nno quotes\n}\n",
         {{}, {}, {"x"}, {"x", "y"}, true}},
        {"disabled services = {\n  \"a b\" => disabled  \n\"c\"\"d\" => disabledx\n}\n",
         {{}, {}, {"a b"}, {"a b", "c"}, true}},
        // Cut mid-block and mid-row.
        {"services = {\n\t\t     612      -\t", {{}, {}, {}, {}, true}},
        {"services = {\n\t\t 5 0 \tcut.mid.lab",
         {{{"cut.mid.lab", 5}}, {{"cut.mid.lab", 0}}, {}, {"cut.mid.lab"}, true}},
        {"disabled services = {\n\t\t\"half", {{}, {}, {}, {}, true}},
        // Numbers out of range are not pids or statuses.
        {"services = {\n2147483648 9223372036854775808 big\n2147483647 -9223372036854775808 max\n}\n",
         {{{"max", 2147483647}}, {{"max", std::numeric_limits<qint64>::min()}}, {}, {"big", "max"}, true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServicesReadings::parseDomainState(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(Readings, GarbageGivesAValue) {
    for (const QString& text : garbage()) {
        const State s = ServicesReadings::parseDomainState(text);
        // Parsing sets this flag for any text, even an empty one, so it says nothing about whether
        // the text held jobs.
        EXPECT_TRUE(s.read);
        // Each running label must be known as well, so the map can't outgrow the set.
        EXPECT_LE(s.running.size(), s.known.size());
        // These two results are dropped on purpose: the check is that the calls return.
        ServicesReadings::parseListeningPorts(text);
        ServicesReadings::parseProcessTable(text);
    }
    // Cutting the text at 700 characters must not lose the rows that came before the cut.
    const State cut = ServicesReadings::parseDomainState(fixture("print-gui.txt").left(700));
    EXPECT_TRUE(cut.known.contains(QStringLiteral("com.apple.Dock.agent")));
}

// The port is what follows the last colon of the address, which keeps "[::1]:6379" from being
// split inside its brackets. The tool writes a blank in a command name as \x20, so the name stays
// one column and the pid remains the second.
TEST(ListeningPorts, RowsOfTheToolsLayout) {
    const QString text = QStringLiteral(
        "COMMAND     PID   USER   FD   TYPE             DEVICE SIZE/OFF NODE NAME\n"
        "redis-ser   740 tester    6u  IPv4 0x5c1f7e2a9b3d4e01      0t0  TCP 127.0.0.1:6379 (LISTEN)\n"
        "redis-ser   740 tester    7u  IPv6 0x5c1f7e2a9b3d4e02      0t0  TCP [::1]:6379 (LISTEN)\n"
        "postgres    812 tester    7u  IPv6 0x5c1f7e2a9b3d4e03      0t0  TCP [::1]:5432 (LISTEN)\n"
        "ollama      900 tester    3u  IPv4 0x5c1f7e2a9b3d4e04      0t0  TCP *:11434 (LISTEN)\n"
        "Code\\x20He  931 tester   40u  IPv4 0x5c1f7e2a9b3d4e05      0t0  TCP *:7000 (LISTEN)\n"
        "short       932 tester   40u  IPv4 0x5c1f7e2a9b3d4e06      0t0  TCP\n"
        "nocolon     933 tester   40u  IPv4 0x5c1f7e2a9b3d4e07      0t0  TCP localhost (LISTEN)\n"
        "badport     934 tester   40u  IPv4 0x5c1f7e2a9b3d4e08      0t0  TCP *:http (LISTEN)\n"
        "badpid      x35 tester   40u  IPv4 0x5c1f7e2a9b3d4e09      0t0  TCP *:81 (LISTEN)\n");
    // The IPv4 and IPv6 rows of process 740 name the same port and merge into one entry. The last
    // four rows add nothing: one has no address, one no colon, one a service name for a port, and
    // one a pid that is not a number.
    const ServicesManager::PortMap expected{{740, {6379}}, {812, {5432}}, {900, {11434}}, {931, {7000}}};
    EXPECT_EQ(ServicesReadings::parseListeningPorts(text), expected);
    // The header alone, or a first row taken for the header.
    EXPECT_TRUE(ServicesReadings::parseListeningPorts(text.section(u'\n', 1, 1)).isEmpty());
}

// The columns are pid, parent, CPU share and resident size in kilobytes, and a row counts only
// when all four can be read. "1,5" fails because the decimal sign must be a point, and "nan" is
// refused although number conversion accepts it. Further columns are ignored, so 746 stays.
TEST(ProcessTable, RowsWithBadFieldsAreSkipped) {
    const QString text = QStringLiteral("    1     0   0.0  12288\n"
                                        "  740     1  12.5   2048\n"
                                        "  741   740   1,5   1024\n"
                                        "  742   740   0.5   abc\n"
                                        "  743   7x0   0.5   100\n"
                                        "  744   740   nan   100\n"
                                        "  745   740\n"
                                        "  746   740   2.0   512  extra tokens\n");
    const ServicesReadings::ProcessTable t = ServicesReadings::parseProcessTable(text);
    EXPECT_EQ(t.children.value(0), QList<qint32>{1});
    // A rejected row leaves no child entry either: 741, 742 and 744 name 740 as their parent and
    // are still absent.
    EXPECT_EQ(t.children.value(740), QList<qint32>{746});
    EXPECT_EQ(t.children.value(1), QList<qint32>{740});
    EXPECT_EQ(t.cost.size(), 3);
    EXPECT_DOUBLE_EQ(t.cost.value(740).first, 12.5);
    // Sizes are stored in megabytes: 2048 / 1024 = 2.0.
    EXPECT_DOUBLE_EQ(t.cost.value(740).second, 2.0);
    EXPECT_DOUBLE_EQ(t.cost.value(746).second, 0.5);
}

TEST(AttachRuntime, SumsEachJobsTree) {
    // 100 -> 101 -> 102 and 100 -> 103; 200 and 201 name each other as parent; 300 is not listed.
    const ServicesReadings::ProcessTable table = ServicesReadings::parseProcessTable(
        QStringLiteral("100 1 10.0 10240\n101 100 5.0 2048\n102 101 1.5 1024\n103 100 0.5 1024\n"
                       "200 201 1.0 1024\n201 200 2.0 1024\n999 1 50.0 99999\n"));
    // Port 80 belongs to two processes of the same tree and must be listed once. Process 999 is in
    // no job's tree, so neither its port nor its cost may turn up in a result.
    const ServicesManager::PortMap ports{{102, {8080, 80}}, {100, {80}}, {300, {5432}}, {999, {1}}};
    QList<LaunchService> jobs(4);
    jobs[0].label = QStringLiteral("tree");
    jobs[0].pid = 100;
    jobs[1].label = QStringLiteral("loop");
    jobs[1].pid = 200;
    jobs[2].label = QStringLiteral("unlisted");
    jobs[2].pid = 300;
    jobs[3].label = QStringLiteral("idle");

    const QList<LaunchService> out = ServicesReadings::attachRuntime(jobs, table, ports);
    // The walk takes in the grandchild: 10.0 + 5.0 + 1.5 + 0.5 = 17.0 for the CPU and (10240 +
    // 2048 + 1024 + 1024) / 1024 = 14.0 for the memory. The ports of the whole tree come out
    // sorted.
    EXPECT_DOUBLE_EQ(out[0].cpu, 17.0);
    EXPECT_DOUBLE_EQ(out[0].memoryMB, 14.0);
    EXPECT_EQ(out[0].processCount, 4);
    EXPECT_EQ(out[0].ports, (QList<qint64>{80, 8080}));

    // Each process is visited once. Without that rule the loop between 200 and 201 would never
    // end, or would count its members again; here the sum is 1.0 + 2.0.
    EXPECT_EQ(out[1].processCount, 2);
    EXPECT_DOUBLE_EQ(out[1].cpu, 3.0);

    // A pid missing from the process table still counts as one process with no cost, and its ports
    // are attached all the same.
    EXPECT_EQ(out[2].processCount, 1);
    EXPECT_EQ(out[2].cpu, 0);
    EXPECT_EQ(out[2].memoryMB, 0);
    EXPECT_EQ(out[2].ports, QList<qint64>{5432});

    // A job without a pid passes through unchanged.
    EXPECT_EQ(out[3], jobs[3]);
}
