/*
 * Builds the sidebar as a header with the search field, a scrolling list of rows and a footer with
 * two buttons, and keeps it in step with the model. Clicks and arrow keys only change the model;
 * refresh reads the model back and sets badges, selection and the re-scan button. The rows are
 * created once and later matched by index with a newly computed list, so the order of that list
 * must not vary. An event filter on the row list and its scroll bar handles keys, focus and the
 * space the bar takes.
 */
#include "app/sidebar/SidebarView.h"

#include "app/AppModel.h"
#include "app/search/SearchField.h"
#include "app/sidebar/SidebarLogic.h"
#include "app/sidebar/SidebarRow.h"
#include "platform/AccessibilityPrefs.h"
#include "ui/Boxes.h"
#include "ui/Buttons.h"
#include "ui/ClearScrollArea.h"
#include "ui/ControlSize.h"
#include "ui/FocusRing.h"
#include "ui/KeyboardFocus.h"
#include "ui/Labels.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/UiAccessibility.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {

// The application's tile: the accent gradient with the white slider symbol.
class AppTile : public QWidget {
public:
    AppTile() {
        setFixedSize(28, 28);
        UiAccessibility::hide(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(shape, Theme::accentGradient(QRectF(rect())));
        Theme::drawSymbol(painter, QRectF(rect()), QStringLiteral("slider.horizontal.3"), 13, Qt::white);
    }
};

// The pinned header: the window's canvas under Reduce Transparency, else a translucent surface
// standing for the bar material.
class Header : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (AccessibilityPrefs::reduceTransparency()) {
            painter.fillRect(rect(), Theme::canvas().resolved());
            return;
        }
        QColor bar = Theme::surface().resolved();
        bar.setAlphaF(0.6f);
        painter.fillRect(rect(), bar);
    }
};

// The list's scroll bar, as thin as the rows' trailing inset it stands in.
class InsetScrollBarStyle : public QProxyStyle {
public:
    explicit InsetScrollBarStyle(int extent) : m_extent(extent) {}
    // Only the extent is replaced; all other metrics come from the base style.
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_ScrollBarExtent) return m_extent;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    int m_extent;
};

// The rows' scroll area. The row list taking the focus scrolls it to the selected row, not
// as far as it can show of the whole list.
class RowScroll : public QScrollArea {
protected:
    bool focusNextPrevChild(bool next) override {
        // QScrollArea's own version would also scroll the newly focused widget into view. Skipping
        // it leaves the scrolling to showSelected, which runs when the list gets the focus.
        return QWidget::focusNextPrevChild(next); // NOLINT(bugprone-parent-virtual-call): on purpose
    }
};

// Takes a fresh snapshot of the numbers behind the badges, with an entry for every category,
// including those at 0.
SidebarLogic::Counts counts(AppModel& model) {
    SidebarLogic::Counts c;
    TweakEngine& engine = model.engine();
    c.favorites = engine.favorites().size();
    c.managedPriorities = model.priority().managedCount();
    c.runningServices = model.services().runningCount();
    for (TweakCategory category : allTweakCategories())
        c.applied.insert(category, engine.appliedCount(category));
    return c;
}

} // namespace

SidebarView::SidebarView(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("sidebar"));
    setMinimumWidth(minimumColumnWidth);
    setMaximumWidth(maximumColumnWidth);
    KeyboardFocus::setPage(this);
    auto* layout = Boxes::column(this, 0);
    addHeader(layout);
    addRows(layout);
    addFooter(layout);

    // This needs the rows and the re-scan button, so it comes after the three builders. It fills
    // in the badges, which the rows are created without.
    refresh();
    connect(&m_model, &AppModel::changed, this, &SidebarView::refresh);
}

void SidebarView::addHeader(QVBoxLayout* layout) {
    m_header = new Header;
    auto* header = new QVBoxLayout(m_header);
    header->setContentsMargins(13, 13, 13, 8);
    header->setSpacing(13);
    auto* brand = new QHBoxLayout;
    brand->setSpacing(13);
    brand->addWidget(new AppTile, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    auto* name = Labels::selectable(QStringLiteral("Zenlar"), 14, QFont::DemiBold, Theme::primary());
    auto* version =
        Labels::selectable(QStringLiteral("v") + appVersion(), 10, QFont::Normal, Theme::secondary());
    names->addWidget(name);
    names->addWidget(version);
    brand->addLayout(names);
    brand->addStretch(1);
    header->addLayout(brand);
    m_field = new SearchField(m_model);
    header->addWidget(m_field);
    layout->addWidget(m_header);
}

void SidebarView::addRows(QVBoxLayout* layout) {
    auto* scroll = new RowScroll;
    m_scroll = scroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    m_list = list;
    list->setObjectName(QStringLiteral("sidebarRows"));
    // The rows are one control: it takes the focus (a click on a row gives it too), the arrows
    // move its selection and its focus ring is around the selected row.
    list->setFocusPolicy(Qt::StrongFocus);
    // The keys arrive at the list, a plain widget, so its events are watched from here.
    list->installEventFilter(this);
    // The shape is in the list's coordinates, as the row geometries are. It is empty when no row
    // is selected, which is the case during a search.
    FocusRing::setShape(list, [this](const QWidget&) {
        for (const SidebarRow* row : std::as_const(m_rows))
            if (row->selected()) {
                QPainterPath shape;
                shape.addRoundedRect(QRectF(row->geometry()), SidebarRow::radius, SidebarRow::radius);
                return shape;
            }
        return QPainterPath();
    });
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(8, 1, 8, 1);
    rows->setSpacing(2);
    // Empty counts are enough here, since they affect only the badges and not the number or order
    // of rows.
    const QList<SidebarLogic::Row> specs = SidebarLogic::rows({}, m_model.panel(), m_model.isSearching());
    for (qsizetype i = 0; i < specs.size(); ++i) {
        // The heading goes in before the row with index 7, the first category. It is not added to
        // m_rows, so the indexes there still match the specs.
        if (i == SidebarLogic::fixedRowCount) {
            auto* section = new TextLabel(QStringLiteral("Tweaks"), 11, QFont::DemiBold, Theme::secondary());
            section->setContentsMargins(8, 13, 8, 3);
            rows->addWidget(section);
        }
        auto* row = new SidebarRow(specs[i].title, specs[i].icon);
        const Panel panel = specs[i].panel;
        // The row does not select itself. The click changes the panel and ends the search, and the
        // selection is then set in refresh from the model.
        connect(row, &QAbstractButton::clicked, this, [this, panel] {
            m_model.setPanel(panel);
            m_model.setSearchActive(false);
        });
        m_rows << row;
        rows->addWidget(row);
    }
    // Takes up the spare height, so that a short list stays at the top.
    rows->addStretch(1);
    setClearWidget(scroll, list);
    layout->addWidget(scroll, 1);
    // The scroll bar stands in the rows' trailing inset, so the rows keep their width.
    auto* barStyle = new InsetScrollBarStyle(rows->contentsMargins().right());
    barStyle->setParent(scroll);
    scroll->verticalScrollBar()->setStyle(barStyle);
    // Showing, hiding or resizing the bar has to reach fitScrollBar.
    scroll->verticalScrollBar()->installEventFilter(this);
}

void SidebarView::addFooter(QVBoxLayout* layout) {
    auto* footer = new QWidget;
    auto* buttons = new QVBoxLayout(footer);
    buttons->setContentsMargins(13, 13, 13, 13);
    buttons->setSpacing(8);
    setControlSize(footer, ControlSize::large);
    m_guidedSetup = Buttons::gradient(QStringLiteral("Guided Setup"), true, std::nullopt,
                                      QStringLiteral("wand.and.stars"));
    m_rescan = Buttons::gradient(SidebarLogic::rescanTitle(false), false, std::nullopt,
                                 QStringLiteral("arrow.clockwise"));
    for (QPushButton* button : {m_guidedSetup, m_rescan}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(button);
    }
    connect(m_guidedSetup, &QPushButton::clicked, this, [this] {
        // Fresh answers are put in before the onboarding is shown, so it does not open with those
        // of an earlier run.
        m_model.setWizard(WizardAnswers());
        m_model.setShowOnboarding(true);
    });
    connect(m_rescan, &QPushButton::clicked, this, [this] { m_model.engine().refreshAll(true); });
    layout->addWidget(footer);
}

QString SidebarView::appVersion() {
    return SidebarLogic::appVersion(QCoreApplication::applicationVersion());
}

// Index i means the same row in specs and in m_rows, because both come from SidebarLogic::rows.
void SidebarView::refresh() {
    const QList<SidebarLogic::Row> specs =
        SidebarLogic::rows(counts(m_model), m_model.panel(), m_model.isSearching());
    bool moved = false;
    for (qsizetype i = 0; i < specs.size(); ++i) {
        m_rows[i]->setBadge(specs[i].badge);
        // Compared before setSelected, which overwrites the old state. The focus ring follows the
        // selected row, so it needs a new shape only if a selection changed.
        moved |= m_rows[i]->selected() != specs[i].selected;
        m_rows[i]->setSelected(specs[i].selected);
    }
    if (moved) FocusRing::reshape(m_list);
    // A boot scan that is still pending counts as refreshing too, and the button stays disabled
    // until both are over.
    const bool refreshing = m_model.engine().isRefreshing() || m_model.bootScanPending();
    const QString title = SidebarLogic::rescanTitle(refreshing);
    if (m_rescan->text() != title) m_rescan->setText(title);
    m_rescan->setEnabled(!refreshing);
}

// Finds a width at which titles fit beside a three-digit badge, so that badges appearing later do
// not cut them. Each row is measured with one, even those that have no badge. The result is kept
// between the ideal and the maximum column width, so a very long title can still be elided.
int SidebarView::openingWidth() const {
    // Badge digits are of equal width.
    const std::optional<QString> threeDigits = QStringLiteral("888");
    int widest = 0;
    for (const SidebarRow* row : m_rows)
        widest = std::max(widest, row->widthFor(threeDigits));
    const QMargins margins = m_scroll->widget()->layout()->contentsMargins();
    return std::clamp(widest + margins.left() + margins.right(), idealColumnWidth, maximumColumnWidth);
}

// Trades the right margin for the scroll bar. With a left margin of 8 and a bar 8 wide, the right
// margin goes to 0 while the bar shows and back to 8 when it hides, so the rows keep their width.
// The left margin serves as the reference because it never changes.
void SidebarView::fitScrollBar() {
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    QLayout* rows = m_scroll->widget()->layout();
    QMargins margins = rows->contentsMargins();
    margins.setRight(bar->isVisible() ? std::max(0, margins.left() - bar->width()) : margins.left());
    // Setting margins triggers a new layout, so equal ones are left alone.
    if (margins != rows->contentsMargins()) rows->setContentsMargins(margins);
}

void SidebarView::step(int by) {
    // While search results show no row is selected: the arrows go on from the panel's row.
    const Panel panel = m_model.panel();
    // The search flag is passed as false to find the panel's row even while the widgets show no
    // selection.
    const QList<SidebarLogic::Row> specs = SidebarLogic::rows({}, panel, false);
    qsizetype at = 0;
    while (at < specs.size() && !specs[at].selected)
        ++at;
    // A panel without a row of its own gives the arrows nowhere to start from.
    if (at == specs.size()) return;
    // The ends do not wrap: going up from row 0 stays at 0. Outside a search that is no move at
    // all, but during one the click still goes through, since it ends the search and returns to
    // the panel's row.
    const qsizetype to = std::clamp<qsizetype>(at + by, 0, m_rows.size() - 1);
    if (to == at && !m_model.isSearching()) return;
    // Going through click() gives the arrow keys the same effect as the mouse.
    m_rows[to]->click();
    showSelected();
}

// With margins of 0 the list scrolls just far enough to show the row, and not at all if it is
// already in view. Without a selected row nothing happens.
void SidebarView::showSelected() {
    for (SidebarRow* row : std::as_const(m_rows))
        if (row->selected()) m_scroll->ensureWidgetVisible(row, 0, 0);
}

// m_scroll is set before either filter is installed, which the scroll bar comparison relies on.
bool SidebarView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::FocusIn) showSelected();
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Arrows on the numeric keypad carry a modifier of their own, so that one is ignored. With
        // Shift, Control or the like held, the key passes on unhandled.
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
            (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            step(key->key() == Qt::Key_Up ? -1 : 1);
            // The arrow is used up here, even at the end of the list, so the scroll area does not
            // scroll with it as well.
            return true;
        }
    }
    if (watched == m_scroll->verticalScrollBar() &&
        (event->type() == QEvent::Show || event->type() == QEvent::Hide || event->type() == QEvent::Resize))
        fitScrollBar();
    return QWidget::eventFilter(watched, event);
}

void SidebarView::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Theme::canvas().resolved());
}
