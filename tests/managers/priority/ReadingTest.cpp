// What the manager reads out of pgrep and ps: numbers, names and the three ps forms, on text.
#include "Printers.h"

#include "core/Utf8.h"
#include "support/Builders.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A command that succeeded: the given output, nothing on the error stream, exit code 0.
CommandResult ok(const QString& output) {
    return CommandResult{output, QString(), 0};
}

// The hostile rows every reader gets: control bytes, a very long line, bytes that are not UTF-8.
QStringList garbage() {
    // All 32 control bytes, NUL and line feed among them. Because of the NUL the size is passed
    // along below; a conversion that stops at NUL would give an empty string.
    QByteArray controls;
    for (char c = 0; c < 0x20; ++c)
        controls += c;
    // The ten thousand sevens are digits only but fit no integer type. "12 " reads as a number
    // once trimmed, while "12 5" has a field too many for a single number and too few for a ps
    // row.
    return {
        QString(),
        QString::fromLatin1(controls.constData(), controls.size()),
        QString(10000, QLatin1Char('7')),
        QString(10000, QLatin1Char('x')) + QStringLiteral(" 1 2 3"),
        decodeUtf8Repaired(QByteArray("\xff\xfe 12 \xc3 \xe2\x82 /bin/\x80x\n")),
        QStringLiteral("12 "),
        QStringLiteral("12 5"),
    };
}

// One table for both widths: the same field may be a fine nice value and still be too large for a
// pid.
TEST(PriorityNumbers, WholeFieldOfSignAndDigitsThatFit) {
    struct Row {
        const char* field;
        std::optional<qint64> pid;  // as a pid (32 bits)
        std::optional<qint64> nice; // as a nice value (64 bits)
    };
    // The edges show the widths: 2147483647 is the largest pid that reads, 2147483648 reads only
    // as a nice value, and 9223372036854775808 is one past 64 bits and reads as neither. Blanks
    // are refused too, so callers have to trim or split first.
    const Row rows[] = {
        {"12", 12, 12},
        {"+12", 12, 12}, // from_chars alone would refuse the "+"
        {"-5", -5, -5},
        {"0", 0, 0},
        {"007", 7, 7},
        {"", std::nullopt, std::nullopt},
        {"+", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {"+-5", std::nullopt, std::nullopt},
        {"12x", std::nullopt, std::nullopt},
        {" 12", std::nullopt, std::nullopt},
        {"1.0", std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt},
        {"2147483647", 2147483647, 2147483647},
        {"2147483648", std::nullopt, 2147483648LL},
        {"-2147483648", -2147483648LL, -2147483648LL},
        {"99999999999", std::nullopt, 99999999999LL},
        {"9223372036854775808", std::nullopt, std::nullopt},
        {"١٢", std::nullopt, std::nullopt}, // digits of another script
    };
    for (const Row& row : rows) {
        const QString field = QString::fromUtf8(row.field);
        // The pid is widened to 64 bits only to be compared with the table's column.
        const std::optional<qint32> pid = PriorityReadings::readPid(field);
        EXPECT_EQ(pid ? std::optional<qint64>(*pid) : std::nullopt, row.pid) << row.field;
        EXPECT_EQ(PriorityReadings::readNice(field), row.nice) << row.field;
    }
}

// Only an optional sign, digits and one point are taken. A decimal comma, an exponent, hex, a
// percent sign, blanks, "inf" and "nan" give no value, even where a usual number parser would
// accept them.
TEST(PriorityNumbers, CpuIsADecimalAsTheCLocaleWritesIt) {
    struct Row {
        const char* field;
        std::optional<double> cpu;
    };
    const Row rows[] = {
        {"1.5", 1.5}, {"0.0", 0.0}, {"12", 12.0}, {"+3.25", 3.25}, {"1,5", {}},  {"inf", {}},  {"nan", {}},
        {"1e3", {}},  {"", {}},     {".", {}},    {"1.2.3", {}},   {"0x10", {}}, {" 1.0", {}}, {"1.0%", {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PriorityReadings::readCpu(QString::fromUtf8(row.field)), row.cpu) << row.field;
    // A value too large for a double is refused, never infinite.
    EXPECT_EQ(PriorityReadings::readCpu(QString(400, QLatin1Char('9'))), std::nullopt);
}

// A slash at the end does not hide the name, and "/" and the empty string come back unchanged.
TEST(PriorityNumbers, NameIsTheLastPathComponent) {
    const std::pair<const char*, const char*> rows[] = {
        {"/usr/sbin/mDNSResponder", "mDNSResponder"},
        {"/Applications/Google Chrome.app/Contents/MacOS/Google Chrome", "Google Chrome"},
        {"/a/b/", "b"}, // QFileInfo::fileName would give ""
        {"sshd", "sshd"},
        {"/", "/"},
        {"", ""},
    };
    for (const auto& [command, name] : rows)
        EXPECT_EQ(PriorityReadings::processName(QString::fromUtf8(command)), QString::fromUtf8(name))
            << command;
}

// One pid for each line, trimmed, and a line that is not a number is skipped without losing the
// others.
TEST(PriorityReading, PgrepOutput) {
    struct Row {
        const char* name;
        CommandResult result;
        QList<qint32> pids;
    };
    // "-3" stays because the reader checks the form and the 32-bit range, not whether such a
    // process can exist. With an exit code other than 0 the output is ignored, even a good-looking
    // "5".
    const Row rows[] = {
        {"pids in order, repeats kept", ok("312\n45\n312"), {312, 45, 312}},
        {"blank pieces and tabs", ok("\n  12\t\n\n\t \n7"), {12, 7}},
        {"pieces that are not pids", ok("abc\n+12\n12x\n99999999999\n-3"), {12, -3}},
        {"empty output", ok(""), {}},
        {"nothing matched", CommandResult{QString(), QString(), 1}, {}},
        {"output beside a failure", CommandResult{QStringLiteral("5"), QStringLiteral("pgrep: bad"), 2}, {}},
        {"launch failed", CommandResult{QString(), QStringLiteral("launch failed: nope"), -1}, {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PriorityReadings::pidsFromPgrep(row.result), row.pids) << row.name;
}

// The reader gets the ps result, the pids that were asked for and the target of each, and must
// return only rows that were asked for.
TEST(PriorityReading, TargetListFromPs) {
    // "gone-target" is not in the catalog and so has no position to sort by; its process is still
    // listed, after all the known ones.
    const QHash<qint32, QString> targetOf = {{10, QStringLiteral("ssh")},
                                             {20, QStringLiteral("mdns")},
                                             {30, QStringLiteral("chrome")},
                                             {40, QStringLiteral("mdns")},
                                             {50, QStringLiteral("gone-target")}};
    // 60 is asked for and never reported, like a process that ended between pgrep and ps. The
    // order here is mixed on purpose, as the result must not follow it.
    const QList<qint32> pids = {10, 40, 20, 30, 50, 60};
    struct Row {
        const char* name;
        CommandResult ps;
        QList<PriorityProcess> expected;
    };
    const QString chrome = QStringLiteral("/Applications/Google Chrome.app/Contents/MacOS/Google Chrome");
    // In the first row mdns is at catalog position 0, chrome at 2 and ssh at 4, which gives pids
    // 20, 40, 30, 10 and then 50. The three blanks in "Google   Chrome.app" come back as one,
    // because the command is put together again from its pieces.
    const Row rows[] = {
        {"sorted by catalog position, then pid; unreported pids dropped",
         ok(QStringLiteral("   10   0 /usr/sbin/sshd\n   20  -5 /usr/sbin/mDNSResponder\n   40   3 "
                           "/usr/sbin/mDNSResponder\n"
                           "   30   0 /Applications/Google   Chrome.app/Contents/MacOS/Google Chrome\n"
                           "   50   1 /bin/other")),
         {build::process(20, QStringLiteral("/usr/sbin/mDNSResponder"), -5, QStringLiteral("mdns")),
          build::process(40, QStringLiteral("/usr/sbin/mDNSResponder"), 3, QStringLiteral("mdns")),
          build::process(30, chrome, 0, QStringLiteral("chrome")),
          build::process(10, QStringLiteral("/usr/sbin/sshd"), 0, QStringLiteral("ssh")),
          build::process(50, QStringLiteral("/bin/other"), 1, QStringLiteral("gone-target"))}},
        {"a repeated pid: the later line wins",
         ok(QStringLiteral("10 0 /usr/sbin/sshd\n10 7 /usr/sbin/sshd-session")),
         {build::process(10, QStringLiteral("/usr/sbin/sshd-session"), 7, QStringLiteral("ssh"))}},
        {"short lines, bad pids and nice values skipped",
         ok(QStringLiteral("10 0\n20 x /usr/sbin/mDNSResponder\nx 0 /a\n+40 +2 /usr/sbin/mDNSResponder\n30")),
         {build::process(40, QStringLiteral("/usr/sbin/mDNSResponder"), 2, QStringLiteral("mdns"))}},
        {"a pid ps reports that was not asked for is left out", ok(QStringLiteral("99 0 /bin/zsh")), {}},
        {"a last line cut short",
         ok(QStringLiteral("10 0 /usr/sbin/sshd\n   20  -")),
         {build::process(10, QStringLiteral("/usr/sbin/sshd"), 0, QStringLiteral("ssh"))}},
        {"ps failed", CommandResult{QStringLiteral("10 0 /usr/sbin/sshd"), QString(), 1}, {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PriorityReadings::processesFromPs(row.ps, pids, targetOf), row.expected) << row.name;
}

// The live list differs from the target list: it keeps the order of ps, reads a CPU column, finds
// targets by their pattern in the command and stops at a limit.
TEST(PriorityReading, LiveListFromPs) {
    const QString chrome = QStringLiteral("/Applications/Google Chrome.app/Contents/MacOS/Google Chrome");
    struct Row {
        const char* name;
        CommandResult ps;
        qint64 limit;
        QList<PriorityProcess> expected;
    };
    // In the first row "/usr/bin/mdnsresponder" gets no target, as the match minds upper and lower
    // case. In the third, only pid 10 has all four fields in good form; each of the others fails
    // on a bad number or a missing command.
    const Row rows[] = {
        {"ps's order, pids 0, 1 and our own left out, targets by plain substring",
         ok(QStringLiteral("    0   0  9.0 kernel_task\n  777   0 50.0 /opt/us\n  412   0 31.5 ") + chrome +
            QStringLiteral("\n    1   0  2.0 /sbin/launchd\n  188  -5  0.1 /usr/sbin/mDNSResponder\n"
                           "  900   0  0.0 /usr/bin/mdnsresponder")),
         25,
         {build::process(412, chrome, 0, QStringLiteral("chrome"), 31.5),
          build::process(188, QStringLiteral("/usr/sbin/mDNSResponder"), -5, QStringLiteral("mdns"), 0.1),
          build::process(900, QStringLiteral("/usr/bin/mdnsresponder"), 0, std::nullopt, 0.0)}},
        {"stops at the limit",
         ok(QStringLiteral("5 0 1.0 /a\n6 0 1.0 /b\n7 0 1.0 /c")),
         2,
         {build::process(5, QStringLiteral("/a"), 0, std::nullopt, 1.0),
          build::process(6, QStringLiteral("/b"), 0, std::nullopt, 1.0)}},
        {"short lines and bad fields skipped, blanks rejoined",
         ok(QStringLiteral("5 0 1,5 /a\n6 0 inf /b\n7 x 1.0 /c\n8 0 nan /d\n9 0 1.0\n10 3 2.5 /x  y   z")),
         25,
         {build::process(10, QStringLiteral("/x y z"), 3, std::nullopt, 2.5)}},
        {"ps failed", CommandResult{QStringLiteral("5 0 1.0 /a"), QString(), 1}, 25, {}},
    };
    // 777 is passed as our own pid, which is why "/opt/us" is missing from the first result
    // although it uses the most CPU.
    for (const Row& row : rows)
        EXPECT_EQ(PriorityReadings::liveFromPs(row.ps, row.limit, 777), row.expected) << row.name;
}

// The output must be exactly one number with blanks around it at most, so "1 2" gives nothing. A
// failed ps gives no value even when it printed "0", since 0 is a real nice value and would be
// taken for one.
TEST(PriorityReading, CurrentNice) {
    struct Row {
        CommandResult ps;
        std::optional<qint64> nice;
    };
    const Row rows[] = {
        {ok(QString()), std::nullopt},
        {ok(QStringLiteral("  -5\n")), -5},
        {ok(QStringLiteral("x")), std::nullopt},
        {ok(QStringLiteral("+5")), 5},
        {ok(QStringLiteral("10")), 10},
        {ok(QStringLiteral("1 2")), std::nullopt},
        {CommandResult{QStringLiteral("0"), QString(), 1}, std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PriorityReadings::niceFromPs(row.ps), row.nice) << row.ps.output.toStdString();
}

// Hostile text gives nothing (only "12 " reads, as a pid and as a nice value), and glued to a
// good start it stays within what it was given.
TEST(PriorityReading, GarbageGivesAValueAndNeverCrashes) {
    // These pids include the small numbers in the hostile rows, so a row read from the wrong place
    // would be accepted and show up as a failure.
    const QList<qint32> pids = {12, 1, 2, 3, 7};
    const QHash<qint32, QString> targetOf = {{12, QStringLiteral("mdns")}};
    for (const QString& text : garbage()) {
        const CommandResult alone = ok(text);
        // "12 " is the one row that trims down to a whole number.
        EXPECT_EQ(PriorityReadings::pidsFromPgrep(alone),
                  text == QStringLiteral("12 ") ? QList<qint32>{12} : QList<qint32>{});
        EXPECT_EQ(PriorityReadings::processesFromPs(alone, pids, targetOf), QList<PriorityProcess>{});
        // Our own pid is given as 0, so no row is left out for being ours.
        EXPECT_EQ(PriorityReadings::liveFromPs(alone, 25, 0), QList<PriorityProcess>{});
        EXPECT_EQ(PriorityReadings::niceFromPs(alone),
                  text == QStringLiteral("12 ") ? std::optional<qint64>(12) : std::nullopt);

        // Three ways to glue: the text twice on two lines, after a good pid and nice value, and
        // after a good pid, nice value and CPU figure. Some do become real rows: "12 0 12 5" reads
        // in the live form as 12 percent CPU and the command "5".
        for (const QString& line : {text + QLatin1Char('\n') + text, QStringLiteral("12 0 ") + text,
                                    QStringLiteral("12 0 1.0 ") + text}) {
            const CommandResult r = ok(line);
            // Two is possible: "12 " on two lines gives pid 12 twice, as repeats are kept here.
            EXPECT_LE(PriorityReadings::pidsFromPgrep(r).size(), 2);
            const QList<PriorityProcess> listed = PriorityReadings::processesFromPs(r, pids, targetOf);
            // The target list holds a pid once however often it is reported, and 12 is the only
            // pid these lines can begin with.
            EXPECT_LE(listed.size(), 1);
            for (const PriorityProcess& p : listed)
                EXPECT_EQ(p.id, 12);
            const QList<PriorityProcess> live = PriorityReadings::liveFromPs(r, 25, 0);
            EXPECT_LE(live.size(), 1);
            // A CPU figure that is infinite or not a number must not get through, whatever the
            // text after the good start looks like.
            for (const PriorityProcess& p : live)
                EXPECT_TRUE(p.id == 12 && std::isfinite(p.cpu));
            (void)PriorityReadings::niceFromPs(r);
        }
    }
}

} // namespace
