#pragma once

#include "panels/tools/disk/DiskCleanupLogic.h"
#include "ui/ConfirmDialog.h"
#include "ui/NextTurn.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class Card;
class DiskCleanupManager;
class GlyphTile;
class PanelPage;
class Pill;
class QPushButton;
class Spinner;
class TextLabel;

// The disk-cleanup panel: every catalog entry with its size, risk and clean button, a banner
// with what can be reclaimed and the one-step sweep of the safe caches, and the leftovers of
// uninstalled applications. It asks before a destructive entry, the leftovers and the sweep;
// the pending question is all it keeps.
class DiskCleanupView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        // Measure everything (the catalog, then the leftovers) the first time the panel shows.
        bool scanOnShow = true;
    };

    // One trailing place: a spinner, a text or a button, one of them (or none) shown.
    struct Slot {
        QWidget* holder = nullptr;
        Spinner* spinner = nullptr;
        TextLabel* text = nullptr;
        QPushButton* button = nullptr;
        // The one shown, or nullptr.
        QWidget* shown() const;
    };
    struct EntryWidgets {
        Card* card = nullptr;
        TextLabel* title = nullptr;
        Pill* sizePill = nullptr;
        Pill* riskPill = nullptr;
        Slot trailing;
    };

    explicit DiskCleanupView(DiskCleanupManager& manager, Options options, QWidget* parent = nullptr);
    explicit DiskCleanupView(DiskCleanupManager& manager, QWidget* parent = nullptr)
        : DiskCleanupView(manager, Options(), parent) {}

    // Brings every widget, and an open confirmation, in line with `snapshot`, in place.
    void render(const DiskCleanupSnapshot& snapshot);

    const DiskCleanupPending& pending() const { return m_pending; }
    // Sets the pending question and presents its confirmation (the gallery opens one this way).
    void setPending(const DiskCleanupPending& pending);

    PanelPage* page() const { return m_page; }
    QPushButton* rescanButton() const { return m_rescan; }
    Card* banner() const { return m_banner; }
    TextLabel* bannerHeadline() const { return m_headline; }
    TextLabel* bannerSubline() const { return m_subline; }
    const Slot& bannerControl() const { return m_bannerControl; }
    Card* leftoversCard() const { return m_leftoversCard; }
    Pill* leftoversPill() const { return m_leftoversPill; }
    // The sentence saying why no leftovers are shown; hidden otherwise.
    TextLabel* leftoversNote() const { return m_leftoversNote; }
    const Slot& leftoversControl() const { return m_leftoversControl; }
    // The catalog's cards by entry id.
    const QHash<QString, EntryWidgets>& entries() const { return m_entries; }
    ConfirmDialog* entryDialog() const { return m_entryDialog; }
    ConfirmDialog* sweepDialog() const { return m_sweepDialog; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The constructor's steps, in the page's order (and so the Tab order).
    void addHeader();
    void addBanner();
    void addLeftovers();
    void addCatalog();
    void scheduleRender();
    void entryClicked(const CleanupItem& item);
    void presentDialogs(const DiskCleanupSnapshot& s);

    DiskCleanupManager& m_manager;
    Options m_options;
    bool m_shown = false;
    NextTurn m_renderTurn{this, [this] { render(DiskCleanupSnapshot::of(m_manager)); }};
    DiskCleanupPending m_pending;
    QPointer<ConfirmDialog> m_entryDialog;
    QPointer<ConfirmDialog> m_sweepDialog;

    PanelPage* m_page;
    QPushButton* m_rescan;
    Card* m_banner;
    TextLabel* m_headline;
    TextLabel* m_subline;
    Slot m_bannerControl;
    Card* m_leftoversCard;
    Pill* m_leftoversPill;
    TextLabel* m_leftoversNote;
    Slot m_leftoversControl;
    QHash<QString, EntryWidgets> m_entries;
};
