/*
 * Builds the scan sheet's two views, scanning and done, and shows one of them at a time. The
 * engine's changed signal leads through scheduleRefresh() to refresh(), which picks the view by
 * ScanSheetLogic::mode() and either moves the bar and its two lines or hands a new summary to
 * showSummary(). m_shown remembers the summary last drawn, so an equal one isn't rebuilt. The
 * turning glyph runs apart from this: its animation only asks for repaints, and paintEvent draws
 * it at the current angle. The constructor must build both views before its first refresh(), which
 * touches the parts of both.
 */
#include "panels/tweaks/ScanSheet.h"

#include "tweaks/TweakEngine.h"
#include "ui/Boxes.h"
#include "ui/Buttons.h"
#include "ui/Card.h"
#include "ui/ClearScrollArea.h"
#include "ui/ControlSize.h"
#include "ui/GlyphTile.h"
#include "ui/Labels.h"
#include "ui/LayoutSpace.h"
#include "ui/ProgressLine.h"
#include "ui/SymbolView.h"
#include "ui/SyncKeyed.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVariantAnimation>
#include <cmath>

using namespace ScanSheetLogic;

namespace {

constexpr qreal kTileSize = 52;

// A centre-aligned title over a secondary line, spacing 4.
QWidget* titleBlock(const QString& title, TextLabel* line) {
    // The line's label goes into the block's layout, but a caller may keep its pointer:
    // addDoneView passes m_summary here and showSummary() later sets its text.
    auto* layout = new QVBoxLayout;
    auto* block = Boxes::holder(layout);
    layout->setSpacing(4);
    layout->addWidget(Labels::selectable(title, 18, QFont::DemiBold, Theme::primary()), 0, Qt::AlignHCenter);
    line->setAlignment(Qt::AlignHCenter);
    layout->addWidget(line, 0, Qt::AlignHCenter);
    return block;
}

// The rounded backdrop of a change row.
class ChangeRowView : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(Theme::opacity(this));
        QColor fill = Theme::secondary().resolved();
        // Scales the colour's own alpha instead of replacing it, so a translucent secondary colour
        // stays in proportion: an alpha of 0.5 becomes 0.03.
        fill.setAlphaF(fill.alphaF() * 0.06f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

} // namespace

// The scanning view: its glyph's slot and the animation that turns it.
class ScanSheet::Scanning : public QWidget {
public:
    Scanning() {
        // An empty widget that only holds the glyph's place in the layout; spinningTileRect()
        // reads its position to know where to draw.
        m_slot = new QWidget(this);
        m_slot->setFixedSize(int(kTileSize), int(kTileSize));
        spin = new QVariantAnimation(this);
        spin->setStartValue(0.0);
        spin->setEndValue(360.0);
        spin->setDuration(1000);
        spin->setEasingCurve(QEasingCurve::Linear);
        // Loops without end. Linear easing and an end at 360, the same angle as 0, make the step
        // from one loop to the next invisible.
        spin->setLoopCount(-1);
    }
    QWidget* slot() const { return m_slot; }
    // Before the first showing the animation is stopped and the glyph stands upright at 0; a
    // paused one keeps the angle it had.
    qreal angle() const {
        return spin->state() == QAbstractAnimation::Stopped ? 0 : spin->currentValue().toReal();
    }
    QVariantAnimation* spin;

protected:
    // Turns only while shown.
    void showEvent(QShowEvent*) override {
        // A view that was hidden goes on from the angle it paused at; start() serves the first
        // showing, when the animation is still stopped.
        if (spin->state() == QAbstractAnimation::Paused)
            spin->resume();
        else
            spin->start();
    }
    void hideEvent(QHideEvent*) override {
        // While paused the animation sends no new values, so the sheet isn't asked to repaint a
        // glyph nobody sees.
        if (spin->state() == QAbstractAnimation::Running) spin->pause();
    }

private:
    QWidget* m_slot;
};

ScanSheet::ScanSheet(TweakEngine& engine, QWidget* parent) : QWidget(parent), m_engine(engine) {
    setObjectName(QStringLiteral("scanSheetContent"));
    setFixedWidth(width);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(34, 34, 34, 34);
    layout->setSpacing(0);
    addScanningView(layout);
    addDoneView(layout);

    connect(&m_engine, &TweakEngine::changed, this, &ScanSheet::scheduleRefresh);
    // Called directly and not through scheduleRefresh(), so the sheet already shows the right view
    // and has its texts when the constructor returns.
    refresh();
}

void ScanSheet::addScanningView(QVBoxLayout* layout) {
    m_scanning = new Scanning;
    m_spin = m_scanning->spin;
    // The turning glyph's corners reach past its slot, so the sheet, not the slot, paints it.
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this] { update(spinningTileRect()); });
    auto* scanning = Boxes::column(m_scanning, 21);
    scanning->addWidget(m_scanning->slot(), 0, Qt::AlignHCenter);
    scanning->addWidget(titleBlock(QStringLiteral("Scanning system…"),
                                   Labels::selectable(QStringLiteral("Reading the live state of every tweak"),
                                                      13, QFont::Normal, Theme::secondary())));
    m_bar = new ProgressLine;
    // Fine steps let the bar move smoothly even in a long scan, as refresh() scales the fraction
    // of the work done to this maximum.
    m_bar->setRange(0, 10000);
    scanning->addWidget(m_bar);
    auto* lines = new QHBoxLayout;
    lines->setSpacing(8);
    m_current = Labels::selectable(QString(), 12, QFont::Normal, Theme::secondary());
    // Ignoring its own width hint keeps a long tweak title from widening the line; the label gets
    // what the count beside it leaves over.
    m_current->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lines->addWidget(m_current, 1);
    m_count = Labels::selectable(QString(), 12, QFont::Medium, Theme::secondary());
    lines->addWidget(m_count, 0);
    scanning->addLayout(lines);
    layout->addWidget(m_scanning);
}

void ScanSheet::addDoneView(QVBoxLayout* layout) {
    auto* done = new QVBoxLayout;
    m_done = Boxes::holder(done);
    done->setSpacing(21);
    done->addWidget(new GlyphTile(QStringLiteral("checkmark"), kTileSize, false, true), 0, Qt::AlignHCenter);
    m_summary = Labels::selectable(QString(), 13, QFont::Normal, Theme::secondary());
    done->addWidget(titleBlock(QStringLiteral("Scan complete"), m_summary));
    m_chipRow = new QHBoxLayout;
    m_chipRow->setSpacing(8);
    // An empty summary yields the same chips in the same order as a real one, only with zeros.
    // This fills m_chips and the row, so showSummary() can swap each chip by its index; it relies
    // on the number of chips staying the same.
    for (const StatChip& chip : ScanSheetLogic::statChips(ScanSummary{})) {
        QWidget* card = statChip(chip);
        m_chips << card;
        m_chipRow->addWidget(card, 1);
    }
    done->addLayout(m_chipRow);
    addChanges(done);
    addNoChanges(done);
    addDoneButton(done);
    layout->addWidget(m_done);
}

void ScanSheet::addChanges(QVBoxLayout* done) {
    auto* changes = new QVBoxLayout;
    m_changes = Boxes::holder(changes);
    changes->setSpacing(8);
    m_heading = Labels::selectable(QString(), 13);
    sectionTitle(m_heading);
    changes->addWidget(m_heading);
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The rows follow the viewport's width, so with the horizontal bar off a long title gives way
    // inside its row instead of running out sideways.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rowsLayout = new QVBoxLayout;
    auto* rows = Boxes::holder(m_rowsLayout);
    m_rowsLayout->setSpacing(5);
    // The stretch takes up spare height below the rows. It is a layout item without a widget,
    // which is why changeRows() tests each item.
    m_rowsLayout->addStretch(1);
    setClearWidget(m_scroll, rows);
    changes->addWidget(m_scroll);
    done->addWidget(m_changes);
}

void ScanSheet::addNoChanges(QVBoxLayout* done) {
    m_noChanges = new QWidget;
    auto* noChanges = new QHBoxLayout(m_noChanges);
    noChanges->setContentsMargins(0, 8, 0, 8);
    noChanges->setSpacing(6);
    noChanges->addStretch(1);
    noChanges->addWidget(new SymbolView(QStringLiteral("equal.circle"), 13, Theme::secondary()), 0,
                         Qt::AlignVCenter);
    noChanges->addWidget(Labels::selectable(noChangesText(), 13, QFont::Normal, Theme::secondary()), 0,
                         Qt::AlignVCenter);
    noChanges->addStretch(1);
    done->addWidget(m_noChanges);
}

void ScanSheet::addDoneButton(QVBoxLayout* done) {
    m_doneButton = Buttons::gradient(QStringLiteral("Done"), true, ControlSize::large);
    m_doneButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_doneButton->setDefault(true);
    // The button switches no view itself. With the summary cleared, mode() answers scanning at the
    // next refresh().
    connect(m_doneButton, &QPushButton::clicked, this, [this] { m_engine.setScanSummary(std::nullopt); });
    done->addWidget(m_doneButton);
}

QWidget* ScanSheet::statChip(const StatChip& chip) {
    auto* card = new Card(13);
    // With its width hint ignored and the same stretch for each chip in the row, the chips come
    // out equally wide whether they show 3 or 300.
    card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* layout = Boxes::column(card, 1);
    layout->addWidget(Labels::selectable(chip.value, 22, QFont::DemiBold,
                                         chip.prominent ? DynamicColor(Theme::accent()) : Theme::primary()),
                      0, Qt::AlignHCenter);
    layout->addWidget(Labels::selectable(chip.label, 11, QFont::Normal, Theme::secondary()), 0,
                      Qt::AlignHCenter);
    return card;
}

QWidget* ScanSheet::changeRow(const ChangeRow& row) {
    auto* view = new ChangeRowView;
    auto* layout = new QHBoxLayout(view);
    layout->setContentsMargins(13, 8, 13, 8);
    layout->setSpacing(8);
    auto* title = Labels::selectable(row.title, 13, QFont::Medium, Theme::primary());
    // The title takes the width left by the two states and the arrow, so a long title can't push
    // those out of the row.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(title, 1);
    addSpaceOfAtLeast(layout, 8);
    layout->addWidget(Labels::selectable(row.from, 12, QFont::Normal, Theme::secondary()));
    layout->addWidget(new SymbolView(QStringLiteral("arrow.right"), 9, Theme::secondary()), 0,
                      Qt::AlignVCenter);
    layout->addWidget(Labels::selectable(row.to, 12, QFont::DemiBold,
                                         row.toAccented ? DynamicColor(Theme::accent()) : Theme::primary()));
    return view;
}

QRect ScanSheet::spinningTileRect() const {
    QWidget* slot = m_scanning->slot();
    const QRect frame(slot->mapTo(this, QPoint(0, 0)), slot->size());
    // For an edge of 52, half the diagonal is about 36.8 and half the edge 26, so a corner sticks
    // out by about 10.8. 52 * 0.21 = 10.92 rounds up to 11, giving a 74 by 74 area that holds the
    // tile at every angle.
    const int reach = int(std::ceil(kTileSize * 0.21)); // half the diagonal beyond half the edge
    return frame.adjusted(-reach, -reach, reach, reach);
}

void ScanSheet::paintEvent(QPaintEvent*) {
    // The sheet paints the glyph itself, so hiding the scanning view wouldn't remove it without
    // this check.
    if (m_scanning->isHidden()) return;
    QPainter painter(this);
    painter.setOpacity(Theme::opacity(this));
    const QRectF frame = QRectF(spinningTileRect());
    // The origin moves to the middle of the tile before the rotation, and the tile is then drawn
    // from -26, -26, so it turns about its centre and not about a corner of the sheet.
    painter.translate(frame.center());
    painter.rotate(m_scanning->angle());
    GlyphTile::paint(painter, QPointF(-kTileSize / 2, -kTileSize / 2), kTileSize,
                     QStringLiteral("arrow.triangle.2.circlepath"));
}

QWidget* ScanSheet::scanningView() const {
    return m_scanning;
}

QScrollArea* ScanSheet::changesScroll() const {
    return m_changes->isHidden() ? nullptr : m_scroll;
}

QList<QWidget*> ScanSheet::changeRows() const {
    QList<QWidget*> list;
    for (int i = 0; i < m_rowsLayout->count(); ++i)
        if (QWidget* row = m_rowsLayout->itemAt(i)->widget()) list << row;
    return list;
}

void ScanSheet::scheduleRefresh() {
    m_refreshTurn.request();
}

void ScanSheet::refresh() {
    const Mode now = ScanSheetLogic::mode(m_engine.scanProgress(), m_engine.scanSummary());
    // The second test catches the first refresh: m_mode already starts as scanning, but both views
    // still have the same hidden state, so one of them has to be picked. Later exactly one is
    // hidden and the mode alone decides.
    const bool switched = now != m_mode || m_scanning->isHidden() == m_done->isHidden();
    bool refit = switched;
    m_mode = now;
    if (now == Mode::scanning) {
        // Before the scan's first report this is 0 of the catalog's size with no title, so the bar
        // stands at 0 and the line reads "Starting…".
        const ScanProgress progress = scanning(m_engine.scanProgress(), qint64(m_engine.tweaks().size()));
        // 30 of 120 tweaks give 0.25 and so a value of 2500 of 10000. The labels and the bar are
        // set only when their value differs, which spares needless layout and painting.
        const int value = int(fraction(progress) * m_bar->maximum());
        if (m_bar->value() != value) m_bar->setValue(value);
        const QString current = currentLine(progress.current);
        if (m_current->fullText() != current) m_current->setText(current);
        const QString count = countLine(progress);
        if (m_count->fullText() != count) {
            // As wide as the widest count of this total (digits share one advance), so the
            // line keeps its width as the count grows and is never cut.
            const QString widest = countLine({progress.total, progress.total, QString()});
            // With 120 tweaks, "7 / 120" already gets the room of "120 / 120". The width is
            // rounded up and given one more pixel so that fractions of a pixel don't cut the text.
            m_count->setMinimumWidth(qCeil(QFontMetricsF(m_count->baseFont()).horizontalAdvance(widest)) + 1);
            m_count->setText(count);
        }
    } else if (m_shown != m_engine.scanSummary()) {
        // Mode::done comes only from a summary that is set, so there is a value to dereference. A
        // new summary can change the height even when the view stays the same, hence the refit.
        showSummary(*m_engine.scanSummary());
        refit = true;
    }
    if (switched) {
        // Comes after the texts and rows are filled in, so the view that appears already has its
        // new content, and before the refit, which must measure the view now shown.
        m_done->setVisible(now == Mode::done);
        m_scanning->setVisible(now == Mode::scanning);
    }
    // The sheet takes the height of what it now shows, whatever it showed before: the scanning
    // view gone leaves no blank bands between the done view's parts, nor a summary without
    // changes after one with them around its line. The sheet's layout keeps the hints it took
    // while both views were shown until it is told they moved.
    if (refit && window() != this) {
        updateGeometry();
        window()->adjustSize();
    }
}

void ScanSheet::showSummary(const ScanSummary& summary) {
    m_shown = summary;
    m_summary->setText(summarySentence(summary.checked));

    const QList<StatChip> chips = ScanSheetLogic::statChips(summary);
    for (int i = 0; i < chips.size(); ++i) {
        QWidget* fresh = statChip(chips[i]);
        m_chipRow->replaceWidget(m_chips[i], fresh);
        delete m_chips[i];
        m_chips[i] = fresh;
    }

    const bool any = !summary.changes.isEmpty();
    // Exactly one of the change list and the "no changes" line is shown for any summary.
    m_changes->setVisible(any);
    m_noChanges->setVisible(!any);
    m_heading->setText(ScanSheetLogic::changesHeading(summary.changes.size()));

    // Rows kept by id: a change whose words are the same keeps its row, one whose words changed
    // is built anew.
    for (const ScanChange& change : summary.changes) {
        // Compares the words on screen, not the change record. If the same id now goes to another
        // state, its row is deleted, which also takes it out of the layout, and both hashes forget
        // the id so that the row is made again below.
        const auto shown = m_rowValues.constFind(change.id);
        if (shown != m_rowValues.constEnd() && *shown != ScanSheetLogic::changeRow(change)) {
            delete m_rows.take(change.id);
            m_rowValues.erase(shown);
        }
    }
    // The last callback does nothing because a row that is kept already shows the right words;
    // those with other words were dropped above. New rows record their words in m_rowValues for
    // the next comparison.
    syncKeyed(
        m_rowsLayout, m_rows, summary.changes, [](const ScanChange& c) { return c.id; },
        [this](const ScanChange& change) {
            const ChangeRow values = ScanSheetLogic::changeRow(change);
            m_rowValues.insert(change.id, values);
            return changeRow(values);
        },
        [](const ScanChange&, QWidget*) {});
    // Must follow syncKeyed, when m_rows matches this summary: words whose id no longer has a row
    // are forgotten, so the two hashes keep the same ids.
    m_rowValues.removeIf(
        [this](QHash<QString, ChangeRow>::iterator shown) { return !m_rows.contains(shown.key()); });

    // At most 168 high; fewer rows take only what they need.
    m_scroll->widget()->adjustSize();
    m_scroll->setFixedHeight(std::min(changesMaxHeight, m_scroll->widget()->sizeHint().height()));
}
