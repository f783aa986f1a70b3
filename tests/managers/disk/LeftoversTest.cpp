// The leftovers scanner and the manager's removal on one fixture tree under a temporary home.

#include "core/FileOps.h"
#include "core/Log.h"
#include "managers/DiskCleanupManager.h"
#include "support/FailingRunner.h"
#include "support/OddFiles.h"
#include "support/ScopedLocale.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds a small home with installed apps, leftovers of absent apps and symbolic links, then runs
// the scanner and the manager's removal on it. The fixture class lays the tree before each test
// and supplies environments whose removal callback records the paths it is given. Some tests ask
// the scanner directly for installed identifiers, for the naming rule or for a scan; the others
// drive a manager through a scan and a clean and read its state and audit log. A clean takes its
// paths from an earlier scan, so the order of those two calls matters.
QString xmlInfo(const QString& id) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                          "\t<key>CFBundleIdentifier</key>\n\t<string>%1</string>\n</dict>\n</plist>\n")
        .arg(id);
}

// One tree shared by the tests: two application folders, three Library folders to scan, and an
// outside folder that is reachable just through links. The path members are initialised from home,
// so home has to stay declared before them.
class Leftovers : public ::testing::Test {
protected:
    TemporaryHome home;
    QString apps = home.file(QStringLiteral("Applications-system"));
    QString userApps = home.file(QStringLiteral("Applications"));
    QString caches = home.file(QStringLiteral("Library/Caches"));
    QString support = home.file(QStringLiteral("Library/Application Support"));
    QString saved = home.file(QStringLiteral("Library/Saved Application State"));
    QString outside = home.file(QStringLiteral("outside"));
    // Paths handed to the removal callback, in call order, including those it was told to leave on
    // disk.
    QStringList removed;

    // Creates missing parent folders and replaces an existing file. A failed assertion returns
    // from this helper alone, so the calling test carries on.
    void write(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }
    void app(const QString& bundle, const QString& id) {
        write(bundle + QStringLiteral("/Contents/Info.plist"), xmlInfo(id).toUtf8());
    }

    void SetUp() override {
        app(apps + QStringLiteral("/A.app"), QStringLiteral("org.example.A"));
        // B's property list is copied byte for byte from a fixture file instead of being
        // generated, and must yield org.example.B.
        QFile binary(sourceDir() + QStringLiteral("/tests/managers/disk/fixtures/B-Info.plist"));
        ASSERT_TRUE(binary.open(QIODevice::ReadOnly));
        write(userApps + QStringLiteral("/B.app/Contents/Info.plist"), binary.readAll());
        app(apps + QStringLiteral("/Sub/C.app"), QStringLiteral("org.example.C"));
        const QString suite = apps + QStringLiteral("/Suite.app");
        app(suite, QStringLiteral("org.example.Suite"));
        // The nested bundles use net.example identifiers, which don't extend org.example.Suite.
        // Their data is kept only if the bundles themselves are found, not because the outer app's
        // identifier covers them.
        app(suite + QStringLiteral("/Contents/Library/LoginItems/Helper.app"),
            QStringLiteral("net.example.login"));
        app(suite + QStringLiteral("/Contents/PlugIns/Share.appex"), QStringLiteral("net.example.share"));
        app(suite + QStringLiteral("/Contents/XPCServices/Render.xpc"), QStringLiteral("net.example.render"));
        // Nested a level further: an extension inside the login item.
        app(suite + QStringLiteral("/Contents/Library/LoginItems/Helper.app/Contents/PlugIns/Deep.appex"),
            QStringLiteral("net.example.deep"));
        // An app inside an app is not an installed app of the folder, only a nested bundle.
        app(apps + QStringLiteral("/A.app/Contents/Resources/Inner.app"),
            QStringLiteral("net.example.inner"));
        // A link in the applications folder leads nowhere the walk goes.
        app(outside + QStringLiteral("/Linked.app"), QStringLiteral("org.example.Linked"));
        ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(),
                            QFile::encodeName(apps + QStringLiteral("/Vendor link")).constData()),
                  0);

        // Entries that must survive, each for its own reason: an installed identifier, the same
        // one in other case, a dotted extension of it, identifiers of nested bundles, a plain
        // word, and the com.apple and app.zenlar names. Where the disk ignores case, org.example.A
        // and org.example.a are one folder, which does no harm as both hold the same bytes.
        for (const char* kept :
             {"org.example.A", "org.example.a", "org.example.A.helper", "org.example.B", "org.example.C",
              "net.example.login", "net.example.share", "net.example.render", "net.example.deep", "Vendor",
              "com.apple.X", "app.zenlar", "app.zenlar.priority"})
            write(caches + QLatin1Char('/') + QLatin1String(kept) + QStringLiteral("/data"), "keep");
        write(caches + QStringLiteral("/org.example.Gone/blob"), QByteArray(3000, 'a'));
        // Only reachable through the link in the applications folder: not installed.
        write(caches + QStringLiteral("/org.example.Linked/data"), "gone");
        // A plain file as a leftover: it is listed, yet its 100 bytes don't enter the total,
        // because the size counts what lies below an entry and not the entry itself.
        write(caches + QStringLiteral("/.DS_Store"), QByteArray(100, 'd'));
        write(saved + QStringLiteral("/org.example.Tool.savedState/windows.plist"), QByteArray(700, 'w'));
        write(saved + QStringLiteral("/org.example.A.savedState/windows.plist"), "keep");
        // Sits behind a link, so these 50000 bytes must be neither measured nor deleted.
        write(outside + QStringLiteral("/target/precious"), QByteArray(50000, 'p'));
        QDir().mkpath(support);
        // The link itself is a leftover by name. Removing it must take the link and leave its
        // target alone.
        ASSERT_EQ(::symlink(QFile::encodeName(outside + QStringLiteral("/target")).constData(),
                            QFile::encodeName(support + QStringLiteral("/org.evil.link")).constData()),
                  0);
    }

    // Two of the roots must add nothing: one doesn't exist, and A.app holds just its Contents
    // folder. With refuse set, the callback records the path but deletes nothing, which imitates a
    // removal that has no effect. The callback captures this, so the environment must not outlive
    // the fixture.
    OrphanedAppScanner::Environment environment(bool refuse = false) {
        return {{caches, support, saved, home.file(QStringLiteral("Library/Missing")),
                 apps + QStringLiteral("/A.app")},
                {apps, userApps},
                [this, refuse](const QString& path) {
                    removed << path;
                    if (!refuse) FileOps::removeAll(path);
                }};
    }

    // The catalog over these leftovers, running no command.
    DiskCleanupManager::Environment cleanup(bool refuse = false) {
        DiskCleanupManager::Environment env = withFailingRunners(DiskCleanupManager::system());
        env.leftovers = environment(refuse);
        return env;
    }

    // The five entries a scan must report, not in scan order, so callers sort before comparing.
    // The Gone folder stays first because EmptyAndSingleRemovals deletes all but the first.
    QStringList leftoverPaths() const {
        return {caches + QStringLiteral("/org.example.Gone"), caches + QStringLiteral("/.DS_Store"),
                caches + QStringLiteral("/org.example.Linked"), support + QStringLiteral("/org.evil.link"),
                saved + QStringLiteral("/org.example.Tool.savedState")};
    }

    // A second measurement, independent of the scanner, to compare its totals with. It walks with
    // a list instead of recursion and skips an entry that can't be read with lstat, so a missing
    // path sums to 0.
    static qint64 lstatSum(const QString& path) {
        qint64 total = 0;
        QStringList pending{path};
        bool top = true;
        while (!pending.isEmpty()) {
            const QString p = pending.takeLast();
            struct stat info {};
            if (::lstat(QFile::encodeName(p).constData(), &info) != 0) continue;
            // The starting path is left out and everything below it counts. The Gone folder gives
            // 3000 from its blob, while a plain file or a link passed in gives 0.
            if (!top) total += info.st_size;
            top = false;
            // lstat describes a link rather than its target, so a link to a folder is no directory
            // here and the walk doesn't enter it.
            if (S_ISDIR(info.st_mode))
                for (const QString& name :
                     QDir(p).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
                    pending << p + QLatin1Char('/') + name;
        }
        return total;
    }
};

TEST_F(Leftovers, InstalledSetSeesSubFoldersAndNestedBundlesButNoLinks) {
    // Nine identifiers are expected. org.example.Linked is absent because it lies behind the plain
    // folder link in the applications folder.
    const OrphanedAppScanner::Installed installed = OrphanedAppScanner::installedBundleIDs({apps, userApps});
    EXPECT_EQ(installed.ids, (QSet<QString>{"org.example.A", "org.example.B", "org.example.C",
                                            "org.example.Suite", "net.example.login", "net.example.share",
                                            "net.example.render", "net.example.deep", "net.example.inner"}));
    EXPECT_EQ(installed.unreadableApps, 0);
}

// Apps kept elsewhere and linked in, a linked user folder and wrapped bundles are installed;
// a link loop in a sub-folder is not walked.
TEST_F(Leftovers, LinkedAndWrappedAppsKeepTheirData) {
    // A separate tree with its own roots, so the entries laid by SetUp play no part in the result.
    const QString root = home.file(QStringLiteral("mac"));
    const QString system = root + QStringLiteral("/Applications");
    const QString volume = root + QStringLiteral("/Volume");
    const QString user = root + QStringLiteral("/home/Applications");
    const QString kept = root + QStringLiteral("/Caches");
    // The target isn't required to exist, which the dangling link below relies on.
    auto link = [](const QString& target, const QString& at) {
        QDir().mkpath(QFileInfo(at).path());
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0)
            << at.toStdString();
    };
    app(volume + QStringLiteral("/Linked.app"), QStringLiteral("org.example.Linked"));
    app(volume + QStringLiteral("/Linked.app/Contents/PlugIns/Share.appex"),
        QStringLiteral("net.example.share"));
    link(volume + QStringLiteral("/Linked.app"), system + QStringLiteral("/Linked.app"));
    // Must not count as an unreadable app. One such app would hide every leftover, and the final
    // expectation would then see an empty list.
    link(root + QStringLiteral("/nowhere"), system + QStringLiteral("/Dangling.app"));
    app(volume + QStringLiteral("/Mine.app"), QStringLiteral("org.example.Mine"));
    link(volume, user);
    // There is no Contents folder here; the property list lies directly in the bundle under
    // Wrapper.
    write(system + QStringLiteral("/Game.app/Wrapper/Game.app/Info.plist"),
          xmlInfo(QStringLiteral("org.example.Game")).toUtf8());
    // WrappedBundle doesn't point at this second bundle, but its identifier has to count as well.
    write(system + QStringLiteral("/Game.app/Wrapper/Extra.app/Info.plist"),
          xmlInfo(QStringLiteral("org.example.Extra")).toUtf8());
    // A relative target is resolved from the folder that holds the link, here Game.app.
    link(QStringLiteral("Wrapper/Game.app"), system + QStringLiteral("/Game.app/WrappedBundle"));
    // Here WrappedBundle is a real folder, not a link.
    write(system + QStringLiteral("/Pack.app/WrappedBundle/Info.plist"),
          xmlInfo(QStringLiteral("org.example.Pack")).toUtf8());
    app(system + QStringLiteral("/Sub/Tool.app"), QStringLiteral("org.example.Tool"));
    // Leads from Sub back to the applications folder, so a walk that followed it would come round
    // to Sub again.
    link(QStringLiteral(".."), system + QStringLiteral("/Sub/loop"));
    for (const char* id : {"org.example.Linked", "net.example.share", "org.example.Mine", "org.example.Game",
                           "org.example.Extra", "org.example.Pack", "org.example.Tool", "org.example.Gone"})
        write(kept + QLatin1Char('/') + QLatin1String(id) + QStringLiteral("/data"), "data");

    // Seven of the eight entries belong to something installed, which leaves just
    // org.example.Gone. The removal callback can stay empty because a scan removes nothing.
    const OrphanedAppScanner::Result result = OrphanedAppScanner::scan({{kept}, {system, user}, {}});
    EXPECT_EQ(result.paths, QStringList{kept + QStringLiteral("/org.example.Gone")});
}

TEST_F(Leftovers, AnInfoPlistThatIsNoRegularFileOfABoundedSizeGivesNoIdentifier) {
    const QString dir = home.file(QStringLiteral("odd"));
    const QByteArray text = xmlInfo(QStringLiteral("org.example.Odd")).toUtf8();
    // The text is cut just before the closing dict tag, and both parts go to the helper that lays
    // the file.
    const qsizetype split = text.indexOf("</dict>");
    // One app per kind, named by the kind's number, so the unreadable count at the end must equal
    // the number of kinds.
    for (const odd::Kind kind : odd::kKinds) {
        const QString plist = dir + QStringLiteral("/%1.app/Contents/Info.plist").arg(int(kind));
        odd::lay(kind, plist, text.left(split), text.mid(split));
    }
    // Starts with a dummy identifier, so the check for an empty set can't pass unless the call
    // really assigned a result.
    OrphanedAppScanner::Installed installed{{QStringLiteral("unset")}};
    EXPECT_TRUE(odd::returnsUnaided(dir + QStringLiteral("/0.app/Contents/Info.plist"),
                                    [&] { installed = OrphanedAppScanner::installedBundleIDs({dir}); }));
    EXPECT_TRUE(installed.ids.isEmpty())
        << QStringList(installed.ids.begin(), installed.ids.end()).join(' ').toStdString();
    EXPECT_EQ(installed.unreadableApps, int(std::size(odd::kKinds)));
}

// An app whose Info.plist is there but cannot be read may own any entry: while one is
// installed nothing is offered, and a removal finds nothing left to remove.
TEST_F(Leftovers, AnUnreadableInfoPlistHidesEveryLeftover) {
    LogCapture log;
    DiskCleanupManager manager(cleanup());
    // The scan runs while all apps still read well, so the clean below starts with five paths and
    // has to drop them by its own check.
    ASSERT_TRUE(await(manager.scanOrphaned()));
    ASSERT_EQ(manager.orphanedPaths().size(), 5);

    const QString suite = apps + QStringLiteral("/Suite.app/Contents");
    // Four bad files but three apps: Broken, Nul and Suite, whose two extensions count once. The
    // first is cut off inside a key, and the second has a null byte in the middle of one. The last
    // opens 1000 nested arrays whose closing tags sit inside comments, so none of them is ever
    // closed.
    const struct {
        QString infoPlist;
        QByteArray bytes;
    } unreadable[] = {
        {apps + QStringLiteral("/Broken.app/Contents/Info.plist"), "<plist><dict><key>CFBundle"},
        {userApps + QStringLiteral("/Nul.app/Contents/Info.plist"),
         QByteArray("<plist><dict><key>CFBundle") + '\0' +
             "Identifier</key><string>org.example.Nul</string></dict></plist>"},
        // A nested bundle of an app that reads well: the app counts once, with its extension.
        {suite + QStringLiteral("/PlugIns/Cut.appex/Contents/Info.plist"), "<plist><dict>"},
        {suite + QStringLiteral("/PlugIns/Deep.appex/Contents/Info.plist"),
         "<plist>" + QByteArray("<array><!--</array>-->").repeated(1000) + "</plist>"},
    };
    for (const auto& u : unreadable)
        write(u.infoPlist, u.bytes);
    // The future still succeeds: finding nothing to remove is a result of ok, not an error.
    ASSERT_TRUE(await(manager.cleanOrphaned()));
    EXPECT_TRUE(removed.isEmpty()) << removed.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(manager.lastMessage(), QStringLiteral("Removed 0 orphaned leftovers."));
    EXPECT_EQ(log.auditLines().last(),
              QStringLiteral("event=cleanup.orphaned bytesFreed=0 count=0 remaining=0 result=ok"));
    EXPECT_TRUE(manager.orphanedPaths().isEmpty());
    EXPECT_EQ(manager.orphanedBytes(), 0);
    EXPECT_EQ(manager.orphanedUnreadableApps(), 3);
    EXPECT_EQ(OrphanedAppScanner::scan(environment()), (OrphanedAppScanner::Result{{}, 0, 3, {}}));

    // Once they read, or are gone, the leftovers are found again.
    FileOps::removeAll(apps + QStringLiteral("/Broken.app"));
    FileOps::removeAll(userApps + QStringLiteral("/Nul.app"));
    FileOps::removeAll(suite + QStringLiteral("/PlugIns/Cut.appex"));
    // Rewritten rather than deleted, to cover a file that becomes readable. Its new identifier
    // matches none of the leftovers, so the count returns to five.
    write(suite + QStringLiteral("/PlugIns/Deep.appex/Contents/Info.plist"),
          xmlInfo(QStringLiteral("net.example.deeper")).toUtf8());
    const OrphanedAppScanner::Result again = OrphanedAppScanner::scan(environment());
    EXPECT_EQ(again.paths.size(), 5);
    EXPECT_EQ(again.unreadableApps, 0);
}

// Letter case is ignored throughout, as the Mac's case-insensitive disk ignores it, and only
// ASCII letters fold, whatever the locale (a Turkish one lowers "I" to a dotless "ı").
TEST_F(Leftovers, TheRule) {
    // Tool.x is installed but Tool is not, which shows that an installed identifier protects names
    // that extend it and not its parent.
    const QSet<QString> installed{QStringLiteral("org.example.A"), QStringLiteral("org.example.Tool.x"),
                                  QStringLiteral("net.example.Item")};
    struct Case {
        const char* name;
        bool leftover;
    };
    // A match must end at a dot or at the end of the name: org.example.A covers
    // org.example.A.helper but not org.example.AB, and app.zenlar covers app.zenlar.x but not
    // app.zenlarx. The savedState suffix doesn't count as part of the identifier, so
    // org.example.Tool.savedState is judged as org.example.Tool and is a leftover.
    const Case cases[] = {
        {"org.example.A", false},
        {"org.example.A.helper", false},
        {"org.example.A.savedState", false},
        {"org.example.a", false},
        {"ORG.EXAMPLE.A.Helper", false},
        {"org.example.a.SAVEDSTATE", false},
        {"NET.EXAMPLE.ITEM", false},
        {"net.example.item.savedstate", false},
        {"COM.APPLE.X", false},
        {"Com.Apple.x.savedState", false},
        {"App.Zenlar", false},
        {"APP.ZENLAR.X", false},
        {"org.example.AB", true},
        {"ORG.EXAMPLE.AB", true},
        {"org.example", true},
        {"org.example.Tool.savedState", true},
        {".DS_Store", true},
        {"Vendor", false},
        {"com.apple.X", false},
        {"com.apple", true},
        {"app.zenlar", false},
        {"app.zenlar.x", false},
        {"app.zenlarx", true},
        {".savedState", false},
        {"..", true /* the walk never lists it */},
    };
    // The names with ITEM are the ones that would fail under Turkish case rules.
    for (const char* locale : {"C", "tr_TR.UTF-8"}) {
        const ScopedLocale scope(locale); // Qt's default locale is set even where the C library lacks it
        for (const Case& c : cases)
            EXPECT_EQ(OrphanedAppScanner::isLeftover(QString::fromLatin1(c.name), installed), c.leftover)
                << c.name << " " << locale;
    }
}

TEST_F(Leftovers, ScanFindsTheLeftoversAndMeasuresThemByLstat) {
    const OrphanedAppScanner::Result result = OrphanedAppScanner::scan(environment());
    // Sorted copies are compared because the order within one root isn't fixed; the order of the
    // roots is checked separately below.
    QStringList sorted = result.paths;
    QStringList want = leftoverPaths();
    sorted.sort();
    want.sort();
    EXPECT_EQ(sorted, want) << sorted.join(QLatin1Char('\n')).toStdString();
    // In root order.
    EXPECT_TRUE(result.paths.indexOf(support + QStringLiteral("/org.evil.link")) <
                result.paths.indexOf(saved + QStringLiteral("/org.example.Tool.savedState")));
    // Comes to 3704 bytes: 3000 for Gone, 4 for Linked and 700 for the saved state, with nothing
    // for the plain file and the link.
    qint64 expected = 0;
    for (const QString& path : want)
        expected += lstatSum(path);
    EXPECT_EQ(result.totalBytes, expected);
    EXPECT_EQ(OrphanedAppScanner::directorySize(support + QStringLiteral("/org.evil.link")), 0);
    EXPECT_EQ(OrphanedAppScanner::directorySize(caches + QStringLiteral("/.DS_Store")), 0);
    EXPECT_EQ(OrphanedAppScanner::directorySize(caches + QStringLiteral("/org.example.Gone")), 3000);
}

TEST_F(Leftovers, DefaultsAreTheLibraryFoldersAndBothApplicationFolders) {
    // Compared as a list, so the order of the folders is fixed too. The Library folders must
    // follow the temporary home, while the first application folder is an absolute system path.
    EXPECT_EQ(OrphanedAppScanner::scanRoots(),
              (QStringList{home.file("Library/Caches"), home.file("Library/Application Support"),
                           home.file("Library/Saved Application State"), home.file("Library/HTTPStorages"),
                           home.file("Library/WebKit"), home.file("Library/Containers")}));
    EXPECT_EQ(OrphanedAppScanner::appDirs(),
              (QStringList{QStringLiteral("/Applications"), home.file("Applications")}));
}

TEST_F(Leftovers, RemovalWritesEventsFirstKeepsNewlyInstalledDataAndRescans) {
    LogCapture log;
    QStringList seenAtFirstRemoval;
    DiskCleanupManager::Environment env = cleanup();
    bool first = true;
    // Copies the audit log at the first removal, before anything is deleted. The callback holds
    // references to locals, which are declared before the manager so that they outlive it.
    env.leftovers.remove = [&](const QString& path) {
        if (first) seenAtFirstRemoval = log.auditLines();
        first = false;
        removed << path;
        FileOps::removeAll(path);
    };
    DiskCleanupManager remover(env);
    ASSERT_TRUE(await(remover.scanOrphaned()));
    EXPECT_EQ(remover.orphanedPaths().size(), 5);
    const qint64 bytes = remover.orphanedBytes();
    ASSERT_GT(bytes, 0);

    // Installed after the scan: its data stays and is not counted.
    app(userApps + QStringLiteral("/Tool.app"), QStringLiteral("org.example.Tool"));
    const QFuture<void> done = remover.cleanOrphaned();
    // Checked before waiting, so the mark has to be set by the time the call returns, and cleared
    // once the future is done.
    EXPECT_TRUE(remover.busy().contains(QStringLiteral("orphaned-leftovers")));
    ASSERT_TRUE(await(done));
    EXPECT_FALSE(remover.busy().contains(QStringLiteral("orphaned-leftovers")));

    // The scan's five paths without the saved state of Tool, which the check before removal must
    // now keep.
    const QStringList gone{
        caches + QStringLiteral("/org.example.Gone"), caches + QStringLiteral("/.DS_Store"),
        caches + QStringLiteral("/org.example.Linked"), support + QStringLiteral("/org.evil.link")};
    QStringList sortedRemoved = removed;
    sortedRemoved.sort();
    QStringList sortedGone = gone;
    sortedGone.sort();
    EXPECT_EQ(sortedRemoved, sortedGone) << sortedRemoved.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QFileInfo::exists(saved + QStringLiteral("/org.example.Tool.savedState/windows.plist")));
    // The file behind the removed link is still there, so the link was deleted without following
    // it.
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/target/precious")));
    EXPECT_TRUE(QFileInfo::exists(caches + QStringLiteral("/org.example.A/data")));
    EXPECT_TRUE(QFileInfo::exists(caches + QStringLiteral("/org.example.a/data")));

    QStringList deleteEvents;
    for (const QString& line : seenAtFirstRemoval)
        if (line.startsWith(QLatin1String("event=cleanup.orphaned.delete "))) deleteEvents << line;
    // All four events were already in the log when the first path was deleted, and the kept path
    // has none.
    EXPECT_EQ(deleteEvents.size(), 4) << seenAtFirstRemoval.join('\n').toStdString();
    for (const QString& path : gone)
        EXPECT_TRUE(deleteEvents.contains(Log::auditLine(QStringLiteral("cleanup.orphaned.delete"),
                                                         {{QStringLiteral("path"), path}}, std::nullopt)))
            << deleteEvents.join(QLatin1Char('\n')).toStdString();

    EXPECT_EQ(remover.lastMessage(), QStringLiteral("Removed 4 orphaned leftovers."));
    EXPECT_TRUE(remover.orphanedPaths().isEmpty());
    // What the re-check kept was never freed.
    const qint64 kept = lstatSum(saved + QStringLiteral("/org.example.Tool.savedState"));
    // A missing folder would sum to 0, so this also guards the subtraction below.
    ASSERT_GT(kept, 0);
    // The scan measured 3704 bytes and 700 of them stayed, so 3004 are reported as freed.
    EXPECT_EQ(log.auditLines().last(),
              QStringLiteral("event=cleanup.orphaned bytesFreed=%1 count=4 remaining=0 result=ok")
                  .arg(bytes - kept));
}

// The callback records the paths but leaves them on disk, so the rescan finds all five again and
// the result is failed. In that case count is the number of paths tried, and bytesFreed is the
// total measured by the scan.
TEST_F(Leftovers, ARemovalThatLeavesPathsIsAFailure) {
    LogCapture log;
    DiskCleanupManager manager(cleanup(/*refuse=*/true));
    ASSERT_TRUE(await(manager.scanOrphaned()));
    const qint64 bytes = manager.orphanedBytes();
    ASSERT_TRUE(await(manager.cleanOrphaned()));
    // All five are attempted; a path that stays behind doesn't end the run.
    EXPECT_EQ(removed.size(), 5);
    EXPECT_EQ(manager.orphanedPaths().size(), 5);
    EXPECT_EQ(
        log.auditLines().last(),
        QStringLiteral("event=cleanup.orphaned bytesFreed=%1 count=5 remaining=5 result=failed").arg(bytes));
}

TEST_F(Leftovers, EmptyAndSingleRemovals) {
    // Leaves the Gone folder as the single leftover.
    for (const QString& path : leftoverPaths().mid(1))
        FileOps::removeAll(path);
    {
        // The inner block ends this log capture and its manager before the second pair is created.
        LogCapture log;
        DiskCleanupManager manager(cleanup());
        ASSERT_TRUE(await(manager.cleanOrphaned())); // nothing scanned yet: nothing taken
        EXPECT_EQ(manager.lastMessage(), QStringLiteral("Removed 0 orphaned leftovers."));
        // With no scan before it, the clean has no paths to take, but its closing rescan finds the
        // Gone folder. That one remaining path makes the result failed, although the future itself
        // succeeds.
        EXPECT_EQ(log.auditLines(),
                  QStringList{QStringLiteral(
                      "event=cleanup.orphaned bytesFreed=0 count=0 remaining=1 result=failed")});
        EXPECT_TRUE(removed.isEmpty());
    }
    LogCapture log;
    DiskCleanupManager manager(cleanup());
    ASSERT_TRUE(await(manager.scanOrphaned()));
    ASSERT_TRUE(await(manager.cleanOrphaned()));
    EXPECT_EQ(manager.lastMessage(), QStringLiteral("Removed 1 orphaned leftover."));
    // One event for the deletion and one closing summary.
    EXPECT_EQ(log.auditLines().size(), 2);
}

} // namespace
