/*
 * Builds the services panel once and afterwards brings it in line with snapshots of the manager,
 * changing widgets in place. A change signal from the manager requests a render, which takes a
 * fresh snapshot, sets the cards and header, then hands each group to its section, which hands
 * each job to its row. Clicks travel the other way: Stop and Enable go straight to the manager,
 * while Disable and Disable all first fill the shared pending state and open a dialog that reads
 * it. The view wires a section before filling it, because rows announce themselves during that
 * first fill.
 */
#include "panels/tools/services/ServicesView.h"

#include "panels/tools/PanelControls.h"
#include "ui/Boxes.h"
#include "ui/Buttons.h"
#include "ui/Card.h"
#include "ui/ConfirmDialog.h"
#include "ui/Divider.h"
#include "ui/Dot.h"
#include "ui/GlyphTile.h"
#include "ui/GradientButtonStyle.h"
#include "ui/HeroHeader.h"
#include "ui/KeyboardFocus.h"
#include "ui/Labels.h"
#include "ui/LayoutSpace.h"
#include "ui/PanelPage.h"
#include "ui/Pill.h"
#include "ui/Spinner.h"
#include "ui/SymbolView.h"
#include "ui/SyncKeyed.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QBoxLayout>
#include <QPushButton>

using namespace ServicesLogic;

namespace {

// Writes all three fields each time because pills are reused: one left out would keep the value of
// the badge shown there before.
void setPill(Pill* pill, const Badge& badge) {
    pill->setText(badge.text);
    pill->setProminent(badge.prominent);
    pill->setSystemImage(badge.symbol);
}

} // namespace

// ---- row ----

ServiceRow::ServiceRow(QWidget* parent) : QWidget(parent) {
    // The row is built without a job: the labels are empty and the trailing controls hidden until
    // the first setJob, so whoever creates a row must call that next.
    KeyboardFocus::setRow(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 7, 8, 7);
    layout->setSpacing(13);
    // The status dot: lit while the job runs, else a faint grey.
    m_dot = new Dot(7, Theme::secondary().withOpacity(0.28));
    layout->addWidget(m_dot, 0, Qt::AlignVCenter);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(1);
    // The name stays first and the stretch last on this line; setJob inserts the pills between
    // them, so that they follow the name and the stretch takes the spare width.
    auto* line = new QHBoxLayout;
    m_pillLine = Boxes::holder(line);
    line->setSpacing(5);
    m_name = Labels::selectable(QString(), 13, QFont::Medium, Theme::primary());
    line->addWidget(m_name);
    line->addStretch(1);
    lines->addWidget(m_pillLine);
    m_subtitle = Labels::selectable(QString(), 11, QFont::Normal, Theme::secondary());
    lines->addWidget(m_subtitle);
    layout->addLayout(lines, 1);
    addSpaceOfAtLeast(layout, 8);

    m_cost = PanelControls::figure(11, QFont::Medium, Theme::secondary(), 104);
    layout->addWidget(m_cost);

    auto* controls = new QHBoxLayout;
    auto* trailing = Boxes::holder(controls);
    // The minimum width keeps the column from shrinking to a lone spinner or Enable button, so
    // costs line up between rows with different controls. The leading stretch pushes whatever is
    // shown to the right.
    trailing->setMinimumWidth(116);
    controls->setSpacing(5);
    controls->addStretch(1);
    m_spinner = new Spinner(ControlSize::small);
    m_protected = new Pill(QStringLiteral("Protected"), false, QStringLiteral("lock.shield"));
    m_protected->setToolTip(protectedTooltip());
    m_enable = Buttons::gradient(QStringLiteral("Enable"), false, ControlSize::small);
    m_enable->setToolTip(QStringLiteral("Re-enables it and starts it now."));
    m_stop = Buttons::gradient(QStringLiteral("Stop"), false, ControlSize::small);
    m_stop->setToolTip(QStringLiteral("Stops it now. It starts again at the next login."));
    m_disable = Buttons::gradient(QStringLiteral("Disable"), true, ControlSize::small);
    m_disable->setToolTip(QStringLiteral("Stops it now and prevents it starting at login."));
    // Enable after Disable, which it takes the place of: each stands in for the other once
    // the row's job turns.
    for (QWidget* w :
         {static_cast<QWidget*>(m_spinner), static_cast<QWidget*>(m_protected), static_cast<QWidget*>(m_stop),
          static_cast<QWidget*>(m_disable), static_cast<QWidget*>(m_enable)}) {
        // Hidden explicitly before joining the layout: Qt shows a parent's children along with it
        // unless they were hidden by a call, so otherwise all five would appear with the row.
        w->hide();
        controls->addWidget(w, 0, Qt::AlignVCenter);
    }
    layout->addWidget(trailing);
}

void ServiceRow::setJob(const LaunchService& job, bool busy) {
    // A render walks every row; most are as they were.
    if (m_shown && job == m_job && busy == m_busy) return;
    // The flag is needed beside the comparison: a first job equal to the default-constructed
    // m_job, and not busy, would otherwise be taken as already drawn.
    m_shown = true;
    m_busy = busy;
    m_job = job;
    m_dot->setLit(job.pid.has_value());
    m_name->setText(job.displayName());

    // The pill list is grown or cut at its end to the number of badges, then every pill is
    // rewritten. Going from two badges to one deletes the second pill, which also takes it out of
    // the layout, and gives the first the new contents.
    const QList<Badge> badges = rowPills(job);
    while (m_pills.size() > badges.size())
        delete m_pills.takeLast();
    while (m_pills.size() < badges.size()) {
        auto* pill = new Pill;
        // Index 0 is the name, so with no pills yet the new one goes to 1 and the next to 2, each
        // time just before the stretch.
        static_cast<QHBoxLayout*>(m_pillLine->layout())->insertWidget(int(m_pills.size()) + 1, pill);
        m_pills.append(pill);
    }
    for (int i = 0; i < badges.size(); ++i)
        setPill(m_pills[i], badges[i]);

    const QString sub = subtitle(job);
    m_subtitle->setText(sub);
    const std::optional<Cost> c = cost(job);
    // A job without a cost hides the label and leaves its old text in place; the text is written
    // again before it matters, since a cost that returns passes through the branch below.
    m_cost->setVisible(c.has_value());
    if (c) {
        m_cost->setText(c->text);
        // The cast gives both arms of the conditional a common type.
        m_cost->setColor(c->accent ? DynamicColor(Theme::accent()) : Theme::secondary());
    }
    Theme::setOpacity(this, rowOpacity(job));
    const QString name = accessibilityLabel(job);
    if (accessibleName() != name) setAccessibleName(name);

    // trailing() looks the job up in a set of busy ids, while the row knows only its own flag, so
    // the flag becomes a set holding this id or nothing.
    const Trailing t = trailing(job, busy ? QSet<QString>{job.id()} : QSet<QString>{});
    const bool stopShown = t == Trailing::stopAndDisable;
    // Disable belongs to two of the five cases: beside Stop, and alone. Stop shows only in the
    // first of them.
    const bool disableShown = t == Trailing::stopAndDisable || t == Trailing::disableOnly;
    // Hide first, then show (with the fade), so the frame never holds both.
    if (t != Trailing::spinner) m_spinner->hide();
    if (t != Trailing::protectedPill) m_protected->hide();
    if (t != Trailing::enable) m_enable->hide();
    if (!stopShown) m_stop->hide();
    if (!disableShown) m_disable->hide();
    PanelControls::setShown(m_spinner, t == Trailing::spinner);
    PanelControls::setShown(m_protected, t == Trailing::protectedPill);
    PanelControls::setShown(m_enable, t == Trailing::enable);
    PanelControls::setShown(m_stop, stopShown);
    PanelControls::setShown(m_disable, disableShown);
}

// ---- section ----

ServiceSection::ServiceSection(ServiceKind kind, QWidget* parent) : QWidget(parent), m_kind(kind) {
    // Lays out the header and an empty card. The kind is fixed for the section's life, so title,
    // tooltip and hint are set here once, while the count, the visibility of Disable all and the
    // rows wait for setGroup.
    QVBoxLayout* column = Boxes::column(this, 8);

    m_header = new QWidget;
    m_header->setToolTip(blurb(kind));
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 13, 0, 0);
    header->setSpacing(8);
    m_title = new TextLabel(title(kind));
    sectionTitle(m_title);
    header->addWidget(m_title);
    m_count = new Pill;
    header->addWidget(m_count);
    addSpaceOfAtLeast(header, 8);
    header->addStretch(1);
    m_disableAll = Buttons::gradient(QStringLiteral("Disable all"), false, ControlSize::small);
    m_disableAll->setAccessibleDescription(disableAllHint(kind));
    header->addWidget(m_disableAll);
    column->addWidget(m_header);

    auto* card = new Card(8);
    m_rows = Boxes::column(card);
    column->addWidget(card);
}

// Rows are kept by job id, so a job that stays in the group keeps its widget when others come or
// go. The ids in a group need to be distinct, since m_holders has one holder for each id.
void ServiceSection::setGroup(const ServicesManager::ServiceGroup& group, const QSet<QString>& busy) {
    m_count->setText(ServicesLogic::countPill(group));
    m_disableAll->setVisible(showsDisableAll(group));

    // Runs parallel to group.items: ids[i] belongs to items[i], which the loop at the end relies
    // on.
    QList<QString> ids;
    for (const LaunchService& job : group.items)
        ids.append(job.id());
    // The factory runs only for ids without a holder. It builds divider and row as one unit, so
    // the two move and vanish together.
    syncKeyed(m_rows, m_holders, ids, [this](const QString&) {
        auto* stack = new QVBoxLayout;
        auto* holder = Boxes::holder(stack);
        stack->setSpacing(0);
        auto* divider = new Divider;
        divider->setLineOpacity(0.5);
        stack->addWidget(divider);
        auto* row = new ServiceRow;
        stack->addWidget(row);
        // Emitted before the row has its job. That is enough for connecting buttons, but a
        // receiver must not read the job yet.
        emit rowAdded(row);
        return holder;
    });
    for (int i = 0; i < group.items.size(); ++i) {
        QWidget* holder = m_holders.value(ids[i]);
        // The divider sits above its row, so the first row shows none: three jobs give lines above
        // the second and third. It is set on every pass because a row can become first when the
        // one before it goes.
        holder->findChild<Divider*>()->setVisible(i > 0);
        holder->findChild<ServiceRow*>()->setJob(group.items[i], busy.contains(ids[i]));
    }
}

// Walks the layout rather than m_holders, because a hash has no dependable order.
QList<ServiceRow*> ServiceSection::rows() const {
    QList<ServiceRow*> list;
    for (int i = 0; i < m_rows->count(); ++i)
        if (QWidget* holder = m_rows->itemAt(i)->widget()) list.append(holder->findChild<ServiceRow*>());
    return list;
}

// Null when this section has no job with that id; ServicesView::row relies on that to go on to the
// next section.
ServiceRow* ServiceSection::row(const QString& id) const {
    QWidget* holder = m_holders.value(id);
    return holder ? holder->findChild<ServiceRow*>() : nullptr;
}

// ---- view ----

ServicesView::ServicesView(ServicesManager& manager, Options options, QWidget* parent)
    : QWidget(parent), m_manager(manager), m_options(options) {
    // The widgets must all exist before the render at the end, which writes to them without
    // checking.
    m_page = installPanelPage(this);
    addHeader();
    addFirstScanCard();
    addEmptyCard();
    addDuplicatesCard();
    addMessageCard();
    addSections();
    addFootnote();

    connect(m_rescan, &QPushButton::clicked, this, [this] { m_manager.scan(); });
    // The queued connection lets the manager finish what it is doing before the view reacts. The
    // snapshot is taken only when the requested render runs, so it draws the state of that moment
    // and not that of the signal.
    connect(&m_manager, &ServicesManager::changed, this, &ServicesView::scheduleRender, Qt::QueuedConnection);
    render(ServicesSnapshot::of(m_manager));
}

// The header with its Rescan button and the count pills.
void ServicesView::addHeader() {
    // The label here is only a starting value; render sets the text and disables the button while
    // a scan runs.
    m_rescan =
        Buttons::gradient(rescanLabel(false), false, ControlSize::small, QStringLiteral("arrow.clockwise"));
    GradientButtonStyle::setLabelFont(m_rescan, 12, QFont::Medium);
    QVBoxLayout* headColumn = PanelControls::addHeader(
        m_page,
        new HeroHeader(
            QStringLiteral("square.stack.3d.up.fill"), QStringLiteral("Services"),
            QStringLiteral("Background jobs launchd starts for you — what's running, what it costs, "
                           "and how to stop it.")),
        13, m_rescan);
    auto* pills = new QHBoxLayout;
    pills->setSpacing(8);
    // The three pills are fixed slots that render fills from the left and hides when unused, so
    // headerPills() may return three badges at most.
    for (int i = 0; i < 3; ++i) {
        auto* pill = new Pill;
        m_headerPills.append(pill);
        pills->addWidget(pill);
    }
    pills->addStretch(1);
    headColumn->addLayout(pills);
}

// Built once like the other cards, with a text that never changes; render only decides whether it
// shows.
void ServicesView::addFirstScanCard() {
    m_firstScan = new Card(13);
    {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 21, 0, 21);
        row->setSpacing(13);
        row->addStretch(1);
        row->addWidget(new Spinner(ControlSize::small), 0, Qt::AlignVCenter);
        row->addWidget(Labels::selectable(QStringLiteral("Scanning launchd domains…"), 13, QFont::Normal,
                                          Theme::secondary()));
        row->addStretch(1);
        Boxes::column(m_firstScan)->addLayout(row);
    }
    m_page->addWidget(m_firstScan);
}

// Its texts are fixed too. Whether there is really nothing to list is decided by cards(), not
// here.
void ServicesView::addEmptyCard() {
    m_empty = new Card(21);
    {
        auto* row = new QHBoxLayout;
        row->setSpacing(13);
        row->addWidget(new GlyphTile(QStringLiteral("checkmark"), 38), 0, Qt::AlignVCenter);
        auto* lines = new QVBoxLayout;
        lines->setSpacing(2);
        lines->addWidget(Labels::selectable(QStringLiteral("Nothing running behind your back"), 14,
                                            QFont::DemiBold, Theme::primary()));
        lines->addWidget(Labels::selectable(
            QStringLiteral("No third-party background services are installed on this Mac."), 12,
            QFont::Normal, Theme::secondary()));
        row->addLayout(lines);
        row->addStretch(1);
        Boxes::column(m_empty)->addLayout(row);
    }
    m_page->addWidget(m_empty);
}

// The duplicate warning.
void ServicesView::addDuplicatesCard() {
    m_duplicates = new Card(21);
    {
        auto* row = new QHBoxLayout;
        row->setSpacing(13);
        row->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 15, Theme::accent()),
                       0, Qt::AlignTop);
        auto* lines = new QVBoxLayout;
        lines->setSpacing(2);
        lines->addWidget(
            Labels::selectable(QStringLiteral("Installed twice"), 13, QFont::DemiBold, Theme::primary()));
        // Left empty until render has duplicates to report; the text is written only while the
        // card is shown.
        m_duplicateText = Labels::selectable(QString(), 12, QFont::Normal, Theme::secondary(), true);
        lines->addWidget(m_duplicateText);
        row->addLayout(lines, 1);
        Boxes::column(m_duplicates)->addLayout(row);
    }
    m_page->addWidget(m_duplicates);
}

// Holds the manager's last message, which is optional: render reads it only when cards() says this
// card shows, so that flag must imply a message.
void ServicesView::addMessageCard() {
    m_message = new Card(13);
    m_messageText = Labels::selectable(QString(), 12, QFont::Normal, Theme::secondary(), true);
    Boxes::column(m_message)->addWidget(m_messageText);
    m_page->addWidget(m_message);
}

// Sections get a column of their own, so syncing them by position is not disturbed by the page's
// other widgets, and one holder can be hidden when there are no groups.
void ServicesView::addSections() {
    m_sectionColumn = new QVBoxLayout;
    auto* sections = Boxes::holder(m_sectionColumn);
    m_sectionColumn->setSpacing(21);
    m_page->addWidget(sections);
    m_sectionHolder = sections;
}

void ServicesView::addFootnote() {
    auto* foot = new QWidget;
    auto* footColumn = new QVBoxLayout(foot);
    footColumn->setContentsMargins(0, 8, 0, 0);
    footColumn->setSpacing(5);
    footColumn->addWidget(
        Labels::selectable(QStringLiteral("Apple's own daemons aren't listed — they're SIP-protected and "
                                          "load-bearing. The few worth changing are in the Tweaks categories "
                                          "as reversible toggles."),
                           11, QFont::Normal, Theme::secondary(), true));
    m_footnote = Labels::selectable(QString(), 11, QFont::Normal, Theme::secondary());
    m_footnote->setFixedMarkup(QStringLiteral(
        "**Stop** lasts until the next login; **Disable** persists until you re-enable it. CPU and "
        "memory are summed over each service's whole process tree. Every change is logged to the "
        "audit trail."));
    footColumn->addWidget(m_footnote);
    m_page->addWidget(foot);
}

void ServicesView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt sends a show event each time the panel appears again, for instance on return from another
    // page. The flag limits the automatic scan to the first, and it is set even when the options
    // turn that scan off.
    if (m_shown) return;
    m_shown = true;
    // Only "scanned" decides: a scan still running from an earlier visit does not count.
    if (m_options.showTask && !m_manager.scanned()) m_manager.scan();
}

void ServicesView::scheduleRender() {
    m_renderTurn.request();
}

// Safe to call with any snapshot in any order, since nothing depends on the previous one. The
// services are stored first because the dialog's message, refreshed at the end, is worked out from
// them.
void ServicesView::render(const ServicesSnapshot& s) {
    m_services = s.services;
    const QList<Badge> pills = ServicesLogic::headerPills(s);
    // Loops over the slots, not the badges: with two badges the third slot is hidden, and before
    // the first published scan all three are.
    for (int i = 0; i < m_headerPills.size(); ++i) {
        m_headerPills[i]->setVisible(i < pills.size());
        if (i < pills.size()) setPill(m_headerPills[i], pills[i]);
    }
    Buttons::setText(m_rescan, rescanLabel(s.scanning));
    m_rescan->setEnabled(!s.scanning);

    const Cards shown = cards(s);
    m_firstScan->setVisible(shown.firstScan);
    m_empty->setVisible(shown.empty);
    m_duplicates->setVisible(shown.duplicates);
    if (shown.duplicates) m_duplicateText->setText(duplicateText(s.duplicatedLabels));
    m_message->setVisible(shown.message);
    if (shown.message) m_messageText->setText(*s.lastMessage);

    QList<ServiceKind> kinds;
    for (const ServicesManager::ServiceGroup& g : s.groups)
        kinds.append(g.kind);
    // Sections are kept by kind as rows are by id. A new one is connected here, before the loop
    // below calls setGroup, so the rowAdded signals of its first fill reach connectRow.
    syncKeyed(m_sectionColumn, m_sections, kinds, [this](ServiceKind kind) {
        auto* section = new ServiceSection(kind);
        connect(section, &ServiceSection::rowAdded, this, &ServicesView::connectRow);
        connect(section->disableAllButton(), &QPushButton::clicked, this,
                [this, kind] { askToDisableAll(kind); });
        return section;
    });
    // Each lookup finds a section, because the keys just synced come from these same groups.
    for (const ServicesManager::ServiceGroup& g : s.groups)
        m_sections.value(g.kind)->setGroup(g, s.busy);
    m_sectionHolder->setVisible(!s.groups.isEmpty());

    // An open dialog follows the state (a group's count).
    if (m_dialog && confirmBinding(m_pending))
        m_dialog->setRequest(
            {confirmTitle(m_pending), confirmMessage(m_pending, m_services), confirmButton(m_pending), true});
}

// Called once for each new row. The row pointer stays valid in these handlers because the buttons
// are the row's children and are destroyed with it.
void ServicesView::connectRow(ServiceRow* row) {
    // Each click reads the row's job as it stands at that moment.
    connect(row->stopButton(), &QPushButton::clicked, this, [this, row] { m_manager.stop(row->job()); });
    connect(row->enableButton(), &QPushButton::clicked, this,
            [this, row] { m_manager.setEnabled(row->job(), true, true); });
    connect(row->disableButton(), &QPushButton::clicked, this, [this, row] { askToDisable(row->job()); });
}

void ServicesView::askToDisable(const LaunchService& job) {
    // Stores a copy, so the job survives if a later render removes its row. It must be set before
    // the dialog is presented, whose texts are built from it.
    m_pending.confirming = job;
    presentConfirmation();
}

void ServicesView::askToDisableAll(ServiceKind kind) {
    m_pending.confirmingGroup = kind;
    presentConfirmation();
}

void ServicesView::presentConfirmation() {
    const ConfirmDialog::Request request{confirmTitle(m_pending), confirmMessage(m_pending, m_services),
                                         confirmButton(m_pending), true};
    // With a dialog already open only its texts are replaced. That suffices because its callbacks
    // read m_pending when they run instead of capturing a job.
    if (m_dialog) {
        m_dialog->setRequest(request);
        return;
    }
    // The callbacks may run after the view is destroyed; the guarded pointer is then null and they
    // do nothing.
    QPointer<ServicesView> self(this);
    ServicesManager* manager = &m_manager;
    m_dialog = ConfirmDialog::present(
        this, request,
        [self, manager] {
            if (!self) return;
            // The job as captured at its click, whatever a rescan has listed since.
            const Pending pending = self->m_pending;
            // The job is tested before the kind, the same precedence the dialog's state follows
            // when both are set.
            if (pending.confirming)
                manager->setEnabled(*pending.confirming, false, true);
            else if (pending.confirmingGroup)
                manager->disableAll(*pending.confirmingGroup);
        },
        [self] {
            // Clearing matters for the next question: a cancelled job left here would win over a
            // later Disable all, and confirming would disable that job instead of the kind.
            if (self) setConfirmBinding(self->m_pending, false);
        });
}

// Follows the layout for the shown order, which the m_sections hash does not keep.
QList<ServiceSection*> ServicesView::sections() const {
    QList<ServiceSection*> list;
    for (int i = 0; i < m_sectionColumn->count(); ++i)
        if (auto* s = qobject_cast<ServiceSection*>(m_sectionColumn->itemAt(i)->widget())) list.append(s);
    return list;
}

// Asks the sections in no particular order and returns the first match, or null if no section
// lists the id.
ServiceRow* ServicesView::row(const QString& id) const {
    for (ServiceSection* s : m_sections)
        if (ServiceRow* r = s->row(id)) return r;
    return nullptr;
}

// Null before the first question and again once the dialog has been destroyed, as m_dialog is a
// guarded pointer.
ConfirmDialog* ServicesView::dialog() const {
    return m_dialog;
}
