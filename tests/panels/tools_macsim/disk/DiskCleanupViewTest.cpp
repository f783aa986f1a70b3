// The disk-cleanup panel over the real manager, the simulated Mac's tools and a home of fixtures.

#include "panels/tools/disk/DiskCleanupView.h"
#include "managers/disk_macsim/DiskSim.h"
#include "platform/AccessibilityPrefs.h"
#include "support/OddFiles.h"
#include "support/SimFiles.h"
#include "ui/Card.h"
#include "ui/ConfirmDialog.h"
#include "ui/MemoryBytes.h"
#include "ui/Pill.h"
#include "ui/Spinner.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QDirIterator>
#include <QPushButton>
#include <QScopeGuard>
#include <memory>

namespace {

using Slot = DiskCleanupView::Slot;

// Shared ground for the panel tests. The manager is made on first use, and views borrow it by
// reference, so a view must never outlive it. Each confirmation the panel asks for lands in
// `asked` and gets `answer`, which starts as cancel: a test that wants work done after a dialog
// has to set confirm first.
class DiskPanel : public DiskSim {
protected:
    void SetUp() override {
        DiskSim::SetUp();
        // Emptied and made again because it is one of the two roots searched for leftovers:
        // anything already in it could add to the counts the tests expect.
        FileOps::removeAll(home("Library/Saved Application State"));
        QDir().mkpath(home("Library/Saved Application State"));
        AccessibilityPrefs::setReduceMotion(true); // fades end at once
        // Stands in for the real dialog. It returns `answer` as it is when the dialog is asked
        // for, so a test sets it before the click. The lambda holds `this`, which is why TearDown
        // takes it out again.
        ConfirmDialog::setAnswerer([this](const ConfirmDialog::Request& request) {
            asked.push_back(request);
            return answer;
        });
    }
    void TearDown() override {
        // The order matters: views go first because they refer to the manager, then running work
        // gets time to end, and only then is the manager destroyed. The null check is needed
        // because idle() dereferences the manager.
        views.clear();
        if (manager) {
            awaitCondition([&] { return idle(); });
            manager.reset();
        }
        ConfirmDialog::setAnswerer({});
        AccessibilityPrefs::setReduceMotion(std::nullopt);
    }

    // Takes the system environment but narrows the leftovers search to two folders of the fixture
    // home, so a leftover can only be something found there.
    DiskCleanupManager& make() {
        DiskCleanupManager::Environment environment = DiskCleanupManager::system();
        environment.leftovers.roots = {home("Library/Caches"), home("Library/Saved Application State")};
        manager = std::make_unique<DiskCleanupManager>(environment);
        QObject::connect(manager.get(), &DiskCleanupManager::changed, [this] {
            // Counts only the change from not scanning to scanning, since `changed` may fire
            // several times within one scan. States of false, true, true, false add one to
            // `orphanScans`, not two.
            if (manager->scanningOrphaned() && !scanningOrphaned) ++orphanScans;
            scanningOrphaned = manager->scanningOrphaned();
        });
        return *manager;
    }
    // Reuses the manager if there is one, so a second call in a test is a new showing over the
    // same state. The returned reference stays good while `views` grows, because the vector moves
    // pointers and not widgets; views.clear() ends it.
    DiskCleanupView& show() {
        if (!manager) make();
        views.push_back(std::make_unique<DiskCleanupView>(*manager));
        DiskCleanupView& v = *views.back();
        // The widget gets its show event and its layout as usual, but no window appears on the
        // screen.
        v.setAttribute(Qt::WA_DontShowOnScreen);
        v.resize(800, 2600);
        v.show();
        return v;
    }
    bool idle() const {
        return !manager->scanning() && !manager->scanningOrphaned() && manager->busy().isEmpty();
    }
    // The manager is idle and `v` has drawn it so, a turn or more later.
    bool idleShown(const DiskCleanupView& v) const {
        // Events are run before the check because the manager can be idle while the view still
        // shows its earlier state. The enabled Rescan button and the leftovers control without a
        // spinner tell that the view has caught up.
        settle();
        return idle() && v.rescanButton()->isEnabled() && !spins(v.leftoversControl());
    }
    // Shows a panel and waits for its measuring and a render after it.
    DiskCleanupView& showMeasured() {
        // Read before the panel is shown, as showing it leads to the scan. Comparing with this
        // count and not with zero makes a second showing wait for its own scan: after one scan
        // `before` is 1, and the wait ends only at 2 or more.
        const int before = orphanScans;
        DiskCleanupView& v = show();
        EXPECT_TRUE(awaitCondition([&] { return orphanScans > before && idleShown(v); }));
        return v;
    }
    // Runs several passes because handling one event can queue another, such as a change that then
    // schedules a render.
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // `id` is a CleanupItem id such as "npm-cache", the same key the loops over items() use. A
    // wrong id is reported by name.
    static const DiskCleanupView::EntryWidgets& entry(const DiskCleanupView& v, const char* id) {
        const auto found = v.entries().constFind(QString::fromLatin1(id));
        EXPECT_NE(found, v.entries().constEnd()) << id;
        return *found;
    }
    // A slot shows one widget at a time, so comparing pointers tells its state. When it shows
    // nothing, shown() is null, and with both widgets present neither this nor offers() holds.
    static bool spins(const Slot& slot) { return slot.shown() == slot.spinner; }
    static bool offers(const Slot& slot) { return slot.shown() == slot.button; }
    // Lists folders and hidden entries too, so a stray empty folder also counts as a difference.
    // The result is sorted because the iterator promises no order, and callers compare whole
    // lists.
    static QStringList filesUnder(const QStringList& roots) {
        QStringList files;
        for (const QString& root : roots) {
            QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                files << it.next();
        }
        files.sort();
        return files;
    }

    std::unique_ptr<DiskCleanupManager> manager;
    std::vector<std::unique_ptr<DiskCleanupView>> views;
    std::vector<ConfirmDialog::Request> asked;
    ConfirmDialog::Answer answer = ConfirmDialog::Answer::cancel;
    int orphanScans = 0; // leftovers scans started
    bool scanningOrphaned = false;
};

TEST_F(DiskPanel, FirstShowingSpinsUntilMeasured) {
    put(".npm/_cacache/index", 8192);
    // Holding xcrun stops the first measuring halfway, which keeps the waiting state on show for
    // as long as the checks need. The held count of 1 proves that the scan has got that far.
    MacSim::hold(QStringLiteral("xcrun"));
    DiskCleanupView& v = show();
    ASSERT_TRUE(awaitCondition([] { return MacSim::heldCount(QStringLiteral("xcrun")) == 1; }));
    settle();
    // Every item in the catalog must spin, including those whose own tool is not the one being
    // held.
    for (const CleanupItem& item : DiskCleanupManager::items())
        EXPECT_TRUE(spins(v.entries().value(item.id).trailing)) << item.id.toStdString();
    EXPECT_FALSE(v.rescanButton()->isEnabled());
    EXPECT_TRUE(v.banner()->isHidden());
    // The leftovers are not scanned yet either: no "None found" before their scan has ended.
    EXPECT_TRUE(v.leftoversPill()->isHidden()) << v.leftoversPill()->text().toStdString();
    EXPECT_TRUE(spins(v.leftoversControl()));

    MacSim::release(QStringLiteral("xcrun"));
    // Idle alone would not do, because it can also be true before a leftovers scan has begun. The
    // count makes sure that one has started, and idleShown() that it has ended and been drawn.
    ASSERT_TRUE(awaitCondition([&] { return orphanScans > 0 && idleShown(v); }));
    const auto& npm = entry(v, "npm-cache");
    EXPECT_FALSE(npm.sizePill->isHidden());
    // The fixture file is 8192 bytes, and 8192 / 1024 gives 8.0K.
    EXPECT_EQ(npm.sizePill->text(), QStringLiteral("8.0K"));
    EXPECT_TRUE(offers(npm.trailing));
    EXPECT_EQ(npm.trailing.button->text(), QStringLiteral("Clear"));
    EXPECT_EQ(entry(v, "xcode-device-support").riskPill->isHidden(), false);
    ASSERT_FALSE(v.banner()->isHidden());
    // 8192 bytes are far less than a megabyte, so the figure reads 0. The banner is still
    // expected: it must not vanish just because the rounded number is zero.
    EXPECT_EQ(v.bannerHeadline()->fullText(), QStringLiteral("~0 MB reclaimable right now."));
    EXPECT_TRUE(offers(v.bannerControl()));
    EXPECT_EQ(v.leftoversPill()->text(), QStringLiteral("None found"));
}

// At the narrowest detail of an 880 × 620 window (beside the widest sidebar) the banner's
// headline wraps as its sub-line does, whole and at its own size, beside the sweep's button.
TEST_F(DiskPanel, BannerHeadlineWrapsAtTheSmallestWindow) {
    put(".npm/_cacache/index", 13'500'000);
    DiskCleanupView& v = showMeasured();
    // 880 less 260 for the sidebar leaves a panel 620 wide. The layout has to run again before
    // anything is measured, hence the settle() after it.
    v.resize(880 - 260, 620);
    settle();
    ASSERT_FALSE(v.banner()->isHidden());
    TextLabel* headline = v.bannerHeadline();
    EXPECT_EQ(headline->fullText(), QStringLiteral("~13 MB reclaimable right now."));
    // Together these rule out each way of making the text fit: equal texts mean it was not
    // shortened, scale 1.0 that it was not shrunk, and a height of at least heightForWidth() that
    // no wrapped line is cut off.
    EXPECT_EQ(headline->shownText(), headline->fullText());
    EXPECT_EQ(headline->shownScale(), 1.0);
    EXPECT_GE(headline->height(), headline->heightForWidth(headline->width()));
    EXPECT_TRUE(offers(v.bannerControl()));
    // The button's position is mapped into the banner's coordinates before the two rectangles are
    // compared, since its own geometry is relative to its direct parent.
    const QRect button(v.bannerControl().button->mapTo(v.banner(), QPoint(0, 0)),
                       v.bannerControl().button->size());
    EXPECT_TRUE(v.banner()->rect().contains(button));
}

TEST_F(DiskPanel, EmptyTrashAsksFirstAndAnEntryThatIsNotDestructiveCleansAtOnce) {
    put(".Trash/old.txt", 4096);
    put(".npm/_cacache/index", 8192);
    put("Library/Caches/pip/wheel", 8192);
    DiskCleanupView& v = showMeasured();
    const auto& trash = entry(v, "trash");
    ASSERT_TRUE(offers(trash.trailing));

    // Cancel, then Esc: nothing runs, both pending values go back.
    for (ConfirmDialog::Answer a : {ConfirmDialog::Answer::cancel, ConfirmDialog::Answer::dismiss}) {
        answer = a;
        // Cleared in each round so that the size check below counts this click's dialog alone.
        asked.clear();
        trash.trailing.button->click();
        // Checked straight after the click with no events run in between: the item is marked as
        // pending at once, and the answer arrives later.
        EXPECT_EQ(v.pending().confirmingItemID, QStringLiteral("trash"));
        // Waits for the request and for the pending mark to go. The mark alone could be missing
        // before the dialog was ever asked for.
        ASSERT_TRUE(awaitCondition([&] { return !asked.empty() && !v.pending().confirmingItemID; }));
        EXPECT_EQ(v.pending(), DiskCleanupPending());
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].title, QStringLiteral("Empty Trash?"));
        EXPECT_EQ(asked[0].message, QStringLiteral("Permanently deletes everything in the Trash."));
        EXPECT_EQ(asked[0].confirmText, QStringLiteral("Empty"));
        EXPECT_TRUE(asked[0].destructive);
        // Gives a clean that was started by mistake the chance to show itself before the file and
        // the call list are checked.
        settle();
        EXPECT_TRUE(QFile::exists(home(".Trash/old.txt")));
        EXPECT_TRUE(MacSim::calls(QStringLiteral("osascript")).empty());
    }

    answer = ConfirmDialog::Answer::confirm;
    trash.trailing.button->click();
    // The call is awaited before idle, because right after the click the manager may not have
    // begun and would still count as idle.
    ASSERT_TRUE(awaitCondition([] { return !MacSim::calls(QStringLiteral("osascript")).empty(); }));
    ASSERT_TRUE(awaitCondition([&] { return idle(); }));
    const std::vector<QStringList> calls = MacSim::argumentsOf(QStringLiteral("osascript"));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].join(QLatin1Char(' ')).contains(QStringLiteral("empty trash")));
    // Looks at the result and not only at the command: the simulated osascript really empties the
    // fixture Trash, and hidden entries count as well.
    EXPECT_TRUE(QDir(home(".Trash")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

    // npm: no dialog; while its clean is held only its card spins and pip's button still works.
    asked.clear();
    // Keeps npm's clean unfinished, so that its effect on the other cards can be seen and a second
    // clean can be started beside it.
    MacSim::hold(QStringLiteral("npm"));
    entry(v, "npm-cache").trailing.button->click();
    ASSERT_TRUE(awaitCondition([] { return MacSim::heldCount(QStringLiteral("npm")) == 1; }));
    settle();
    EXPECT_TRUE(spins(entry(v, "npm-cache").trailing));
    for (const CleanupItem& item : DiskCleanupManager::items())
        if (item.id != QLatin1String("npm-cache")) {
            EXPECT_FALSE(spins(v.entries().value(item.id).trailing)) << item.id.toStdString();
        }
    ASSERT_TRUE(offers(entry(v, "pip-cache").trailing));
    entry(v, "pip-cache").trailing.button->click();
    // Looks for the "purge" argument, so that a pip call made for another purpose is not taken for
    // the clean.
    ASSERT_TRUE(awaitCondition([] {
        for (const QStringList& args : MacSim::argumentsOf(QStringLiteral("pip")))
            if (args.contains(QStringLiteral("purge"))) return true;
        return false;
    }));
    // Covers both clicks: neither npm nor pip led to a dialog.
    EXPECT_TRUE(asked.empty());
    MacSim::release(QStringLiteral("npm"));
    ASSERT_TRUE(awaitCondition([&] { return idleShown(v) && offers(entry(v, "npm-cache").trailing); }));
}

TEST_F(DiskPanel, ToolsOffPathAreNotInstalledAndLeftOutOfTheSweep) {
    // The tools go before the panel is shown, so its first measuring already finds them missing.
    for (const char* tool : {"brew", "npm", "xcrun"})
        MacSim::takeAway(QString::fromLatin1(tool));
    put("Library/Caches/pip/wheel", 8192);
    DiskCleanupView& v = showMeasured();
    for (const char* id : {"homebrew-cache", "npm-cache", "unavailable-simulators"}) {
        const auto& w = entry(v, id);
        // The slot holds a text in place of a button, so there is nothing to press. The size pill
        // is hidden and the card dimmed to 0.55, while pip, whose tool is still there, stays at
        // full opacity.
        EXPECT_EQ(w.trailing.shown(), w.trailing.text) << id;
        EXPECT_EQ(w.trailing.text->fullText(), QStringLiteral("Not installed"));
        EXPECT_TRUE(w.sizePill->isHidden()) << id;
        EXPECT_DOUBLE_EQ(Theme::opacity(w.card), 0.55) << id;
    }
    EXPECT_DOUBLE_EQ(Theme::opacity(entry(v, "pip-cache").card), 1.0);

    ASSERT_TRUE(offers(v.bannerControl()));
    // `answer` is still cancel here, so the sweep is asked about but not carried out; only the
    // wording of its summary is under test.
    v.bannerControl().button->click();
    ASSERT_TRUE(awaitCondition([&] { return !asked.empty(); }));
    const QString summary = asked[0].message;
    EXPECT_TRUE(summary.contains(QStringLiteral("pip Cache")));
    for (const char* title : {"Homebrew Cache", "npm Cache", "Unavailable Simulators"})
        EXPECT_FALSE(summary.contains(QString::fromLatin1(title))) << title;
}

TEST_F(DiskPanel, RescanMeasuresAgainAndLeftoversWaitForTheNextShowing) {
    put(".npm/_cacache/index", 8192);
    DiskCleanupView& v = showMeasured();
    // Counts the brew calls with "--cache", which serve as a tally of measurings: one more call
    // means one more pass.
    const auto brewCaches = [] {
        int n = 0;
        for (const QStringList& args : MacSim::argumentsOf(QStringLiteral("brew")))
            if (args.contains(QStringLiteral("--cache"))) ++n;
        return n;
    };
    const int before = brewCaches();
    EXPECT_GE(before, 1);
    // Added after the first leftovers scan has ended, so only a new scan can find it.
    put("Library/Caches/com.gone.later/data", 2048);

    MacSim::hold(QStringLiteral("xcrun"));
    v.rescanButton()->click();
    ASSERT_TRUE(awaitCondition([] { return MacSim::heldCount(QStringLiteral("xcrun")) == 1; }));
    settle();
    EXPECT_FALSE(v.rescanButton()->isEnabled());
    // Measured entries keep their pill and button meanwhile.
    EXPECT_EQ(entry(v, "npm-cache").sizePill->text(), QStringLiteral("8.0K"));
    EXPECT_TRUE(offers(entry(v, "npm-cache").trailing));
    MacSim::release(QStringLiteral("xcrun"));
    ASSERT_TRUE(awaitCondition([&] { return idleShown(v); }));
    // Exactly one more, so a single click neither skips the measuring nor runs it twice.
    EXPECT_EQ(brewCaches(), before + 1);
    // The new leftover exists by now, yet the pill is unchanged: Rescan measures the entries and
    // does not search for leftovers.
    EXPECT_EQ(v.leftoversPill()->text(), QStringLiteral("None found"));

    // Only the panel goes and the manager stays, so this is a new showing. Its scan finds the
    // 2048-byte file, which is shown as 2 KB.
    views.clear();
    DiskCleanupView& again = showMeasured();
    EXPECT_EQ(again.leftoversPill()->text(), QStringLiteral("1 found · 2 KB"));
}

TEST_F(DiskPanel, RemoveListsAndDeletesExactlyTheLeftoversAndTheSweepRunsOnce) {
    put("Library/Caches/com.gone.one/data", 1024);
    put("Library/Caches/com.gone.one/more/data", 512);
    put("Library/Saved Application State/org.gone.two.savedState/window", 100);
    put("Library/Caches/pip/wheel", 8192);
    put(".npm/_cacache/index", 8192);
    const QStringList roots = {home("Library/Caches"), home("Library/Saved Application State")};
    // Written in sorted order, because the dialog's paths are sorted before they are compared with
    // this list.
    const QStringList leftovers = {home("Library/Caches/com.gone.one"),
                                   home("Library/Saved Application State/org.gone.two.savedState")};
    DiskCleanupView& v = showMeasured();
    EXPECT_EQ(v.leftoversPill()->text(),
              QStringLiteral("2 found · ") + memoryBytes(quint64(manager->orphanedBytes())));
    // The three files hold 1024 + 512 + 100 = 1636 bytes. This is only a lower bound, so a measure
    // that counts more than the plain file lengths passes too.
    EXPECT_GE(manager->orphanedBytes(), 1636);

    // Taken before the removal: everything under the roots except the two leftovers and their
    // contents. Comparing it with a listing made afterwards catches both a leftover that stayed
    // and a neighbour that was deleted.
    QStringList kept;
    for (const QString& path : filesUnder(roots))
        if (!path.startsWith(leftovers[0]) && !path.startsWith(leftovers[1])) kept << path;

    answer = ConfirmDialog::Answer::confirm;
    ASSERT_TRUE(offers(v.leftoversControl()));
    v.leftoversControl().button->click();
    ASSERT_TRUE(awaitCondition([&] { return !asked.empty(); }));
    EXPECT_EQ(asked[0].title, QStringLiteral("Remove 2 orphaned leftovers?"));
    EXPECT_TRUE(asked[0].destructive);
    // The detail text has one path to a line. Sorting makes the comparison independent of the
    // order in which the scan found them.
    QStringList listed = asked[0].detail.split(QLatin1Char('\n'));
    listed.sort();
    EXPECT_EQ(listed, leftovers);
    ASSERT_TRUE(awaitCondition([&] { return manager->orphanedPaths().isEmpty() && idleShown(v); }));
    EXPECT_EQ(filesUnder(roots), kept);
    EXPECT_EQ(v.leftoversPill()->text(), QStringLiteral("None found"));
    // With nothing left to remove, the slot shows neither a button nor a spinner.
    EXPECT_EQ(v.leftoversControl().shown(), nullptr);

    // The sweep: its titles, no destructive button, one run with the banner's spinner meanwhile.
    asked.clear();
    // Starts after the removal, so the audit lines read below belong to the sweep.
    LogCapture log;
    // Holds the sweep at npm; otherwise it could end before the banner's spinner was seen.
    // `answer` is still confirm from the removal above.
    MacSim::hold(QStringLiteral("npm"));
    ASSERT_TRUE(offers(v.bannerControl()));
    v.bannerControl().button->click();
    ASSERT_TRUE(awaitCondition([&] { return !asked.empty(); }));
    EXPECT_FALSE(asked[0].destructive);
    EXPECT_EQ(asked[0].confirmText, QStringLiteral("Clean Up Now"));
    EXPECT_TRUE(asked[0].message.startsWith(QStringLiteral("Clears: ")));
    EXPECT_TRUE(asked[0].message.contains(QStringLiteral("npm Cache")));
    ASSERT_TRUE(awaitCondition([&] {
        settle();
        return spins(v.bannerControl());
    }));
    MacSim::release(QStringLiteral("npm"));
    ASSERT_TRUE(awaitCondition([&] { return idle(); }));
    // The audit log has one line for a sweep as a whole, so a count of 1 shows that one click did
    // not start two.
    int sweeps = 0;
    for (const QString& line : log.auditLines())
        if (line.startsWith(QStringLiteral("event=cleanup.sweep"))) ++sweeps;
    EXPECT_EQ(sweeps, 1);
    EXPECT_EQ(asked.size(), 1u);
}

// An app whose Info.plist cannot be read may own any leftover: none is offered and the card
// says why. One in UTF-16 reads and keeps its data.
TEST_F(DiskPanel, AnAppThatCannotBeReadHidesTheLeftoversAndTheCardSaysSo) {
    const QString wide = QStringLiteral("/Applications/Wide.app");
    const QString broken = QStringLiteral("/Applications/Broken.app");
    // These apps lie in /Applications, outside the fixture home. The guard removes them even when
    // a failed ASSERT leaves the test early.
    const auto cleanup = qScopeGuard([&] {
        FileOps::removeAll(wide);
        FileOps::removeAll(broken);
    });
    // The header claims UTF-8 while the bytes are big-endian UTF-16, so the identifier is found
    // only by a reader that goes by the bytes.
    sim::write(
        wide + QStringLiteral("/Contents/Info.plist"),
        odd::encoded(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">"
                                    "<dict><key>CFBundleIdentifier</key><string>org.example.Wide</string>"
                                    "</dict></plist>\n"),
                     odd::Encoding::utf16BigEndian));
    // Cut off in the middle of the key, so no identifier can be had from it.
    sim::write(broken + QStringLiteral("/Contents/Info.plist"), "<plist><dict><key>CFBundleIdentifier");
    // One folder without an owner and one that belongs to Wide. While Broken is there, even the
    // first must not be offered.
    put("Library/Caches/com.gone.one/data", 1024);
    put("Library/Caches/org.example.Wide/data", 1024);

    DiskCleanupView& v = showMeasured();
    EXPECT_TRUE(v.leftoversPill()->isHidden()) << v.leftoversPill()->text().toStdString();
    EXPECT_FALSE(v.leftoversNote()->isHidden());
    EXPECT_EQ(v.leftoversNote()->fullText(), QStringLiteral("Leftovers not shown: 1 app could not be read."));
    EXPECT_EQ(v.leftoversControl().shown(), nullptr);
    EXPECT_TRUE(manager->orphanedPaths().isEmpty());

    FileOps::removeAll(broken);
    views.clear();
    DiskCleanupView& again = showMeasured();
    // Wide's folder is missing from the list, which proves that its UTF-16 plist was read and its
    // identifier matched.
    EXPECT_EQ(manager->orphanedPaths(), QStringList{home("Library/Caches/com.gone.one")});
    EXPECT_EQ(again.leftoversPill()->text(),
              QStringLiteral("1 found · ") + memoryBytes(quint64(manager->orphanedBytes())));
    EXPECT_TRUE(again.leftoversNote()->isHidden());
    EXPECT_TRUE(offers(again.leftoversControl()));
}

TEST_F(DiskPanel, LeavingDuringTheFirstScanStillScansTheLeftovers) {
    put("Library/Caches/com.gone.late/data", 10);
    MacSim::hold(QStringLiteral("xcrun"));
    show();
    ASSERT_TRUE(awaitCondition([] { return MacSim::heldCount(QStringLiteral("xcrun")) == 1; }));
    // The panel is destroyed while its first measuring is still held, so the leftovers scan has to
    // follow without a view to ask for it.
    views.clear();
    MacSim::release(QStringLiteral("xcrun"));
    // Idle could be true between the measuring and the leftovers scan, so the wait also asks for a
    // result.
    ASSERT_TRUE(awaitCondition([&] { return idle() && !manager->orphanedPaths().isEmpty(); }));
    EXPECT_EQ(manager->orphanedPaths(), QStringList{home("Library/Caches/com.gone.late")});
}

} // namespace
