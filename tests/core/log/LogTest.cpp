// Log lines and audit records as they reach the file and the system log.
#include "core/Log.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using Outcome = Log::Outcome;

// Groups 1 to 7 are the parts of the time stamp, from year to milliseconds; group 8 is the rest of
// the line with its level.
const QRegularExpression
    stampedLine(QStringLiteral(R"~(^(\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2})\.(\d{3}) (.*)$)~"));

TEST(LogFile, LivesInTheUsersLibrary) {
    // The test main gave this process its own HOME before the first log line.
    EXPECT_EQ(Log::filePath(), QDir::homePath() + QStringLiteral("/Library/Logs/zenlar/zenlar.log"));
}

TEST(LogLine, InfoAndErrorReachFileAndSystemLog) {
    // Made before the first log call, so that both lines fall within what it captures.
    LogCapture log;
    Log::info(QStringLiteral("admin done exit=0 out= err="));
    Log::error(QStringLiteral("something broke: Grüße"));

    const QStringList lines = log.fileLines();
    ASSERT_EQ(lines.size(), 2);
    const QRegularExpressionMatch first = stampedLine.match(lines[0]);
    ASSERT_TRUE(first.hasMatch()) << lines[0].toStdString();
    EXPECT_EQ(first.captured(8), QStringLiteral("[INFO] admin done exit=0 out= err="));
    const int month = first.captured(2).toInt();
    const int hour = first.captured(4).toInt();
    // The pattern accepts any two digits, so a month of 99 would match; this checks that the
    // numbers can be a real month and hour.
    EXPECT_TRUE(month >= 1 && month <= 12 && hour <= 23);
    EXPECT_EQ(log.fileMessages().value(1), QStringLiteral("[ERROR] something broke: Grüße"));

    // The system log gets the level as a plain word, without brackets or a time stamp, and keeps
    // ordinary lines and audit records under separate categories.
    EXPECT_EQ(log.systemEntries(QStringLiteral("app")),
              (QStringList{QStringLiteral("INFO admin done exit=0 out= err="),
                           QStringLiteral("ERROR something broke: Grüße")}));
    EXPECT_TRUE(log.systemEntries(QStringLiteral("audit")).isEmpty());
}

// The level stands before the first line only; the second has no mark of its own, so code that
// filters by level will not see it.
TEST(LogLine, MessageWithLineBreaksSpreadsOverLines) {
    LogCapture log;
    Log::info(QStringLiteral("first\nsecond"));
    EXPECT_EQ(log.fileMessages(), (QStringList{QStringLiteral("[INFO] first"), QStringLiteral("second")}));
}

TEST(Timestamp, HasTheFixedShape) {
    // The pattern wants a blank after the milliseconds, which timestamp() does not supply, so a
    // short text is added.
    EXPECT_TRUE(stampedLine.match(Log::timestamp() + QStringLiteral(" x")).hasMatch())
        << Log::timestamp().toStdString();
}

TEST(LaunchLine, ShowsVersionOrQuestionMark) {
    EXPECT_EQ(Log::launchLine(QStringLiteral("1.4.2"), 4321),
              QStringLiteral("——— zenlar launched (v1.4.2) pid 4321 ———"));
    EXPECT_EQ(Log::launchLine(QString(), 7), QStringLiteral("——— zenlar launched (v?) pid 7 ———"));
}

// expected is the bare record, without the [CHANGE] or CHANGE mark that the file and the system
// log put in front.
struct AuditCase {
    const char* name;
    QString event;
    // A QMap is sorted by key, so the order in which a row lists its fields does not matter: to
    // before key still comes out as key, then to.
    QMap<QString, QString> fields;
    // Without a value the record has no result field at all.
    std::optional<Outcome> result;
    QString expected;
};

// A value is trimmed, its line feeds become blanks and its equals signs hyphens; then it is cut to
// 120 characters, escaped and, if it holds a plain blank, put in quotes. The order matters:
// cutting after escaping could split an escape, and cutting after quoting would lose the closing
// quote.
TEST(Audit, CleansValuesAndOrdersFields) {
    // The last character differs from the rest, so a cut one place too early would show.
    const QString long120 = QString(119, QLatin1Char('v')) + QLatin1Char('w');
    const QString eAcute = QStringLiteral("e\u0301");
    const AuditCase cases[] = {
        {"fields in name order, outcome last",
         "tweak.set",
         {{"to", "applied"}, {"key", "x"}},
         Outcome::ok,
         "event=tweak.set key=x to=applied result=ok"},
        {"no fields, no outcome", "batch.begin", {}, std::nullopt, "event=batch.begin"},
        {"sample",
         "sample.event",
         {{"beta", "two words"}, {"alpha", "1"}, {"gamma", ""}},
         Outcome::ok,
         "event=sample.event alpha=1 beta=\"two words\" gamma=- result=ok"},
        {"equals becomes hyphen", "e", {{"k", "a=b=c"}}, Outcome::failed, "event=e k=a-b-c result=failed"},
        {"blanks and tabs trimmed",
         "e",
         {{"k", " \t padded \t "}},
         Outcome::cancelled,
         "event=e k=padded result=cancelled"},
        {"all blank is a hyphen", "e", {{"k", "  \t "}}, Outcome::skipped, "event=e k=- result=skipped"},
        {"two lines become one, quoted",
         "e",
         {{"k", "line one\nline two"}},
         std::nullopt,
         "event=e k=\"line one line two\""},
        {"line feed alone makes a blank", "e", {{"k", "a\nb"}}, std::nullopt, "event=e k=\"a b\""},
        {"inner quotes escaped",
         "e",
         {{"k", "say \"hi\""}, {"q", "\"x\""}},
         std::nullopt,
         R"(event=e k="say \"hi\"" q=\"x\")"},
        {"a backslash doubled, so no text passes for an escape",
         "e",
         {{"k", R"(C:\dir\u{001B})"}},
         std::nullopt,
         R"(event=e k=C:\\dir\\u{001B})"},
        {"control characters escaped",
         "e",
         {{"name", "\x1b[2Jtop\rforged=1"}, {"tab", "a\tb"}, {"del", QStringLiteral("\x7f\u0085")}},
         std::nullopt,
         R"(event=e del=\u{007F}\u{0085} name=\u{001B}[2Jtop\u{000D}forged-1 tab=a\u{0009}b)"},
        {"direction marks escaped",
         "e",
         {{"k", QStringLiteral("invoice\u202Efdp.exe \u200F\u2066x\u2069")}},
         std::nullopt,
         R"(event=e k="invoice\u{202E}fdp.exe \u{200F}\u{2066}x\u{2069}")"},
        {"separators, invisible characters and other spaces escaped by code point",
         "e",
         {{"breaks", QStringLiteral("one\u2028two\u2029three")},
          {"hidden", QStringLiteral("a\u200Bb\u2060c\uFEFFd\u00ADe")},
          {"spaces", QStringLiteral("two\u00A0words\u3000")},
          {"tags", QStringLiteral("flag\U000E0041\U000E007F \U0001F600")}},
         std::nullopt,
         R"(event=e breaks=one\u{2028}two\u{2029}three hidden=a\u{200B}b\u{2060}c\u{FEFF}d\u{00AD}e )"
         R"(spaces=two\u{00A0}words\u{3000} tags="flag\u{E0041}\u{E007F} )" +
             QStringLiteral("\U0001F600\"")},
        {"cut counts the text before escaping",
         "e",
         {{"k", QString(119, QLatin1Char('v')) + "\x1bzz"}},
         std::nullopt,
         "event=e k=" + QString(119, QLatin1Char('v')) + R"(\u{001B}…)"},
        {"120 characters whole", "e", {{"k", long120}}, std::nullopt, "event=e k=" + long120},
        {"121 characters cut", "e", {{"k", long120 + "z"}}, std::nullopt, "event=e k=" + long120 + "…"},
        {"counted in user-perceived characters",
         "e",
         {{"k", eAcute.repeated(121)}},
         std::nullopt,
         "event=e k=" + eAcute.repeated(120) + "…"},
        {"cut before quoting",
         "e",
         {{"k", "a " + QString(130, QLatin1Char('b'))}},
         std::nullopt,
         "event=e k=\"a " + QString(118, QLatin1Char('b')) + "…\""},
        {"field names unchanged", "e", {{"we ird=name", "v"}}, std::nullopt, "event=e we ird=name=v"},
    };
    for (const AuditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // First the text alone, then the same record through audit(), so a failure shows whether
        // the formatting or the delivery is at fault.
        EXPECT_EQ(Log::auditLine(c.event, c.fields, c.result), c.expected);
        // A fresh capture for each case, since the checks below expect exactly one record.
        LogCapture log;
        Log::audit(c.event, c.fields, c.result);
        EXPECT_EQ(log.fileMessages(), QStringList{QStringLiteral("[CHANGE] ") + c.expected});
        EXPECT_EQ(log.systemEntries(QStringLiteral("audit")),
                  QStringList{QStringLiteral("CHANGE ") + c.expected});
        EXPECT_TRUE(log.systemEntries(QStringLiteral("app")).isEmpty());
    }
}

TEST(LogConcurrency, LinesOfManyThreadsArriveWholeAndInOrder) {
    constexpr int threads = 8;
    constexpr int perThread = 500;
    // Long lines make it likelier that two threads' writes would show up mixed if lines were not
    // written whole.
    const QString padding(180, QLatin1Char('.'));
    LogCapture log;
    std::vector<std::thread> workers;
    workers.reserve(threads);
    for (int t = 0; t < threads; ++t) {
        // t is copied because the loop goes on changing it; padding may be shared because the
        // threads are joined before it goes away.
        workers.emplace_back([t, &padding] {
            for (int i = 0; i < perThread; ++i) {
                // Each thread sends 100 audit records and 400 info lines with one running number,
                // so the order is checked across both kinds and not just within each.
                if (i % 5 == 0)
                    Log::audit(QStringLiteral("stress"), {{QStringLiteral("t"), QString::number(t)},
                                                          {QStringLiteral("i"), QString::number(i)}});
                else
                    Log::info(QStringLiteral("t%1 i%2 %3 end").arg(t).arg(i).arg(padding));
            }
        });
    }
    for (auto& w : workers)
        w.join();

    // A single digit is enough for threads 0 to 7; with more than ten threads both patterns would
    // have to change.
    const QRegularExpression infoLine(QStringLiteral(R"~(^\[INFO\] t(\d) i(\d+) \.{180} end$)~"));
    const QRegularExpression auditLine(QStringLiteral(R"~(^\[CHANGE\] event=stress i=(\d+) t=(\d)$)~"));
    const QStringList messages = log.fileMessages();
    ASSERT_EQ(messages.size(), threads * perThread);
    std::vector<int> next(threads, 0);
    int broken = 0;
    int outOfOrder = 0;
    for (const QString& m : messages) {
        int t = -1;
        int i = -1;
        if (const auto a = infoLine.match(m); a.hasMatch()) {
            t = a.captured(1).toInt();
            i = a.captured(2).toInt();
        } else if (const auto b = auditLine.match(m); b.hasMatch()) {
            // The audit fields are sorted by name, so i comes before t and the groups are the
            // other way round than in an info line.
            t = b.captured(2).toInt();
            i = b.captured(1).toInt();
        } else {
            ++broken;
            continue;
        }
        // Threads may mix freely, so only the order within each thread counts. The expected number
        // then moves on from the one seen, so a single lost line counts once: if 3 is due and 4
        // comes, the next one due is 5.
        if (i != next[t]) ++outOfOrder;
        next[t] = i + 1;
    }
    EXPECT_EQ(broken, 0);
    EXPECT_EQ(outOfOrder, 0);
    // Catches lines missing at a thread's end, which the order check cannot notice.
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(next[t], perThread);
    // Without a category, both kinds are counted: 8 * 500 = 4,000 entries.
    EXPECT_EQ(log.systemEntries().size(), threads * perThread);
}

} // namespace
