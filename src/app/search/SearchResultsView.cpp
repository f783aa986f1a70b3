/*
 * Shows the model's search results as sections of rows and keeps the selected row marked and
 * scrolled into view. Each change of the model runs refresh(), which rebuilds the rows only when
 * the query differs from the one they were built for, then moves the selection mark and scrolls if
 * the selection changed. The entries stand in result order, so the model's selection is directly
 * an index into them. Clicks that end the search are passed to the model through a zero timer,
 * because the view goes away with search mode.
 */
#include "app/search/SearchResultsView.h"

#include "app/AppModel.h"
#include "app/search/SearchLogic.h"
#include "app/search/SelectionRing.h"
#include "panels/tweaks/TweakRow.h"
#include "ui/Boxes.h"
#include "ui/Buttons.h"
#include "ui/ClickCursor.h"
#include "ui/ControlSize.h"
#include "ui/GlyphTile.h"
#include "ui/GradientButtonStyle.h"
#include "ui/Labels.h"
#include "ui/LayoutSpace.h"
#include "ui/PanelPage.h"
#include "ui/SymbolView.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/UiAccessibility.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

namespace {

// The title over its line below, spacing 1.
QWidget* textPair(TextLabel* title, TextLabel* detail) {
    auto* texts = new QWidget;
    auto* layout = Boxes::column(texts, 1);
    layout->addWidget(title);
    layout->addWidget(detail);
    return texts;
}

QWidget* makeEmptyState() {
    auto* empty = new QWidget;
    auto* layout = Boxes::column(empty, 8);
    layout->setContentsMargins(0, 55, 0, 55);
    layout->addWidget(new SymbolView(QStringLiteral("magnifyingglass"), 30, Theme::secondary()), 0,
                      Qt::AlignHCenter);
    layout->addWidget(new TextLabel(QStringLiteral("Nothing matches"), 15, QFont::DemiBold, Theme::primary()),
                      0, Qt::AlignHCenter);
    auto* hint = new TextLabel(
        QStringLiteral("Try a feature name, a benefit like “battery”, or a keyword from its description."),
        13, QFont::Normal, Theme::secondary());
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(hint);
    return empty;
}

} // namespace

SearchPageRow::SearchPageRow(const SearchPage& page, QWidget* parent) : Card(13, parent), m_page(page) {
    auto* row = Boxes::row(this, 13);
    row->addWidget(new GlyphTile(page.icon, 32, false, false), 0, Qt::AlignVCenter);
    row->addWidget(textPair(new TextLabel(page.title, 14, QFont::DemiBold, Theme::primary()),
                            new TextLabel(page.subtitle, 12, QFont::Normal, Theme::secondary())),
                   1, Qt::AlignVCenter);
    row->addWidget(new SymbolView(QStringLiteral("arrow.right"), 12, Theme::secondary()), 0,
                   Qt::AlignVCenter);
    clickCursor(this);
    // The row takes no keyboard focus itself, so clicking it does not move the focus onto it.
    setFocusPolicy(Qt::NoFocus);
    UiAccessibility::describe(this, QAccessible::Button, SearchLogic::pageLabel(page));
    setAccessibleDescription(SearchLogic::pageHint());
}

void SearchPageRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return Card::mousePressEvent(event);
    m_pressed = true;
    // Accepting the press makes this row receive the release too, even when the pointer has left
    // it by then.
    event->accept();
}

void SearchPageRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return Card::mouseReleaseEvent(event);
    const bool inside = rect().contains(event->position().toPoint());
    // A click needs both ends: a left press that began on this row and a release within it.
    // Dragging off before letting go cancels it.
    const bool click = m_pressed && inside;
    m_pressed = false;
    event->accept();
    // Emitted last, with the pressed state already reset, so nothing of the row is used after the
    // listeners have run.
    if (click) emit clicked();
}

SearchActionRow::SearchActionRow(TweakEngine& engine, const SystemAction& action, QWidget* parent)
    : Card(13, parent) {
    auto* row = Boxes::row(this, 13);
    row->addWidget(new GlyphTile(action.icon, 32, false, false), 0, Qt::AlignVCenter);
    auto* title = Labels::selectable(action.title, 14, QFont::DemiBold, Theme::primary());
    m_summary = Labels::selectable(action.summary, 12, QFont::Normal, Theme::secondary(), true);
    QWidget* texts = textPair(title, m_summary);
    // Title and summary are described together as one text, “title, summary”, on the widget that
    // holds both.
    UiAccessibility::describe(texts, QAccessible::StaticText,
                              action.title + QStringLiteral(", ") + action.summary);
    row->addWidget(texts, 1, Qt::AlignVCenter);
    addSpaceOfAtLeast(row, 8);
    m_run = Buttons::gradient(SearchLogic::runTitle(action), true, ControlSize::small);
    m_run->setAccessibleName(SearchLogic::runLabel(action));
    // Every press starts another run, also while one is in flight.
    connect(m_run, &QPushButton::clicked, this, [&engine, action] { engine.run(action); });
    row->addWidget(m_run, 0, Qt::AlignVCenter);
}

SearchResultsView::SearchResultsView(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("searchResults"));
    m_page = installPanelPage(this, PanelPage::wideWidth);

    auto* header = new QWidget;
    auto* headerLayout = Boxes::column(header, 5);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    auto* title = Labels::selectable(QStringLiteral("Search"), 34, QFont::Bold, Theme::primary());
    titleLine->addWidget(title, 0, Qt::AlignVCenter);
    titleLine->addStretch(1);
    m_clear = Buttons::gradient(QStringLiteral("Clear"), false, ControlSize::small, QStringLiteral("xmark"));
    GradientButtonStyle::setLabelFont(m_clear, 12, QFont::Medium);
    // Queued: ending search mode drops this view, which must not happen inside its own click.
    connect(m_clear, &QPushButton::clicked, &m_model, [this] {
        // The timer's function holds the model and not the view, and the model is also its
        // context, so the call still arrives when the view is gone by then.
        AppModel* app = &m_model;
        QTimer::singleShot(0, app, [app] { app->clearSearch(); });
    });
    titleLine->addWidget(m_clear, 0, Qt::AlignVCenter);
    headerLayout->addLayout(titleLine);
    m_count = Labels::selectable(QString(), 15, QFont::Normal, Theme::secondary(), true);
    headerLayout->addWidget(m_count);
    m_page->addWidget(header);

    // One animation serves every scroll: scrollToRow() sets its two ends and each step writes the
    // scroll bar.
    m_scroll = new QVariantAnimation(this);
    m_scroll->setDuration(140);
    m_scroll->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_scroll, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_page->verticalScrollBar()->setValue(value.toInt()); });

    // Recorded before the first refresh, so the selection found at the start does not count as a
    // move and the view opens without scrolling.
    m_selection = m_model.searchSelection();
    refresh();
    connect(&m_model, &AppModel::changed, this, &SearchResultsView::refresh);
}

QWidget* SearchResultsView::selectedRow() const {
    for (const Entry& entry : m_entries)
        if (entry.ring->selected()) return entry.row;
    return nullptr;
}

bool SearchResultsView::scrolling() const {
    return m_scroll->state() == QAbstractAnimation::Running;
}

void SearchResultsView::refresh() {
    // On its way out: the detail drops this view as soon as the model stops searching.
    if (!m_model.isSearching()) return;
    const QList<SearchResultRow> rows = m_model.searchResults();
    // Only a different query replaces the row widgets. Other model changes, such as a step of the
    // selection, keep them and with them the scroll position.
    const bool rebuilt = m_builtQuery != m_model.searchQuery();
    if (rebuilt) rebuild(rows);

    const qint64 selection = m_model.searchSelection();
    const bool moved = selection != m_selection;
    m_selection = selection;
    // The selection can lie outside the rows, and does so for 0 when there are none. Then no ring
    // is set and nothing scrolls.
    const bool inside = selection >= 0 && selection < m_entries.size();
    // Visits every entry, not just the new one, so the mark on the previously selected row is
    // cleared as well.
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const bool selected = inside && i == selection;
        m_entries[i].ring->setSelected(selected);
        // The tweak row keeps the accessibility of the tweak list.
        QWidget* row = m_entries[i].row;
        if (row && !qobject_cast<TweakRow*>(row)) UiAccessibility::setSelected(row, selected);
    }
    if (!moved || !inside) return;
    // The pointer turns null when its row is deleted. Another query may rebuild the rows before
    // the timer below fires, and the scroll is then skipped; with the view as context, the timer's
    // call is dropped if the view itself goes first.
    QPointer<QWidget> target = m_entries[selection].row;
    if (!rebuilt) {
        scrollToRow(target);
        return;
    }
    // Fresh rows have no place yet; they get one once the layout has run.
    QTimer::singleShot(0, this, [this, target] {
        if (target) scrollToRow(target);
    });
}

void SearchResultsView::rebuild(const QList<SearchResultRow>& rows) {
    ++m_builds;
    m_builtQuery = m_model.searchQuery();
    // A running scroll aims at a position worked out for the old rows, and would go on moving the
    // bar over the new ones.
    m_scroll->stop();
    // Deleting the body deletes the row widgets and the empty state inside it, so the entries and
    // `m_empty` are reset right after, before anything reads them.
    delete m_body;
    m_entries.clear();
    m_empty = nullptr;
    m_count->setText(SearchLogic::countLine(rows.size(), m_model.searchQuery()));

    m_body = new QWidget;
    auto* body = Boxes::column(m_body, 21);
    if (rows.isEmpty()) {
        m_empty = makeEmptyState();
        body->addWidget(m_empty);
    }
    // Indexed by the kind's number, which is in turn the index in the row's variant. The order
    // here, in Kind and in the variant must change together.
    static const char* const titles[] = {"Pages", "Tweaks", "Quick Actions"};
    QVBoxLayout* section = nullptr;
    std::optional<SearchResultRow::Kind> kind;
    for (const SearchResultRow& result : rows) {
        // `kind` starts empty, so the first row always opens a section, and later ones do so when
        // the kind changes. A page followed by two tweaks gives two sections. This relies on the
        // results coming grouped by kind; a mixed list would repeat headings.
        if (result.kind() != kind) {
            kind = result.kind();
            auto* holder = new QWidget;
            section = Boxes::column(holder, 8);
            auto* heading = new TextLabel(QString::fromUtf8(titles[int(*kind)]));
            sectionTitle(heading);
            section->addWidget(heading);
            body->addWidget(holder);
        }
        QWidget* row = nullptr;
        switch (result.kind()) {
        case SearchResultRow::Kind::page: {
            auto* pageRow = new SearchPageRow(*result.page());
            // Panel and model are copied into locals so that the delayed call needs neither the
            // row nor the view.
            const Panel panel = result.page()->panel;
            AppModel* model = &m_model;
            // Queued like Clear: opening the page drops this view.
            connect(pageRow, &SearchPageRow::clicked, model, [model, panel] {
                QTimer::singleShot(0, model, [model, panel] {
                    // The panel is set before search mode ends, so the chosen page is already
                    // current when the results give way to it.
                    model->setPanel(panel);
                    model->setSearchActive(false);
                });
            });
            row = pageRow;
            break;
        }
        case SearchResultRow::Kind::tweak:
            row = new TweakRow(m_model.engine(), *result.tweak());
            break;
        case SearchResultRow::Kind::action:
            row = new SearchActionRow(m_model.engine(), *result.action());
            break;
        }
        section->addWidget(row);
        // Headings get no entry: with one page and one tweak, index 1 is the tweak, although a
        // heading stands between them.
        m_entries << Entry{result.id(), row, new SelectionRing(row)};
    }
    // Any height the column has over its rows' own stays below them: the cards keep their size.
    body->addStretch(1);
    m_page->addWidget(m_body);
}

void SearchResultsView::scrollToRow(QWidget* row) {
    QScrollBar* bar = m_page->verticalScrollBar();
    QWidget* content = m_page->widget();
    const int centre = row->mapTo(content, QPoint(0, row->height() / 2)).y();
    // Puts the row's centre in the middle of the viewport as far as the bar's range allows. With a
    // viewport 600 high and a range of 0 to 450, a centre at 700 gives 400, one at 900 gives 600
    // and is cut to 450, and one at 100 gives -200 and stays at 0.
    const int goal = qBound(bar->minimum(), centre - m_page->viewport()->height() / 2, bar->maximum());
    m_scroll->stop();
    // Starting from the bar's present value lets a new step taken during a scroll carry on from
    // where the bar stands, without a jump.
    m_scroll->setStartValue(bar->value());
    m_scroll->setEndValue(goal);
    m_scroll->start();
}
