/*
 * Checks preferences that are written through one Defaults object and read back by another from an
 * INI file under the home folder. Each test sets up a TemporaryHome before it asks for a Defaults,
 * since the file path follows the home folder. The start tests lay something at that path, call
 * repairAtStart, compare the note it returns and then save and read again to prove the file is
 * usable. The last test covers the failure notice, which belongs to the class and not to one
 * object, so it is cleared again at the end.
 */
#include "core/Defaults.h"
#include "platform/RegularFile.h"
#include "support/OddFiles.h"
#include "support/TestSupport.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {

TEST(Defaults, ValuesSurviveInTheDomainFile) {
    TemporaryHome home;
    Defaults defaults = Defaults::standard();
    EXPECT_EQ(defaults.filePath(), home.file(QStringLiteral("Library/Preferences/app.zenlar.ini")));
    EXPECT_FALSE(defaults.exists());
    EXPECT_FALSE(defaults.contains(QStringLiteral("didOnboard")));
    // A fallback of true tells a missing key from a stored false; the later read without a
    // fallback gives false.
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("didOnboard"), true));
    EXPECT_EQ(defaults.intValue(QStringLiteral("benchmark.dailyHour"), 9), 9);
    EXPECT_TRUE(defaults.stringList(QStringLiteral("tweak.order")).isEmpty());

    defaults.setBool(QStringLiteral("didOnboard"), true);
    defaults.setInt(QStringLiteral("benchmark.dailyHour"), 23);
    defaults.setString(QStringLiteral("benchmark.lastAttemptDay"), QStringLiteral("2025-03-04"));
    // These two lists are the awkward ones in an INI file: a single item looks like a plain
    // string, and a comma separates items. "only-one" must come back as a list of one, and "a, c"
    // as one item out of three, not two.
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
    // Five setters with five different keys ran above, so a list split over extra keys or a stray
    // entry would change this count.
    EXPECT_EQ(again.keys().size(), 5);

    defaults.remove(QStringLiteral("didOnboard"));
    EXPECT_FALSE(Defaults::standard().contains(QStringLiteral("didOnboard")));
    EXPECT_FALSE(Defaults::standard().boolValue(QStringLiteral("didOnboard")));
}

TEST(Defaults, EmptyListAndUnreadableNumberFallBack) {
    TemporaryHome home;
    Defaults defaults = Defaults::standard();
    // Only the reading is fixed here: an empty list comes back empty, whether or not its key is in
    // the file.
    defaults.setStringList(QStringLiteral("tweak.favorites"), {});
    EXPECT_TRUE(Defaults::standard().stringList(QStringLiteral("tweak.favorites")).isEmpty());
    // The key exists but its text is no number, so the caller's 9 is returned and not the 0 a
    // failed conversion would give.
    defaults.setString(QStringLiteral("benchmark.dailyHour"), QStringLiteral("soon"));
    EXPECT_EQ(defaults.intValue(QStringLiteral("benchmark.dailyHour"), 9), 9);
}

TEST(Defaults, AnotherDomainIsItsOwnFileAndFollowsHome) {
    TemporaryHome home;
    // The domain name becomes the file name with ".ini" added. Asking for a domain creates
    // nothing: the file is there only after the first set.
    Defaults former = Defaults::domain(QStringLiteral("com.drosmi.Corvanel"));
    EXPECT_FALSE(former.exists());
    EXPECT_TRUE(former.keys().isEmpty());
    former.setBool(QStringLiteral("didOnboard"), true);
    EXPECT_EQ(former.filePath(), home.file(QStringLiteral("Library/Preferences/com.drosmi.Corvanel.ini")));
    EXPECT_FALSE(Defaults::standard().contains(QStringLiteral("didOnboard")));

    // From here a second home folder is in force. A Defaults made now for the same domain looks
    // there, where nothing was saved, so the flag stored above is absent.
    TemporaryHome other;
    EXPECT_FALSE(
        Defaults::domain(QStringLiteral("com.drosmi.Corvanel")).contains(QStringLiteral("didOnboard")));
}

// What a hand edit or another program may leave under a flag: only the texts that mean on or
// off are read as such, anything else is the default.
TEST(Defaults, AFlagReadsOnlyWhatItCanMean) {
    TemporaryHome home;
    const struct {
        const char* stored;
        std::optional<bool> reads; // none: the fallback
    } rows[] = {
        {"true", true}, {"1", true},  {"false", false}, {"0", false}, {"maybe", {}},
        {"yes", {}},    {"TRUE", {}}, {"2", {}},        {"", {}},     {"true, false", {}},
    };
    Defaults defaults = Defaults::standard();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stored);
        // An unquoted comma in an INI value reads as a list, which setString would not produce.
        // Splitting "true, false" stores two items, so the flag is asked of a list that starts
        // with a valid word and must still give the fallback.
        if (QByteArray(row.stored).contains(','))
            defaults.setStringList(QStringLiteral("benchmark.daily"),
                                   QString::fromLatin1(row.stored).split(QStringLiteral(", ")));
        else
            defaults.setString(QStringLiteral("benchmark.daily"), QString::fromLatin1(row.stored));
        // One fallback could not tell "not understood" from a real reading: "maybe" with a
        // fallback of false looks just like "false". With both, "maybe" must give false and then
        // true, while "0" gives false twice.
        for (const bool fallback : {false, true})
            EXPECT_EQ(Defaults::standard().boolValue(QStringLiteral("benchmark.daily"), fallback),
                      row.reads.value_or(fallback));
    }
}

// Must match the name repairAtStart builds, character for character. The day is the local date at
// the call, so a repair on 4 March 2025 gives "app.zenlar.ini.unreadable-2025-03-04".
QString asidePath(const QString& path) {
    return path + QStringLiteral(".unreadable-") + QDate::currentDate().toString(u"yyyy-MM-dd");
}

// Creates the folder that holds the link but not the one it points into, so callers can build a
// link that leads nowhere. A failed ASSERT leaves only this helper; the calling test runs on.
void makeLink(const QString& target, const QString& link) {
    QDir().mkpath(QFileInfo(link).absolutePath());
    ASSERT_TRUE(QFile::link(target, link)) << link.toStdString();
}

// A file that cannot be opened gives the same empty result as an empty file, so compare it with
// content that is not empty.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each row lays something unusable at the preferences path and then checks what arrived at the
// aside path. The checks look for the original itself, its bytes, its contents or its link target,
// because the repair has to move it and not delete or copy it.
TEST(Defaults, AFileThatDoesNotReadIsSetAsideAndSavesLandAgain) {
    const struct {
        const char* name;
        std::function<void(const QString& path)> lay;
        std::function<void(const QString& aside)> check;
    } rows[] = {
        {"random bytes",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(odd::damaged());
         },
         [](const QString& aside) {
             QFile file(aside);
             ASSERT_TRUE(file.open(QIODevice::ReadOnly));
             EXPECT_EQ(file.readAll(), odd::damaged());
         }},
        {"a folder",
         [](const QString& path) {
             // The file inside shows that the folder is moved whole, with what it holds.
             QDir().mkpath(path);
             QFile file(path + QStringLiteral("/inside"));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         [](const QString& aside) { EXPECT_TRUE(QFile::exists(aside + QStringLiteral("/inside"))); }},
        {"a FIFO", [](const QString& path) { odd::lay(odd::Kind::fifo, path); },
         [](const QString& aside) { EXPECT_FALSE(QFileInfo(aside).isFile()); }},
        {"a link to a device", [](const QString& path) { odd::lay(odd::Kind::device, path); },
         [](const QString& aside) { EXPECT_TRUE(QFileInfo(aside).isSymLink()); }},
        // Every save would fail and the wizard come back at each launch.
        {"a link into a missing folder",
         [](const QString& path) {
             // "Gone" is not created, so a save cannot write through this link.
             makeLink(QDir::homePath() + QStringLiteral("/Gone/app.zenlar.ini"), path);
         },
         [](const QString& aside) {
             EXPECT_EQ(QFileInfo(aside).symLinkTarget(),
                       QDir::homePath() + QStringLiteral("/Gone/app.zenlar.ini"));
             // The link itself is moved; the repair must not make the missing folder to rescue it.
             EXPECT_FALSE(QFileInfo::exists(QDir::homePath() + QStringLiteral("/Gone")));
         }},
        {"a file past the read limit",
         [](const QString& path) { odd::lay(odd::Kind::oversize, path, "[General]\ndidOnboard=true\n"); },
         [](const QString& aside) { EXPECT_EQ(QFileInfo(aside).size(), RegularFile::kLimit + 1); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new home for each row, so the item set aside by the row before cannot be mistaken for
        // this one's.
        const TemporaryHome home;
        const LogCapture log;
        Defaults defaults = Defaults::standard();
        const QString path = defaults.filePath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        row.lay(path);

        std::optional<Defaults::StartNote> note;
        // Opening a FIFO for reading normally blocks until a writer appears, so a repair that
        // simply opened the path would hang on that row. The wrapper is there to check that the
        // call comes back by itself.
        EXPECT_TRUE(odd::returnsUnaided(path, [&] { note = defaults.repairAtStart(); }));
        ASSERT_TRUE(note);
        EXPECT_TRUE(note->error);
        // Fatal on purpose: the row's check looks at the aside path, which means nothing if the
        // item went elsewhere.
        ASSERT_EQ(note->line, QStringLiteral("Preferences did not read; moved aside to ") + asidePath(path));
        row.check(asidePath(path));
        // Nothing is carried over from what was set aside. The oversize row shows it best: its
        // text says didOnboard=true, yet the flag now reads false.
        EXPECT_FALSE(defaults.boolValue(QStringLiteral("didOnboard")));

        defaults.setBool(QStringLiteral("didOnboard"), true);
        EXPECT_TRUE(Defaults::standard().boolValue(QStringLiteral("didOnboard")));
        // isFile follows links, so a link to a regular file would pass it; the second half rules
        // that out.
        EXPECT_TRUE(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
        // The file just saved is readable, so a second repair leaves it alone and has nothing to
        // tell.
        EXPECT_EQ(defaults.repairAtStart(), std::nullopt);
        // The note carries the error flag back to the caller; neither the repair nor the save may
        // log an ERROR of its own.
        EXPECT_EQ(log.messages(QStringLiteral("ERROR")), QStringList());
    }
}

TEST(Defaults, AReadableOrMissingFileStaysWhereItIs) {
    TemporaryHome home;
    Defaults defaults = Defaults::standard();
    // Asked first with no file at all, then with a good one: neither is a reason to move anything.
    EXPECT_EQ(defaults.repairAtStart(), std::nullopt);
    defaults.setInt(QStringLiteral("benchmark.dailyHour"), 7);
    EXPECT_EQ(defaults.repairAtStart(), std::nullopt);
    EXPECT_EQ(Defaults::standard().intValue(QStringLiteral("benchmark.dailyHour")), 7);
    // Listing the folder, not testing for one name, also catches an aside copy or a leftover
    // temporary file.
    EXPECT_EQ(QDir(QFileInfo(defaults.filePath()).absolutePath())
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("app.zenlar.ini")});
}

// A link that a save can write through stays a link, and saves land where it leads.
TEST(Defaults, AWorkingLinkStaysAndSavesWriteThroughIt) {
    const struct {
        const char* name;
        QByteArray target; // none: no file there yet
    } rows[] = {
        {"to a regular file", "[General]\nbenchmark.dailyHour=7\n"},
        {"to a file a save can create", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const TemporaryHome home;
        Defaults defaults = Defaults::standard();
        const QString target = home.file(QStringLiteral("Dotfiles/zenlar.ini"));
        // Made for both rows, and this is what parts the second row from the link that is set
        // aside in the test above: there the target's folder is missing, here only the file is,
        // and a save can create it.
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!row.target.isEmpty()) {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(row.target);
        }
        makeLink(target, defaults.filePath());

        EXPECT_EQ(defaults.repairAtStart(), std::nullopt);
        // With no target file the key is absent and no fallback is passed, so the result is 0.
        EXPECT_EQ(defaults.intValue(QStringLiteral("benchmark.dailyHour")), row.target.isEmpty() ? 0 : 7);
        defaults.setBool(QStringLiteral("didOnboard"), true);
        // A save that replaced the path with a new file would remove the link and leave the target
        // stale, so both the link and the target's bytes are checked.
        EXPECT_EQ(QFileInfo(defaults.filePath()).symLinkTarget(), target);
        EXPECT_TRUE(Defaults::domain(QStringLiteral("app.zenlar")).boolValue(QStringLiteral("didOnboard")));
        EXPECT_TRUE(bytesOf(target).contains("didOnboard=true"));
    }
}

// QSettings takes a leading byte-order mark for a format error: the mark goes, the settings stay.
TEST(Defaults, AByteOrderMarkIsDroppedAndTheSettingsKept) {
    const TemporaryHome home;
    Defaults defaults = Defaults::standard();
    const QByteArray settings = "[General]\ndidOnboard=true\nbenchmark.dailyHour=7\n";
    QDir().mkpath(QFileInfo(defaults.filePath()).absolutePath());
    {
        // The block closes the file, so its bytes are written out before the repair reads them.
        QFile file(defaults.filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\xEF\xBB\xBF" + settings);
    }
    // The first field is the error flag. It is false here because no setting is lost, unlike a
    // file that is set aside.
    EXPECT_EQ(
        defaults.repairAtStart(),
        (Defaults::StartNote{false, QStringLiteral("Preferences began with a byte-order mark; rewritten "
                                                   "without it: ") +
                                        defaults.filePath()}));
    // Byte for byte the text without its three-byte mark: the repair does not parse the settings
    // and write them anew, which could reorder or reformat them.
    EXPECT_EQ(bytesOf(defaults.filePath()), settings);
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("didOnboard")));
    EXPECT_EQ(defaults.repairAtStart(), std::nullopt);
    defaults.setInt(QStringLiteral("benchmark.dailyHour"), 8);
    EXPECT_EQ(Defaults::standard().intValue(QStringLiteral("benchmark.dailyHour")), 8);
    EXPECT_EQ(QDir(QFileInfo(defaults.filePath()).absolutePath())
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("app.zenlar.ini")});
}

TEST(Defaults, TheFirstFailedSaveOfARunIsToldOnce) {
    TemporaryHome home;
    Defaults defaults = Defaults::standard();
    // A folder where the file belongs: no save lands.
    QDir().mkpath(defaults.filePath());
    int told = 0;
    const auto notice = [&told] { ++told; };

    // This failure has no listener yet. It is remembered and told when setFailureNotice is called,
    // so the count goes from 0 to 1 there.
    defaults.setBool(QStringLiteral("didOnboard"), true); // before anyone listens, as during start
    Defaults::setFailureNotice(notice);
    EXPECT_EQ(told, 1) << "told as the notice arrives";
    defaults.setBool(QStringLiteral("didOnboard"), true);
    // Removing a key is a save too and fails in the same way, without a second notice.
    defaults.remove(QStringLiteral("didOnboard"));
    EXPECT_EQ(told, 1) << "later failures only log";

    // Clearing the notice also forgets the earlier failure; otherwise setting it again would tell
    // the old one at once.
    Defaults::setFailureNotice({}); // the run ends
    Defaults::setFailureNotice(notice);
    EXPECT_EQ(told, 1) << "nothing failed in this run yet";
    defaults.setInt(QStringLiteral("benchmark.dailyHour"), 9);
    // Two failures, one more notice: the first takes the count from 1 to 2 and the second leaves
    // it.
    defaults.setInt(QStringLiteral("benchmark.dailyHour"), 9);
    EXPECT_EQ(told, 2);
    // The notice holds a reference to the local counter, so it must be gone before this test
    // returns.
    Defaults::setFailureNotice({});
}

} // namespace
