/*
 * Lays out a header, an empty-state block and a scroll area in a centred column, and fills the
 * scroll area with one row per tweak of the section. Engine changes go through scheduleSync() to
 * sync(), which compares the ordered keys with the last ones and leaves the layout alone when they
 * match. The constructor and setSection() call sync() directly, so the rows are there at once.
 * m_holders and m_keys describe the same rows and have to be cleared together.
 */
#include "panels/tweaks/TweakListView.h"

#include "panels/tweaks/SymbolButton.h"
#include "panels/tweaks/TweakRow.h"
#include "tweaks/TweakEngine.h"
#include "ui/Boxes.h"
#include "ui/ClearScrollArea.h"
#include "ui/HeroHeader.h"
#include "ui/KeyboardFocus.h"
#include "ui/SymbolView.h"
#include "ui/SyncKeyed.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/ToggleSwitch.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

TweakListView::TweakListView(TweakEngine& engine, TweakSection section, QWidget* parent)
    : QWidget(parent), m_engine(engine), m_section(section) {
    auto* outer = Boxes::row(this, 0);
    auto* layout = new QVBoxLayout;
    auto* column = Boxes::holder(layout);
    // The 720 to 1 stretch gives the column nearly all of the width until it reaches this cap;
    // beyond it the two outer stretches share the rest, about 140 on each side in a view 1000
    // wide.
    column->setMaximumWidth(720);
    outer->addStretch(1);
    outer->addWidget(column, 720);
    outer->addStretch(1);

    layout->setSpacing(0);
    const TweakListLogic::Header head = TweakListLogic::header(section);
    m_header = new HeroHeader(head.icon, head.title, head.blurb);
    auto* headerHolder = new QWidget;
    auto* headerLayout = new QVBoxLayout(headerHolder);
    headerLayout->setContentsMargins(34, 34, 34, 21);
    headerLayout->addWidget(m_header);
    layout->addWidget(headerHolder);

    m_empty = new QWidget;
    auto* emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->setContentsMargins(0, 55, 0, 55);
    emptyLayout->setSpacing(8);
    const TweakListLogic::EmptyState empty = TweakListLogic::emptyState();
    emptyLayout->addWidget(new SymbolView(empty.icon, 30, Theme::secondary()), 0, Qt::AlignHCenter);
    emptyLayout->addWidget(new TextLabel(empty.title, 15, QFont::DemiBold, Theme::primary()), 0,
                           Qt::AlignHCenter);
    emptyLayout->addWidget(new TextLabel(empty.message, 13, QFont::Normal, Theme::secondary()), 0,
                           Qt::AlignHCenter);
    layout->addWidget(m_empty);

    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rowsLayout = new QVBoxLayout;
    auto* content = Boxes::holder(m_rowsLayout);
    m_rowsLayout->setSpacing(0);
    // This spacing and the stretch after it share the layout with the rows, so rows() has to skip
    // items that have no widget.
    m_rowsLayout->addSpacing(21);
    m_rowsLayout->addStretch(1);
    setClearWidget(m_scroll, content);
    // Favourites starred meanwhile come in their place, not at the chain's end.
    KeyboardFocus::keepReadingOrder(m_scroll);
    layout->addWidget(m_scroll, 1);
    // Takes up the spare height while the scroll area is hidden, so the header and the empty block
    // stay at the top.
    layout->addStretch(0);

    connect(&m_engine, &TweakEngine::changed, this, &TweakListView::scheduleSync);
    sync();
}

void TweakListView::setSection(const TweakSection& section) {
    m_section = section;
    const TweakListLogic::Header head = TweakListLogic::header(section);
    m_header->setIcon(head.icon);
    m_header->setTitle(head.title);
    m_header->setBlurb(head.blurb);
    // Nothing of the previous section is kept.
    for (QWidget* holder : std::as_const(m_holders))
        delete holder;
    // The holders are deleted by now and these pointers dangle, so they must go before sync()
    // looks at the hash.
    m_holders.clear();
    // With the old keys kept, a section with the same keys in the same order, such as favourites
    // that match a whole category, would make sync() return early and leave no rows.
    m_keys.reset();
    sync();
    m_scroll->verticalScrollBar()->setValue(0);
}

void TweakListView::reveal(const QString& key) {
    // A list just made is shown, and laid out, on the turns to come.
    QTimer::singleShot(0, this, [this, key] {
        // Looked up when the timer fires, not when reveal() is called, so a key whose row has gone
        // by then gives null and nothing happens.
        QWidget* holder = m_holders.value(key);
        auto* row = holder ? holder->findChild<TweakRow*>() : nullptr;
        if (!row || !row->isVisible()) return;
        // Rows that wrap at their new width move the ones below them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        KeyboardFocus::scrollIntoView(row, row->rect());
        QWidget* control = row->trailingControl() == row->toggle() ? static_cast<QWidget*>(row->toggle())
                                                                   : static_cast<QWidget*>(row->star());
        control->setFocus(Qt::ShortcutFocusReason);
    });
}

QList<TweakRow*> TweakListView::rows() const {
    QList<TweakRow*> list;
    for (int i = 0; i < m_rowsLayout->count(); ++i) {
        if (QWidget* holder = m_rowsLayout->itemAt(i)->widget()) list << holder->findChild<TweakRow*>();
    }
    return list;
}

void TweakListView::scheduleSync() {
    m_syncTurn.request();
}

void TweakListView::sync() {
    const QList<Tweak> tweaks = m_section.kind == TweakSection::Kind::favorites
                                    ? m_engine.favoriteTweaks()
                                    : m_engine.tweaks(m_section.category);
    // Order counts: going from [a, b] to [b, a] is a change. An unset m_keys differs from an empty
    // list too, so the first sync of an empty section still gets as far as choosing what is
    // visible.
    QStringList keys;
    keys.reserve(tweaks.size());
    for (const Tweak& t : tweaks)
        keys << t.key;
    // Most engine changes are about states, not about which rows there are.
    if (m_keys == keys) return;
    m_keys = keys;
    // A row follows the engine on its own, so a kept one needs nothing more.
    syncKeyed(
        m_rowsLayout, m_holders, tweaks, [](const Tweak& t) { return t.key; },
        [this](const Tweak& t) {
            // The holder carries the margins, as the layout's own spacing is 0: 5 below one row
            // and 5 above the next leave 10 between cards.
            auto* holder = new QWidget;
            auto* inset = new QVBoxLayout(holder);
            inset->setContentsMargins(34, 5, 34, 5);
            inset->addWidget(new TweakRow(m_engine, t));
            return holder;
        },
        [](const Tweak&, QWidget*) {});
    const bool empty = tweaks.isEmpty();
    m_empty->setVisible(empty);
    m_scroll->setVisible(!empty);
}
