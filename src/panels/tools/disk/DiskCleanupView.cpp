/*
 * Builds the panel's widgets once and from then on updates them in place from snapshots of the
 * manager. A change in the manager asks for a render on a later turn, which takes a fresh
 * snapshot, lets DiskCleanupLogic decide what to show and applies it to the banner, the leftovers
 * card and the catalog cards. Clicks go the other way: an entry that is not destructive is cleaned
 * at once, while other cleaning clicks set m_pending, which opens a dialog whose confirmation
 * calls the manager. m_pending and the two dialog pointers are shared by the click handlers, the
 * dialog callbacks and render().
 */
#include "panels/tools/disk/DiskCleanupView.h"

#include "managers/DiskCleanupManager.h"
#include "panels/tools/PanelControls.h"
#include "ui/Boxes.h"
#include "ui/Buttons.h"
#include "ui/Card.h"
#include "ui/ConfirmDialog.h"
#include "ui/ControlSize.h"
#include "ui/GlyphTile.h"
#include "ui/GradientButtonStyle.h"
#include "ui/HeroHeader.h"
#include "ui/Labels.h"
#include "ui/LayoutSpace.h"
#include "ui/OpacityFade.h"
#include "ui/PanelPage.h"
#include "ui/Pill.h"
#include "ui/Spinner.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPushButton>

namespace {

using PanelControls::setShown;

// The banner's symbol in the accent gradient.
class SparklesMark : public QWidget {
public:
    SparklesMark() { setFixedSize(26, 26); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The mark paints itself, so it has to apply the widget's opacity by hand to fade along
        // with its card.
        p.setOpacity(Theme::opacity(this));
        const QRectF box = rect();
        Theme::drawSymbol(p, box, QStringLiteral("sparkles"), 20, QBrush(Theme::accentGradient(box)));
    }
};

QPushButton* button(const QString& label, bool filled, ControlSize size, const QString& symbol = {}) {
    QPushButton* b = Buttons::gradient(label, filled, size, symbol);
    // Fixed in both directions, so a layout with spare room does not stretch the button.
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return b;
}

// Builds one trailing place with its widgets side by side in a row. The label is optional; without
// one, slot.text stays null and the code that walks the slot has to skip it.
DiskCleanupView::Slot makeSlot(QPushButton* button, TextLabel* label = nullptr) {
    DiskCleanupView::Slot slot;
    auto* row = new QHBoxLayout;
    slot.spinner = new Spinner(ControlSize::small);
    row->addWidget(slot.spinner);
    slot.text = label;
    if (label) row->addWidget(label);
    slot.button = button;
    row->addWidget(button);
    slot.holder = Boxes::holder(row);
    slot.holder->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // Hiding them explicitly matters: Qt would otherwise show the children together with their
    // parent, and all of them would stand next to each other until the first render.
    for (QWidget* w :
         {static_cast<QWidget*>(slot.spinner), static_cast<QWidget*>(label), static_cast<QWidget*>(button)})
        if (w) w->hide();
    return slot;
}

// Shows one of the slot's widgets (or none), fading the newcomer in.
void showInSlot(const DiskCleanupView::Slot& slot, QWidget* wanted) {
    QWidget* now = slot.shown();
    // Renders come often and mostly ask for the widget already there; returning here keeps them
    // from starting its fade again.
    if (now == wanted) return;
    // The others are hidden before the new one appears, so the row does not have to hold two
    // widgets at once. A null wanted hides them all and leaves the place empty.
    for (QWidget* w : {static_cast<QWidget*>(slot.spinner), static_cast<QWidget*>(slot.text),
                       static_cast<QWidget*>(slot.button)})
        if (w && w != wanted) w->hide();
    if (wanted) setShown(wanted, true);
}

// Control::none becomes nullptr, which showInSlot() takes as an order to empty the place.
QWidget* pick(const DiskCleanupView::Slot& slot, DiskCleanupLogic::Control control) {
    switch (control) {
    case DiskCleanupLogic::Control::spinner:
        return slot.spinner;
    case DiskCleanupLogic::Control::button:
        return slot.button;
    case DiskCleanupLogic::Control::none:
        break;
    }
    return nullptr;
}

// Unlike the overload for Control, this one has no empty choice. notInstalled needs a slot that
// was made with a label, as the catalog's slots are.
QWidget* pick(const DiskCleanupView::Slot& slot, DiskCleanupLogic::Trailing trailing) {
    switch (trailing) {
    case DiskCleanupLogic::Trailing::spinner:
        return slot.spinner;
    case DiskCleanupLogic::Trailing::notInstalled:
        return slot.text;
    case DiskCleanupLogic::Trailing::button:
        break;
    }
    return slot.button;
}

void setLabel(TextLabel* label, const QString& content) {
    // The text is set just when it differs, so a render with the same content leaves the label
    // alone.
    if (label->fullText() != content) label->setText(content);
}

// Without content the pill is hidden but keeps its old text, which is replaced when content comes
// back.
void setPill(Pill* pill, const std::optional<QString>& content) {
    setShown(pill, content.has_value());
    if (content && pill->text() != *content) pill->setText(*content);
}

// A card of the catalog's kind: the tile, the title with its pills over the blurb, the trailing place.
struct CardParts {
    // The two layouts are handed back so that callers can add to a finished card: pills go into
    // titleRow, and further lines below the blurb go into texts.
    Card* card;
    QHBoxLayout* titleRow;
    TextLabel* title;
    QVBoxLayout* texts;
};
CardParts makeCard(const QString& icon, const QString& title, const QString& blurb, QWidget* trailing) {
    auto* card = new Card(21);
    QHBoxLayout* row = Boxes::row(card, 13);
    row->addWidget(new GlyphTile(icon, 38), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    TextLabel* titleLabel = Labels::selectable(title, 15, QFont::DemiBold, Theme::primary());
    titleRow->addWidget(titleLabel);
    texts->addLayout(titleRow);
    texts->addWidget(Labels::selectable(blurb, 13, QFont::Normal, Theme::secondary(), true));
    // The stretch gives the texts all the spare width, which pushes the trailing place to the
    // card's right end.
    row->addLayout(texts, 1);
    addSpaceOfAtLeast(row, 8);
    row->addWidget(trailing, 0, Qt::AlignVCenter);
    return {card, titleRow, titleLabel, texts};
}

// The values are matched by position, so their order here must follow the order of the fields in
// ConfirmDialog::Request.
ConfirmDialog::Request request(const DiskCleanupLogic::Dialog& d) {
    return {d.title, d.message, d.confirmText, d.destructive, d.detail};
}

// Redraws an open dialog when what it should show has changed.
void refresh(ConfirmDialog* dialog, const DiskCleanupLogic::Dialog& d) {
    const ConfirmDialog::Request& now = dialog->request();
    // Every field passed on by request() is compared. A field added there has to be added here
    // too, or a change in it alone would not reach an open dialog.
    if (now.title != d.title || now.message != d.message || now.confirmText != d.confirmText ||
        now.destructive != d.destructive || now.detail != d.detail)
        dialog->setRequest(request(d));
}

} // namespace

// Asks isHidden() and not isVisible(), since a child of a panel that is not on screen is never
// visible. This way the answer is right even for renders before the first show.
QWidget* DiskCleanupView::Slot::shown() const {
    for (QWidget* w :
         {static_cast<QWidget*>(spinner), static_cast<QWidget*>(text), static_cast<QWidget*>(button)})
        if (w && !w->isHidden()) return w;
    return nullptr;
}

// The steps depend on their order: m_page must exist before anything is added to it, addHeader()
// creates the button connected below, and render() comes last because it touches the widgets of
// every step.
DiskCleanupView::DiskCleanupView(DiskCleanupManager& manager, Options options, QWidget* parent)
    : QWidget(parent), m_manager(manager), m_options(options) {
    m_page = installPanelPage(this);
    addHeader();
    addBanner();
    addLeftovers();
    addCatalog();
    m_page->column()->addStretch(1);

    connect(m_rescan, &QPushButton::clicked, this, [this] { m_manager.scan(); });
    // Queued and coalesced: no control is hidden inside its own click.
    connect(&m_manager, &DiskCleanupManager::changed, this, &DiskCleanupView::scheduleRender,
            Qt::QueuedConnection);

    // The first render is made directly, so the panel has its contents without waiting for the
    // manager to report a change.
    render(DiskCleanupSnapshot::of(m_manager));
}

void DiskCleanupView::addHeader() {
    m_rescan = button(QStringLiteral("Rescan"), false, ControlSize::small, QStringLiteral("arrow.clockwise"));
    GradientButtonStyle::setLabelFont(m_rescan, 12, QFont::Medium);
    PanelControls::addHeader(
        m_page,
        new HeroHeader(
            QStringLiteral("internaldrive.fill"), QStringLiteral("Disk Cleanup"),
            QStringLiteral("Find and reclaim space taken by caches, build artifacts, and container images.")),
        0, m_rescan);
}

// The banner starts hidden and with empty labels; render() fills and shows it once something is
// reclaimable.
void DiskCleanupView::addBanner() {
    m_banner = new Card(13);
    QHBoxLayout* bannerRow = Boxes::row(m_banner, 13);
    bannerRow->addWidget(new SparklesMark, 0, Qt::AlignVCenter);
    auto* bannerTexts = new QVBoxLayout;
    bannerTexts->setSpacing(2);
    m_headline = Labels::selectable(QString(), 15, QFont::DemiBold, Theme::primary(), true);
    m_subline = Labels::selectable(QString(), 12, QFont::Normal, Theme::secondary(), true);
    bannerTexts->addWidget(m_headline);
    bannerTexts->addWidget(m_subline);
    bannerRow->addLayout(bannerTexts, 1);
    addSpaceOfAtLeast(bannerRow, 13);
    QPushButton* sweep =
        button(QStringLiteral("Clean Up Now"), true, ControlSize::large, QStringLiteral("wand.and.sparkles"));
    sweep->setToolTip(QStringLiteral("Clear every safe, regenerable cache in one pass"));
    m_bannerControl = makeSlot(sweep);
    bannerRow->addWidget(m_bannerControl.holder, 0, Qt::AlignVCenter);
    m_banner->hide();
    m_page->addWidget(m_banner);
    connect(sweep, &QPushButton::clicked, this, [this] {
        // Changing a copy of the pending state keeps another question that may already be waiting.
        DiskCleanupPending next = m_pending;
        next.confirmingSweep = true;
        setPending(next);
    });
}

void DiskCleanupView::addLeftovers() {
    // This slot has no label, so it can show a spinner, a button or nothing.
    m_leftoversControl = makeSlot(button(QStringLiteral("Remove"), true, ControlSize::small));
    CardParts leftovers =
        makeCard(QStringLiteral("questionmark.folder"), QStringLiteral("Orphaned App Leftovers"),
                 QStringLiteral("Caches, saved state, and support files for apps you've already "
                                "deleted — cross-checked against everything still in /Applications."),
                 m_leftoversControl.holder);
    m_leftoversCard = leftovers.card;
    m_leftoversPill = new Pill;
    m_leftoversPill->hide();
    leftovers.titleRow->addWidget(m_leftoversPill);
    leftovers.titleRow->addStretch(1);
    m_leftoversNote = Labels::selectable(QString(), 13, QFont::Normal, Theme::primary(), true);
    m_leftoversNote->hide();
    // Added after the blurb, so the note stands beneath it.
    leftovers.texts->addWidget(m_leftoversNote);
    m_page->addWidget(m_leftoversCard);
    connect(m_leftoversControl.button, &QPushButton::clicked, this, [this] {
        DiskCleanupPending next = m_pending;
        next.confirmingOrphaned = true;
        setPending(next);
    });
}

// A card for each entry of the catalog.
void DiskCleanupView::addCatalog() {
    // The cards are made once, from the items the manager has at construction. Ids must be unique,
    // because a second insert under the same id would replace the first card's widgets in
    // m_entries and leave that card without updates.
    for (const CleanupItem& item : m_manager.items()) {
        EntryWidgets w;
        w.trailing = makeSlot(
            button(item.actionLabel, true, ControlSize::small),
            Labels::selectable(QStringLiteral("Not installed"), 12, QFont::Normal, Theme::secondary()));
        CardParts parts = makeCard(item.icon, item.title, item.blurb, w.trailing.holder);
        w.card = parts.card;
        w.title = parts.title;
        w.sizePill = new Pill;
        w.riskPill = new Pill;
        w.sizePill->hide();
        w.riskPill->hide();
        parts.titleRow->addWidget(w.sizePill);
        parts.titleRow->addWidget(w.riskPill);
        // The stretch takes up the rest of the line, so the pills stay next to the title.
        parts.titleRow->addStretch(1);
        m_page->addWidget(w.card);
        // The item is captured by value, because the loop's reference does not last until the
        // click.
        connect(w.trailing.button, &QPushButton::clicked, this, [this, item] { entryClicked(item); });
        m_entries.insert(item.id, w);
    }
}

void DiskCleanupView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // m_shown lets the first show through and stops later ones, so hiding and showing the panel
    // again does not start another scan.
    if (m_shown || !m_options.scanOnShow) return;
    m_shown = true;
    // Chained on the manager, so the leftovers are still scanned when the panel is gone by then.
    DiskCleanupManager* manager = &m_manager;
    manager->scan().then(manager, [manager] { manager->scanOrphaned(); });
}

void DiskCleanupView::scheduleRender() {
    // This just asks for a turn. The snapshot is taken when the turn runs, so the render sees the
    // state of that moment and not that of the signal.
    m_renderTurn.request();
}

// The item's own flag decides whether a question comes first. For a destructive item nothing is
// cleaned here; its id is stored and the dialog's confirmation does the work.
void DiskCleanupView::entryClicked(const CleanupItem& item) {
    if (item.destructive) {
        DiskCleanupPending next = m_pending;
        next.confirmingItemID = item.id;
        setPending(next);
    } else {
        m_manager.clean(item);
    }
}

void DiskCleanupView::setPending(const DiskCleanupPending& pending) {
    // Stored before presenting, because presentDialogs() reads m_pending and not an argument. With
    // no question pending, that call opens nothing.
    m_pending = pending;
    presentDialogs(DiskCleanupSnapshot::of(m_manager));
}

void DiskCleanupView::presentDialogs(const DiskCleanupSnapshot& s) {
    // An open dialog shows the state as it is now, so its button acts on what it shows.
    if (const std::optional<DiskCleanupLogic::Dialog> entry = DiskCleanupLogic::entryDialog(s, m_pending)) {
        // The pointer becomes null by itself when the dialog is deleted, so it tells whether to
        // update an open dialog or to present a new one.
        if (m_entryDialog) {
            refresh(m_entryDialog, *entry);
        } else {
            // The callbacks hold a guarded pointer and test it first, so they do nothing if the
            // panel has been destroyed before they run.
            QPointer<DiskCleanupView> self(this);
            m_entryDialog = ConfirmDialog::present(
                this, request(*entry),
                [self] {
                    if (!self) return;
                    // A new snapshot is taken at the moment of confirming, and the item is looked
                    // up again. If it has gone from the catalog and no leftovers are pending,
                    // nothing is cleaned.
                    const DiskCleanupSnapshot now = DiskCleanupSnapshot::of(self->m_manager);
                    if (const std::optional<CleanupItem> item =
                            DiskCleanupLogic::confirmingItem(now, self->m_pending))
                        self->m_manager.clean(*item);
                    else if (self->m_pending.confirmingOrphaned)
                        self->m_manager.cleanOrphaned();
                },
                [self] {
                    if (!self) return;
                    // The confirming callback reads these two fields, so they may be cleared only
                    // after it has run.
                    self->m_pending.confirmingItemID.reset();
                    self->m_pending.confirmingOrphaned = false;
                });
        }
    }
    // Handled apart from the entry question, with its own flag and pointer, so one does not
    // replace the other.
    if (m_pending.confirmingSweep) {
        const DiskCleanupLogic::Dialog sweep = DiskCleanupLogic::sweepDialog(s);
        if (m_sweepDialog) {
            refresh(m_sweepDialog, sweep);
        } else {
            QPointer<DiskCleanupView> self(this);
            m_sweepDialog = ConfirmDialog::present(
                this, request(sweep),
                [self] {
                    // No list is passed along: what gets cleaned is up to the manager at this
                    // moment, not to the snapshot the dialog was worded from.
                    if (self) self->m_manager.cleanAll();
                },
                [self] {
                    if (self) self->m_pending.confirmingSweep = false;
                });
        }
    }
}

void DiskCleanupView::render(const DiskCleanupSnapshot& s) {
    // A new scan cannot be started from this button while one is running.
    m_rescan->setEnabled(!s.scanning);

    const std::optional<DiskCleanupLogic::Banner> banner = DiskCleanupLogic::banner(s);
    setShown(m_banner, banner.has_value());
    // Without a banner the labels and the control keep their last contents, as the card around
    // them is hidden.
    if (banner) {
        setLabel(m_headline, banner->headline);
        setLabel(m_subline, banner->subline);
        showInSlot(m_bannerControl, pick(m_bannerControl, banner->control));
    }

    const DiskCleanupLogic::Leftovers leftovers = DiskCleanupLogic::leftovers(s);
    setPill(m_leftoversPill, leftovers.pill);
    setShown(m_leftoversNote, leftovers.note.has_value());
    if (leftovers.note) setLabel(m_leftoversNote, *leftovers.note);
    showInSlot(m_leftoversControl, pick(m_leftoversControl, leftovers.control));

    for (const CleanupItem& item : s.items) {
        const auto found = m_entries.constFind(item.id);
        // An item that was not in the catalog at construction has no card and is passed over.
        if (found == m_entries.constEnd()) continue;
        const EntryWidgets& w = *found;
        const DiskCleanupLogic::Entry e = DiskCleanupLogic::entry(s, item);
        setPill(w.sizePill, e.sizePill);
        setPill(w.riskPill, e.riskPill);
        showInSlot(w.trailing, pick(w.trailing, e.trailing));
        fadeOpacity(w.card, e.opacity);
    }

    // Runs just when a dialog is already open, to keep its text current. With none open, a render
    // does not bring one up, even if m_pending holds a question.
    if (m_entryDialog || m_sweepDialog) presentDialogs(s);
}
