/*
 * Runs the migration from the former product's names inside throwaway home folders and compares
 * the files, audit lines and preferences it leaves with what is expected. In the table-driven test
 * each case lays out a file tree, may prepare preference domains, migrates, and then has both
 * library folders read back as a tree of the same form. The home is made before any file or
 * preference is touched, and the log capture starts just before the migration under test. A
 * separate test checks that the marker left by one run makes the next run do nothing.
 */
#include "support/TestSupport.h"

#include "app/LegacyMigration.h"
#include "core/Defaults.h"
#include "core/Log.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A file tree below HOME: relative path -> content; a path ending in "/" is a folder.
using Tree = QMap<QString, QByteArray>;

// Parent folders are made as needed, so a tree may list files without listing their folders.
// ASSERT_TRUE compiles only in a function that returns void, which is why this one returns
// nothing.
void lay(const TemporaryHome& home, const Tree& tree) {
    for (auto it = tree.begin(); it != tree.end(); ++it) {
        const QString path = home.file(it.key());
        if (it.key().endsWith(QLatin1Char('/'))) {
            QDir().mkpath(path);
            continue;
        }
        // mkpath also succeeds when the folder is already there, so several files can share one.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(it.value());
    }
}

// What lies under the support and log folders of both names.
Tree snapshot(const TemporaryHome& home) {
    // Keys are relative to the home, just as in the trees the cases write, so the two compare
    // directly. A root that does not exist adds nothing, and an untouched home gives an empty
    // tree.
    Tree tree;
    for (const QString& root :
         {QStringLiteral("Library/Application Support"), QStringLiteral("Library/Logs")}) {
        // Hidden entries count too: a dotfile left behind would fail the comparison.
        QDirIterator it(home.file(root), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = QDir(home.path()).relativeFilePath(path);
            if (it.fileInfo().isDir()) {
                // Only an empty folder gets an entry of its own; any other is implied by its
                // files. A former folder that was emptied but not removed therefore shows up as an
                // extra key ending in "/".
                if (QDir(path).isEmpty()) tree.insert(relative + QLatin1Char('/'), {});
                continue;
            }
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            tree.insert(relative, f.readAll());
        }
    }
    return tree;
}

const QString S = QStringLiteral("Library/Application Support/");
const QString L = QStringLiteral("Library/Logs/");

// Other audit events may land in the same capture, so only the migration's own are compared.
QStringList migrationLines(const LogCapture& log) {
    QStringList lines;
    for (const QString& line : log.auditLines())
        if (line.contains(QLatin1String("event=migration."))) lines << line;
    return lines;
}

TEST(Migration, FoldersLogsAndPreferencesMoveOnceWithoutReplacing) {
    // An empty prepare or check is skipped by the loop, but an empty audit list is still compared:
    // it demands that no migration event was logged.
    struct Case {
        const char* name;
        Tree before;
        std::function<void()> prepare; // preference domains
        Tree after;
        QStringList audit;
        std::function<void()> check;
    };
    const QList<Case> cases = {
        {"the former support folder alone moves whole",
         {{S + "Corvanel/a", "A"}, {S + "Corvanel/sub/c", "C"}},
         {},
         {{S + "zenlar/a", "A"}, {S + "zenlar/sub/c", "C"}},
         {"event=migration.rename from=Corvanel logs=none prefKeys=0 support=moved result=ok"},
         {}},
        {"both support folders: only the missing entry moves",
         {{S + "Corvanel/a", "old a"}, {S + "Corvanel/b", "B"}, {S + "zenlar/a", "new a"}},
         {},
         {{S + "Corvanel/a", "old a"}, {S + "zenlar/a", "new a"}, {S + "zenlar/b", "B"}},
         {"event=migration.rename from=Corvanel logs=none prefKeys=0 support=moved result=ok"},
         {}},
        {"the former log becomes the log, the rest follows, the former folder goes",
         {{L + "Corvanel/Corvanel.log", "old lines\n"}, {L + "Corvanel/other.txt", "O"}},
         {},
         {{L + "zenlar/zenlar.log", "old lines\n"}, {L + "zenlar/other.txt", "O"}},
         {"event=migration.rename from=Corvanel logs=moved prefKeys=0 support=none result=ok"},
         {}},
        {"both logs: the former lies beside the current one",
         {{L + "Corvanel/Corvanel.log", "old"},
          {L + "Corvanel/other.txt", "O"},
          {L + "zenlar/zenlar.log", "new"}},
         {},
         {{L + "Corvanel/other.txt", "O"},
          {L + "zenlar/Corvanel.log", "old"},
          {L + "zenlar/zenlar.log", "new"}},
         {"event=migration.rename from=Corvanel logs=moved prefKeys=0 support=none result=ok"},
         {}},
        {"a former log already beside the current one is never overwritten",
         {{L + "Corvanel/Corvanel.log", "old"},
          {L + "zenlar/zenlar.log", "new"},
          {L + "zenlar/Corvanel.log", "kept"}},
         {},
         {{L + "Corvanel/Corvanel.log", "old"},
          {L + "zenlar/zenlar.log", "new"},
          {L + "zenlar/Corvanel.log", "kept"}},
         {},
         {}},
        {"preferences: only unknown keys are copied, the former domain stays",
         {{L + "Corvanel/Corvanel.log", "old"}},
         [] {
             // The former domain holds two keys and the current one already has the favourites, so
             // only didOnboard is copied. That is the prefKeys=1 in the expected audit line.
             Defaults former = Defaults::domain(QStringLiteral("com.drosmi.Corvanel"));
             former.setBool(QStringLiteral("didOnboard"), true);
             former.setStringList(QStringLiteral("tweak.favorites"), {QStringLiteral("old-favourite")});
             Defaults::standard().setStringList(QStringLiteral("tweak.favorites"), {QStringLiteral("mine")});
         },
         {{L + "zenlar/zenlar.log", "old"}},
         {"event=migration.rename from=Corvanel logs=moved prefKeys=1 support=none result=ok"},
         [] {
             const Defaults standard = Defaults::standard();
             EXPECT_TRUE(standard.boolValue(QStringLiteral("didOnboard")));
             EXPECT_EQ(standard.stringList(QStringLiteral("tweak.favorites")),
                       QStringList{QStringLiteral("mine")});
             const Defaults former = Defaults::domain(QStringLiteral("com.drosmi.Corvanel"));
             // Both keys are still in the former domain: preferences are copied, whereas files are
             // moved.
             EXPECT_EQ(former.keys().size(), 2);
             EXPECT_EQ(former.stringList(QStringLiteral("tweak.favorites")),
                       QStringList{QStringLiteral("old-favourite")});
         }},
        {"a former domain of random bytes",
         {},
         [] {
             // Asking Defaults for the path puts the noise exactly where the former domain is read
             // from.
             const QString path = Defaults::domain(QStringLiteral("com.drosmi.Corvanel")).filePath();
             QDir().mkpath(QFileInfo(path).absolutePath());
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             QByteArray noise;
             // The bytes are the same on every run: i = 0 gives 13, i = 1 gives 7932 % 256 = 252.
             // As 7919 is odd, each run of 256 bytes holds every byte value once.
             for (int i = 0; i < 4096; ++i)
                 noise.append(char((i * 7919 + 13) % 256));
             f.write(noise);
         },
         {},
         {},
         {}},
        {"nothing of the former product", {}, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh home for each case, or the marker set by one case would stop the migration in
        // the next.
        TemporaryHome home;
        lay(home, c.before);
        // Runs once the home exists, so the preference domains it writes belong to this case.
        if (c.prepare) c.prepare();
        LogCapture log;
        LegacyMigration::runIfNeeded();
        EXPECT_EQ(snapshot(home), c.after);
        EXPECT_EQ(migrationLines(log), c.audit);
        // The marker is expected in every case, even where nothing moved or the former domain was
        // noise.
        EXPECT_TRUE(Defaults::standard().boolValue(QStringLiteral("migrated.from.corvanel")));
        if (c.check) c.check();
    }
}

TEST(Migration, ASecondStartLeavesTheFormerItemsAlone) {
    TemporaryHome home;
    // On an empty home this run has nothing to move and only leaves the marker. The former items
    // are laid afterwards, so the second run could move them if it ignored the marker.
    LegacyMigration::runIfNeeded();
    const Tree restored = {{S + "Corvanel/a", "A"}, {L + "Corvanel/Corvanel.log", "old"}};
    lay(home, restored);
    LogCapture log;
    LegacyMigration::runIfNeeded();
    EXPECT_EQ(snapshot(home), restored);
    EXPECT_TRUE(migrationLines(log).isEmpty());
}

} // namespace
