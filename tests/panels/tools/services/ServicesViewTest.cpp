/*
 * Renders hand-made snapshots into a real services view and checks which widgets exist, which are
 * shown and what they say. job() and snapshotOf() make the input, view.render() applies it, and
 * show() lays the view out at a fixed size. Several tests render a second snapshot into the same
 * view and compare widget pointers, because an update has to reuse sections, rows and an open
 * dialog and not rebuild them. The manager behind the view gets failing runners; the state on
 * screen comes from the snapshots handed to render().
 */
#include "panels/tools/services/ServicesView.h"
#include "support/Builders.h"
#include "support/FailingRunner.h"
#include "ui/Card.h"
#include "ui/ConfirmDialog.h"
#include "ui/PanelPage.h"
#include "ui/Pill.h"
#include "ui/Render.h"
#include "ui/Spinner.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

// A running job gets a pid from 1000 to 50999, derived from the hash of its label. Two labels can
// end up with the same pid, so the tests tell jobs apart by id.
LaunchService job(const QString& label, ServiceKind kind, bool running) {
    build::ServiceOf s = build::ServiceOf(label).kind(kind).loaded();
    if (running) s.pid(1000 + qint32(qHash(label) % 50000)).processes(1).cpu(1.5).memory(12);
    return s;
}

// Groups in kind order from the jobs, as the manager forms them.
ServicesSnapshot snapshotOf(const QList<LaunchService>& jobs) {
    ServicesSnapshot s;
    // Without this flag the snapshot would look like one from before the first finished scan, and
    // the header would count nothing.
    s.scanned = true;
    s.services = jobs;
    for (ServiceKind kind : allServiceKinds()) {
        ServicesManager::ServiceGroup g{kind, {}};
        for (const LaunchService& j : jobs)
            if (j.kind == kind) g.items.append(j);
        // A kind without jobs gets no group, which is why a section has to vanish along with its
        // last job.
        if (!g.items.isEmpty()) s.groups.append(g);
    }
    // Running is judged by the pid alone, not by the process count.
    for (const LaunchService& j : jobs)
        if (j.pid) ++s.runningCount;
    return s;
}

// Labels are padded to three digits, as in com.example.job007. Kinds rotate through six and every
// third job runs; as 6 is a multiple of 3, the jobs of one kind are either all running or all
// stopped. Job 151 has kind index 1 (151 % 6) and is stopped (151 % 3 = 1).
QList<LaunchService> manyJobs(int count) {
    QList<LaunchService> jobs;
    for (int i = 0; i < count; ++i)
        jobs.append(job(QStringLiteral("com.example.job%1").arg(i, 3, 10, QLatin1Char('0')),
                        allServiceKinds()[i % 6], i % 3 == 0));
    return jobs;
}

// The id of a job in the user domain. The job() of this file sets no domain, and the tests rely on
// its ids having this form.
QString idOf(const QString& label) {
    return QStringLiteral("user/") + label;
}

class ServicesViewTest : public ::testing::Test {
protected:
    // Declared before the view, which is constructed from it, so that it is built first and
    // destroyed last.
    ServicesManager manager{withFailingRunners(ServicesManager::Environment{})};
    ServicesView view{manager, ServicesView::Options{false}};

    void show() { renderWidget(view, QSize(900, 700)); }
    // Returns the first of spinner, protected pill, enable and disable button that isn't hidden,
    // or null when all four are. For these child widgets isHidden() tells whether they were hidden
    // themselves, whatever the state of their parents. The stop button isn't looked at.
    QWidget* shownControl(ServiceRow* row) {
        for (QWidget* w :
             {static_cast<QWidget*>(row->spinner()), static_cast<QWidget*>(row->protectedPill()),
              static_cast<QWidget*>(row->enableButton()), static_cast<QWidget*>(row->disableButton())})
            if (!w->isHidden()) return w;
        return nullptr;
    }
};

} // namespace

TEST_F(ServicesViewTest, ABusyChangeSwapsOneRowsControlInPlaceAndKeepsTheScroll) {
    ServicesSnapshot s = snapshotOf(manyJobs(300));
    view.render(s);
    show();
    ASSERT_EQ(view.sections().size(), 6);
    // Widget pointers from before the change, keyed by job id, to tell reuse from replacement
    // afterwards.
    QHash<QString, ServiceRow*> rows;
    QHash<QString, QWidget*> controls;
    for (ServiceSection* section : view.sections())
        for (ServiceRow* row : section->rows()) {
            rows.insert(row->job().id(), row);
            controls.insert(row->job().id(), shownControl(row));
        }
    ASSERT_EQ(rows.size(), 300);
    const QList<ServiceSection*> sections = view.sections();
    QScrollBar* bar = view.page()->verticalScrollBar();
    // setValue() clamps to the maximum, so the range must reach past 2000 for the later comparison
    // to show that the position was kept.
    ASSERT_GT(bar->maximum(), 2000);
    bar->setValue(2000);

    const QString busyID = idOf(QStringLiteral("com.example.job151")); // a developer job, not security
    // Only the busy set differs from the first render; jobs and groups stay as they were.
    s.busy = {busyID};
    view.render(s);
    EXPECT_EQ(view.sections(), sections);
    EXPECT_EQ(bar->value(), 2000);
    for (ServiceSection* section : view.sections())
        for (ServiceRow* row : section->rows()) {
            const QString id = row->job().id();
            EXPECT_EQ(row, rows.value(id));
            if (id == busyID) {
                EXPECT_EQ(shownControl(row), row->spinner());
                EXPECT_TRUE(row->disableButton()->isHidden());
            } else {
                // The other 299 rows must still show the very widget they showed before.
                EXPECT_EQ(shownControl(row), controls.value(id)) << id.toStdString();
            }
        }

    // Back from busy: the same button, shown again.
    s.busy.clear();
    view.render(s);
    EXPECT_EQ(shownControl(rows.value(busyID)), controls.value(busyID));
}

TEST_F(ServicesViewTest, ARescanMovesRemovesAndAddsRows) {
    const LaunchService a = job(QStringLiteral("com.a"), ServiceKind::developer, true);
    const LaunchService b = job(QStringLiteral("com.b"), ServiceKind::developer, false);
    const LaunchService c = job(QStringLiteral("com.c"), ServiceKind::developer, false);
    const LaunchService u = job(QStringLiteral("com.u"), ServiceKind::updater, false);
    view.render(snapshotOf({a, b, c, u}));
    show();
    ServiceSection* developer = view.section(ServiceKind::developer);
    ServiceRow* rowA = view.row(a.id());
    ServiceRow* rowC = view.row(c.id());
    ASSERT_TRUE(developer && rowA && rowC && view.section(ServiceKind::updater));

    // c and a swap places with the new d between them, while b and the only updater are gone. The
    // second render thus needs a move, an insertion, a row removal and a section removal at once.
    const LaunchService d = job(QStringLiteral("com.d"), ServiceKind::developer, true);
    view.render(snapshotOf({c, d, a}));
    EXPECT_EQ(view.section(ServiceKind::developer), developer);
    EXPECT_EQ(view.section(ServiceKind::updater), nullptr);
    EXPECT_EQ(view.sections(), QList<ServiceSection*>{developer});
    const QList<ServiceRow*> rows = developer->rows();
    ASSERT_EQ(rows.size(), 3);
    // The rows follow the order of the snapshot, and c and a are the same widgets as before in new
    // positions.
    EXPECT_EQ(rows[0], rowC);
    EXPECT_EQ(rows[1]->job().id(), d.id());
    EXPECT_EQ(rows[2], rowA);
    EXPECT_EQ(view.row(b.id()), nullptr);
    // d and a have a pid and c has none, hence 2 of 3.
    EXPECT_EQ(developer->countPill()->text(), QStringLiteral("2/3 running"));
}

TEST_F(ServicesViewTest, OutsideTextReadsVerbatim) {
    // Qt could take the first label for rich text, and the ampersand of the second for a mnemonic
    // in places that support one. Both have to appear character for character.
    LaunchService bold = job(QStringLiteral("<b>x</b>"), ServiceKind::developer, true);
    LaunchService amp = job(QStringLiteral("a & b"), ServiceKind::other, false);
    ServicesSnapshot s = snapshotOf({bold, amp});
    s.duplicatedLabels = {QStringLiteral("<b>x</b>"), QStringLiteral("a & b")};
    s.lastMessage = QStringLiteral("Stopped <b>x</b> & more.");
    view.render(s);
    show();
    for (const LaunchService& j : {bold, amp}) {
        ServiceRow* row = view.row(j.id());
        ASSERT_TRUE(row);
        EXPECT_EQ(row->nameLabel()->fullText(), j.label);
        EXPECT_EQ(row->nameLabel()->textFormat(), Qt::PlainText);
        // Neither label has a reverse-domain prefix to drop, so the accessible name begins with
        // the whole label.
        EXPECT_EQ(row->accessibleName(), j.label + QStringLiteral(", ") + ServicesLogic::subtitle(j));
    }
    EXPECT_EQ(view.duplicateLabel()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(
        view.duplicateLabel()->fullText().startsWith(QStringLiteral("<b>x</b>, a & b exist as both")));
    EXPECT_EQ(view.messageLabel()->fullText(), QStringLiteral("Stopped <b>x</b> & more."));
    EXPECT_FALSE(view.messageCard()->isHidden());
    // The footnote is the exception among the labels checked here: it is set to render Markdown.
    EXPECT_EQ(view.markupFootnote()->textFormat(), Qt::MarkdownText);

    // The dialog's title; cancelling clears the pending job and runs nothing.
    view.row(amp.id())->disableButton()->click();
    ConfirmDialog* dialog = view.dialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->request().title, QStringLiteral("Disable a & b?"));
    EXPECT_EQ(dialog->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("Disable"));
    // Makes sure a job really was pending, so that the empty state after cancelling is a change
    // and not the starting point.
    ASSERT_TRUE(view.pending().confirming);
    dialog->cancelButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(view.pending(), ServicesLogic::Pending{});
    EXPECT_FALSE(manager.scanning());
    EXPECT_TRUE(manager.busy().isEmpty());
}

TEST_F(ServicesViewTest, HeaderCardsAndAnOpenGroupDialogFollowTheState) {
    ServicesSnapshot first;
    // scanning without scanned marks the first scan, the one case in which the first-scan card
    // shows.
    first.scanning = true;
    view.render(first);
    show();
    EXPECT_FALSE(view.firstScanCard()->isHidden());
    EXPECT_TRUE(view.emptyCard()->isHidden());
    // Nothing counted yet: the header shows it is scanning, not "0 running" and "0 total".
    for (Pill* pill : view.headerPills())
        EXPECT_TRUE(pill->isHidden());
    EXPECT_EQ(view.rescanButton()->text(), QStringLiteral("Scanning…"));
    EXPECT_FALSE(view.rescanButton()->isEnabled());

    QList<LaunchService> jobs{job(QStringLiteral("com.u1"), ServiceKind::updater, true),
                              job(QStringLiteral("com.u2"), ServiceKind::updater, false),
                              job(QStringLiteral("com.s"), ServiceKind::security, true)};
    ServicesSnapshot s = snapshotOf(jobs);
    s.scanning = true; // a later rescan: the sections stay, no first-scan card
    s.totalMemoryMB = 24;
    view.render(s);
    EXPECT_TRUE(view.firstScanCard()->isHidden());
    EXPECT_EQ(view.headerPills()[2]->text(), QStringLiteral("24 MB held"));
    ServiceSection* security = view.section(ServiceKind::security);
    ASSERT_TRUE(security);
    EXPECT_TRUE(security->disableAllButton()->isHidden());
    // jobs[2] is the security job. It is running, yet its row offers the pill and none of the
    // three buttons.
    ServiceRow* guarded = view.row(jobs[2].id());
    EXPECT_FALSE(guarded->protectedPill()->isHidden());
    EXPECT_TRUE(guarded->stopButton()->isHidden() && guarded->disableButton()->isHidden() &&
                guarded->enableButton()->isHidden());

    ServiceSection* updaters = view.section(ServiceKind::updater);
    EXPECT_EQ(updaters->disableAllButton()->accessibleDescription(),
              QStringLiteral("Disables every service in Auto-updaters"));
    EXPECT_EQ(updaters->headerRow()->toolTip(), blurb(ServiceKind::updater));
    updaters->disableAllButton()->click();
    ConfirmDialog* dialog = view.dialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->request().title, QStringLiteral("Disable all auto-updaters?"));
    // Both updaters count although com.u2 isn't running: the message goes by what is not yet
    // disabled.
    EXPECT_TRUE(dialog->request().message.startsWith(QStringLiteral("2 services will stop")));
    EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("Disable all"));

    // A new snapshot arrives while the dialog is open. The same dialog must stay and its text must
    // follow: with com.u2 disabled only com.u1 is left to stop, so 2 services becomes 1 service.
    jobs[1].disabled = true;
    view.render(snapshotOf(jobs));
    EXPECT_EQ(view.dialog(), dialog);
    EXPECT_TRUE(dialog->request().message.startsWith(QStringLiteral("1 service will stop")));
    EXPECT_NEAR(Theme::opacity(view.row(jobs[1].id())), 0.55, 1e-9);
    EXPECT_FALSE(view.row(jobs[1].id())->enableButton()->isHidden());

    dialog->reject(); // Esc or a click outside
    QApplication::processEvents();
    EXPECT_EQ(view.pending(), ServicesLogic::Pending{});
}
