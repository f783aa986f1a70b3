// Renders every shared component in the light and the dark appearance to one PNG sheet each,
// so anyone can look at them: <build>/tests/ui/gallery/components-light.png and -dark.png.
#include "platform/AccessibilityPrefs.h"
#include "platform/Appearance.h"
#include "platform/Symbols.h"
#include "support/TestSupport.h"
#include "ui/BetaWarningDialog.h"
#include "ui/Card.h"
#include "ui/ControlSize.h"
#include "ui/CpuHistoryMarks.h"
#include "ui/Disclosure.h"
#include "ui/GlyphTile.h"
#include "ui/GradientButtonStyle.h"
#include "ui/HeroHeader.h"
#include "ui/MetricMeter.h"
#include "ui/Pill.h"
#include "ui/Sparkline.h"
#include "ui/Spinner.h"
#include "ui/StatTile.h"
#include "ui/SymbolView.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/ToggleSwitch.h"

#include <QApplication>
#include <QAreaSeries>
#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QDir>
#include <QGridLayout>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Background of the sheet. The colour is resolved at paint time, and the outer margins show
// nothing else, which lets the test read the appearance from a pixel near the corner.
class Canvas : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Theme::canvas().resolved()); }
};

// Makes a repeatable fake history of n values from two sines: one with the given period and a
// quicker one at 0.35 of the swing. Values stay within base ± 1.35 × swing and are cut off at
// zero. With phase 0 the first value is base itself: wave(90, 34, 18, 7) starts at 34 and keeps
// between 9.7 and 58.3.
QList<double> wave(int n, double base, double swing, double period, double phase = 0) {
    QList<double> out;
    for (int i = 0; i < n; ++i)
        out << std::max(0.0, base + swing * std::sin(i / period + phase) +
                                 swing * 0.35 * std::sin(i / 2.3 + phase));
    return out;
}

// The label has no parent yet; the layout it is added to gives it one, as with the other helpers
// here that return a widget.
TextLabel* heading(const QString& text) {
    auto* label = new TextLabel(text);
    sectionTitle(label);
    return label;
}

// Lines widgets up from the left at their own heights, centred on each other. The layout makes the
// new box their parent, so the caller hands them over and must not delete them.
QWidget* row(std::initializer_list<QWidget*> widgets, int spacing = 10) {
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* w : widgets)
        layout->addWidget(w, 0, Qt::AlignVCenter);
    // Takes up the spare width, so the widgets are not spread across the column.
    layout->addStretch(1);
    return box;
}

// Builds a button frozen in one state for the picture. The style goes on first, then the size and
// the optional symbol.
QPushButton* button(const QString& text, bool filled, ControlSize size, bool enabled = true,
                    bool down = false, const QString& symbol = QString()) {
    auto* b = new QPushButton(text);
    GradientButtonStyle::apply(b, filled);
    setControlSize(b, size);
    if (!symbol.isEmpty()) GradientButtonStyle::setSymbol(b, symbol);
    b->setEnabled(enabled);
    // Draws the pressed look without a click; no signal handler or mouse is involved.
    b->setDown(down);
    return b;
}

// Wraps content in a card and passes ownership of it to the card.
QWidget* cardWith(QWidget* content, qreal padding = 13) {
    auto* card = new Card(padding);
    auto* layout = new QVBoxLayout(card);
    // The card's padding already insets its contents. The layout's own default margins would be
    // added on top of it, so they are set to zero.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    return card;
}

// Imitates a full settings row: tile, title with pills, summary and switch. The fade is put on the
// card, so the row is dimmed as a whole and not part by part.
QWidget* tweakRow(const QString& symbol, const QString& title, const QString& summary, bool on, qreal fade) {
    auto* card = new Card(13);
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(13);
    layout->addWidget(new GlyphTile(symbol, 38), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(new TextLabel(title, 15, QFont::DemiBold));
    top->addWidget(new Pill(QStringLiteral("Safe")));
    top->addWidget(new Pill(QStringLiteral("Beta"), true, QStringLiteral("testtube.2")));
    // Keeps the pills next to the title when the row is wider than they need.
    top->addStretch(1);
    texts->addLayout(top);
    auto* blurb = new TextLabel(summary, 12, QFont::Normal, Theme::secondary());
    texts->addWidget(blurb);
    // The texts are the only part with a stretch factor, so they take the leftover width and push
    // the switch to the right edge.
    layout->addLayout(texts, 1);
    auto* toggle = new ToggleSwitch(ControlSize::regular);
    toggle->setOn(on);
    layout->addWidget(toggle, 0, Qt::AlignVCenter);
    Theme::setOpacity(card, fade);
    return card;
}

// Builds the history chart from made-up points. The axis colours are resolved here, once, so the
// appearance must be set before this is called; a later switch would not reach them. The chart
// takes ownership of the series and axes, and the view takes the chart.
QChartView* cpuChart() {
    QList<MetricPoint> points;
    // A fixed start, not the current time, keeps the time labels from changing between runs.
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1765800000);
    const QList<double> cpu = wave(90, 34, 18, 7);
    // One point a second: 90 points run from second 0 to second 89, so the time axis spans 89
    // seconds.
    for (int i = 0; i < cpu.size(); ++i)
        points.append(MetricPoint{i, start.addSecs(i), cpu[i], 50, 10, 0, 0, 0});
    auto* chart = new QChart;
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    chart->legend()->hide();
    chart->setMargins(QMargins(0, 0, 0, 0));
    const CpuHistoryMarks marks = cpuHistoryMarks(points);
    chart->addSeries(marks.area);
    chart->addSeries(marks.line);
    auto* x = new QDateTimeAxis;
    x->setFormat(QStringLiteral("mm:ss"));
    x->setRange(points.first().time, points.last().time);
    x->setTickCount(4);
    auto* y = new QValueAxis;
    y->setRange(0, 100);
    // Three ticks over 0 to 100 fall at 0, 50 and 100; the doubled percent sign in the format
    // prints one, as in 50%.
    y->setTickCount(3);
    y->setLabelFormat(QStringLiteral("%d%%"));
    for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(x), static_cast<QAbstractAxis*>(y)}) {
        axis->setLabelsFont(Theme::font(9));
        axis->setLabelsColor(Theme::secondary().resolved());
        axis->setGridLineColor(Theme::hairline().resolved());
        axis->setLinePen(Qt::NoPen);
    }
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // A series can be attached only to axes its chart already has, so this follows both addSeries
    // and addAxis. Sharing the two axes keeps the line on the edge of its area.
    for (QAbstractSeries* s :
         {static_cast<QAbstractSeries*>(marks.area), static_cast<QAbstractSeries*>(marks.line)}) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    auto* view = new QChartView(chart);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    // Lets the card behind the chart show through; the chart's own backgrounds are switched off
    // above for the same reason.
    view->setStyleSheet(QStringLiteral("background: transparent"));
    view->setFixedSize(420, 150);
    return view;
}

// Lists the whole symbol table, so a symbol added there turns up on the sheet without a change
// here.
QWidget* symbolGrid() {
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(6);
    layout->setVerticalSpacing(4);
    QStringList names = Symbols::table().keys();
    // Gives a fixed alphabetical order, whatever order the table returns its keys in.
    names.sort();
    const int columns = 6;
    for (int i = 0; i < names.size(); ++i) {
        auto* cell = new QWidget;
        auto* h = new QHBoxLayout(cell);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(5);
        h->addWidget(new SymbolView(names[i], 14, Theme::accent()));
        auto* name = new TextLabel(names[i], 9, QFont::Normal, Theme::secondary());
        name->setFixedWidth(150);
        h->addWidget(name);
        // Fills row by row: with six columns, index 7 lands in row 1, column 1.
        layout->addWidget(cell, i / columns, i % columns);
    }
    return grid;
}

// Puts a picture of the dialog on the sheet, since a dialog is a window of its own and cannot sit
// in the column. The pixmap is a copy, so the dialog may go out of scope on return. It shows the
// appearance in force at the time of the call.
QWidget* dialogPicture() {
    BetaWarningDialog dialog(QStringLiteral("Low Power Mode"), [] {});
    // Must be set before show: the dialog is then laid out and polished as if visible, but no
    // window appears. Calling show and not exec returns at once, with no wait for an answer.
    dialog.setAttribute(Qt::WA_DontShowOnScreen);
    dialog.show();
    // Delivers the pending layout and polish events before the picture is taken.
    QApplication::processEvents();
    const QPixmap picture = dialog.grab();
    dialog.hide();
    auto* label = new QLabel;
    label->setPixmap(picture);
    return label;
}

// Assembles the sheet in two columns and hands it to the caller. The widgets left on it belong to
// the sheet through its layouts, so destroying it frees them. Some colours and the dialog picture
// are fixed while building, so each appearance needs a sheet of its own, built after the mode is
// set.
std::unique_ptr<QWidget> buildSheet() {
    auto sheet = std::make_unique<Canvas>();
    auto* columns = new QHBoxLayout(sheet.get());
    columns->setContentsMargins(28, 28, 28, 28);
    columns->setSpacing(28);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    left->setSpacing(12);
    right->setSpacing(12);
    columns->addLayout(left);
    columns->addLayout(right);

    left->addWidget(new HeroHeader(QStringLiteral("gauge.with.dots.needle.67percent"),
                                   QStringLiteral("Dashboard"),
                                   QStringLiteral("Overview, live CPU / memory / network")));

    left->addWidget(heading(QStringLiteral("Palette")));
    {
        auto* swatches = new QWidget;
        swatches->setFixedSize(560, 44);
        // Paints the colours in one widget. Swatches are 52 wide at steps of 60; after eight of
        // them x is 480, so the gradient swatch ends at 532.5, inside the width of 540. The
        // half-pixel offset puts the one-point outline on whole pixels.
        struct Swatches : QWidget {
            void paintEvent(QPaintEvent*) override {
                QPainter p(this);
                p.setRenderHint(QPainter::Antialiasing);
                const QList<QColor> colours{Theme::accent(),
                                            Theme::accentDeep(),
                                            Theme::gpuAccent(),
                                            Theme::memAccent(),
                                            Theme::canvas().resolved(),
                                            Theme::surface().resolved(),
                                            Theme::hairline().resolved(),
                                            Theme::secondary().resolved()};
                qreal x = 0;
                for (const QColor& c : colours) {
                    p.setPen(QPen(Theme::hairline().resolved(), 1));
                    p.setBrush(c);
                    p.drawRoundedRect(QRectF(x + 0.5, 0.5, 52, 40), 8, 8);
                    x += 60;
                }
                const QRectF g(x + 0.5, 0.5, 52, 40);
                // The gradient is made from the swatch's own rectangle, so its full range shows
                // there. The outline pen is still the one set in the loop.
                p.setBrush(Theme::accentGradient(g));
                p.drawRoundedRect(g, 8, 8);
            }
        };
        auto* paintSwatches = new Swatches;
        paintSwatches->setFixedSize(540, 42);
        delete swatches;
        left->addWidget(paintSwatches);
    }

    left->addWidget(heading(QStringLiteral("Cards, pills and glyph tiles")));
    left->addWidget(tweakRow(QStringLiteral("bolt.horizontal.fill"), QStringLiteral("Low Power Mode"),
                             QStringLiteral("Lower clock speeds and background work on battery."), true,
                             1.0));
    // The same row as above but switched off and faded, to compare the two side by side.
    left->addWidget(tweakRow(QStringLiteral("nosign"), QStringLiteral("Disable SIP-protected Daemon"),
                             QStringLiteral("Unavailable on this Mac: shown at 0.55 opacity."), false, 0.55));
    left->addWidget(row({new Pill(QStringLiteral("Applied"), true, QStringLiteral("checkmark")),
                         new Pill(QStringLiteral("Moderate")),
                         new Pill(QStringLiteral("Snappier UI"), false, QStringLiteral("speedometer")),
                         new Pill(QStringLiteral("Frees resources"), false, QStringLiteral("wind")),
                         new Pill(QStringLiteral("Admin"), true)}));
    left->addWidget(
        row({new GlyphTile(QStringLiteral("checkmark"), 52), new GlyphTile(QStringLiteral("sparkles"), 42),
             new GlyphTile(QStringLiteral("waveform.badge.exclamationmark"), 38),
             new GlyphTile(QStringLiteral("questionmark.folder"), 38),
             new GlyphTile(QStringLiteral("lock.shield.fill"), 30),
             new GlyphTile(QStringLiteral("not.a.symbol"), 30)},
            14));

    left->addWidget(heading(QStringLiteral("Buttons")));
    const QList<std::pair<ControlSize, QString>> sizes{
        {ControlSize::mini, QStringLiteral("Mini")},
        {ControlSize::small, QStringLiteral("Small")},
        {ControlSize::regular, QStringLiteral("Regular")},
        {ControlSize::large, QStringLiteral("Large")},
        {ControlSize::extraLarge, QStringLiteral("Extra large")}};
    // Draws one line of filled buttons and one of unfilled ones, each with the five sizes followed
    // by a disabled and a pressed button at regular size.
    for (bool filled : {true, false}) {
        auto* line = new QWidget;
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        for (const auto& [size, name] : sizes)
            h->addWidget(button(name, filled, size), 0, Qt::AlignVCenter);
        h->addWidget(button(QStringLiteral("Disabled"), filled, ControlSize::regular, false), 0,
                     Qt::AlignVCenter);
        h->addWidget(button(QStringLiteral("Pressed"), filled, ControlSize::regular, true, true), 0,
                     Qt::AlignVCenter);
        h->addStretch(1);
        left->addWidget(line);
    }
    // In a button's text a single ampersand marks a shortcut key, so the doubled one stands for a
    // visible ampersand.
    left->addWidget(
        row({button(QStringLiteral("Run Benchmark"), true, ControlSize::large, true, false,
                    QStringLiteral("play.fill")),
             button(QStringLiteral("Clear"), false, ControlSize::small, true, false, QStringLiteral("xmark")),
             button(QStringLiteral("Apply && Restart"), false, ControlSize::regular)},
            8));

    left->addWidget(heading(QStringLiteral("Controls")));
    {
        auto* offSwitch = new ToggleSwitch(ControlSize::regular);
        auto* onSwitch = new ToggleSwitch(ControlSize::regular);
        onSwitch->setOn(true);
        auto* smallOn = new ToggleSwitch(ControlSize::small);
        smallOn->setOn(true);
        auto* miniOn = new ToggleSwitch(ControlSize::mini);
        miniOn->setOn(true);
        auto* disabled = new ToggleSwitch(ControlSize::regular);
        disabled->setOn(true);
        disabled->setEnabled(false);
        // Two labels with the same width and smallest scale but different text lengths. A scale of
        // 0.7 lets the 17-point font go down to 11.9.
        auto* shrink =
            new TextLabel(QStringLiteral("A value that shrinks to fit its width"), 17, QFont::DemiBold);
        shrink->setMinimumScaleFactor(0.7);
        shrink->setFixedWidth(260);
        auto* elide = new TextLabel(QStringLiteral("A much longer value that shrinks to 0.7 and then elides"),
                                    17, QFont::DemiBold);
        elide->setMinimumScaleFactor(0.7);
        elide->setFixedWidth(260);
        left->addWidget(row({offSwitch, onSwitch, smallOn, miniOn, disabled, new Spinner(ControlSize::small),
                             new Spinner(ControlSize::mini)},
                            14));
        left->addWidget(row({shrink}));
        left->addWidget(row({elide}));
        // One disclosure stays closed and the other is filled and then expanded, so both states
        // are in the picture.
        auto* closed = new Disclosure(QStringLiteral("Show command"), QString(), 12);
        auto* open = new Disclosure(QStringLiteral("Security & Network Presets"),
                                    QStringLiteral("shield.lefthalf.filled"));
        open->setBodyTopMargin(8);
        open->bodyLayout()->addWidget(new TextLabel(QStringLiteral("The body shows while open"), 13));
        open->setExpanded(true);
        left->addWidget(row({closed, open}, 21));
    }

    left->addWidget(heading(QStringLiteral("Confirmation")));
    // This handles events while the sheet is still being built, which is possible because the
    // sheet has not been shown yet.
    left->addWidget(dialogPicture());
    // Both columns end in a stretch, so the shorter one stays packed at the top and its sections
    // are not pulled apart.
    left->addStretch(1);

    right->addWidget(heading(QStringLiteral("Stat tiles")));
    {
        auto* tiles = new QGridLayout;
        tiles->setContentsMargins(0, 0, 0, 0);
        tiles->setSpacing(12);
        // Turns a history value into label text, rounded to a whole number: 40 gives "40 MB/s" and
        // 0.3 gives "0 MB/s".
        auto gb = [](double v) { return QString::asprintf("%.0f MB/s", v); };
        tiles->addWidget(new StatTile(QStringLiteral("Network down"), QStringLiteral("1.2 MB/s"),
                                      QStringLiteral("arrow.down.circle"), true, wave(90, 40, 30, 5),
                                      Theme::accent(), gb),
                         0, 0);
        tiles->addWidget(new StatTile(QStringLiteral("Memory"), QStringLiteral("12.4 / 16 GB"),
                                      QStringLiteral("memorychip"), false, wave(60, 70, 5, 9),
                                      Theme::memAccent()),
                         0, 1);
        // An empty history shows the tile with a value alone.
        tiles->addWidget(new StatTile(QStringLiteral("Chip"), QStringLiteral("Apple M3 Pro (12-core CPU)"),
                                      QStringLiteral("cpu"), false, {}),
                         1, 0);
        tiles->addWidget(new StatTile(QStringLiteral("Idle trend"), QStringLiteral("0.2 KB/s"),
                                      QStringLiteral("wind"), true, wave(30, 0.3, 0.2, 3), Theme::gpuAccent(),
                                      gb),
                         1, 1);
        auto* holder = new QWidget;
        // The tiles were added to a layout that had no widget; setting it here makes the holder
        // their parent.
        holder->setLayout(tiles);
        holder->setFixedWidth(620);
        right->addWidget(holder);
    }

    right->addWidget(heading(QStringLiteral("Metric meters")));
    {
        auto* meters = new QWidget;
        auto* v = new QVBoxLayout(meters);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(16);
        v->addWidget(new MetricMeter(42.4, QStringLiteral("CPU"), QStringLiteral("12 cores · load 3.1"),
                                     Theme::accent(), wave(90, 42, 20, 6)));
        // This meter and the next carry the same action and differ in its flag, false here and
        // true there, to show the button at rest and while the purge runs.
        v->addWidget(new MetricMeter(67.5, QStringLiteral("Memory"), QStringLiteral("10.8 GB of 16 GB used"),
                                     Theme::memAccent(), wave(40, 66, 4, 8),
                                     MetricMeter::Action{QStringLiteral("Purge"),
                                                         QStringLiteral("Purge inactive memory"),
                                                         QStringLiteral("wind"), false, [] {}}));
        v->addWidget(new MetricMeter(91, QStringLiteral("Memory (purging)"), QStringLiteral("Purge running"),
                                     Theme::memAccent(), wave(90, 80, 8, 5),
                                     MetricMeter::Action{QStringLiteral("Purge"),
                                                         QStringLiteral("Purge inactive memory"),
                                                         QStringLiteral("wind"), true, [] {}}));
        // Covers missing data: the value is not a number, and a history of one point is too short
        // for a line.
        v->addWidget(new MetricMeter(std::nan(""), QStringLiteral("GPU"), QStringLiteral("No trend yet"),
                                     Theme::gpuAccent(), {12}));
        right->addWidget(cardWith(meters, 16));
    }

    right->addWidget(heading(QStringLiteral("Sparklines and CPU history")));
    {
        auto* box = new QWidget;
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(10);
        QList<double> steps;
        // Integer division holds each level for 15 samples: 0, 1, 2, 3, then 0 and 1 again. The
        // highest level equals the 3.0 passed as the top of the scale.
        for (int i = 0; i < 90; ++i)
            steps << double((i / 15) % 4);
        auto* stepped = new Sparkline(steps, Theme::accentDeep(), 90, 3.0, true,
                                      {{1, QStringLiteral("Critical")}, {0, QStringLiteral("Nominal")}});
        stepped->setFixedHeight(34);
        // Ten values where the sparkline above has 90, with the same 90 passed to both, so a
        // history that has only begun can be compared with a full one.
        auto* shortOne = new Sparkline(wave(10, 60, 20, 2), Theme::gpuAccent(), 90, 100.0, false,
                                       {{1, QStringLiteral("100%")}, {0.5, QStringLiteral("50%")}});
        shortOne->setFixedHeight(34);
        v->addWidget(stepped);
        v->addWidget(shortOne);
        v->addWidget(cpuChart());
        right->addWidget(cardWith(box, 16));
    }

    right->addWidget(heading(QStringLiteral("Symbols")));
    right->addWidget(cardWith(symbolGrid(), 16));
    right->addStretch(1);
    return sheet;
}

QString galleryDir() {
    return binaryDir() + QStringLiteral("/tests/ui/gallery");
}

// Draws one sheet and returns the path of its PNG. Override and palette come first because
// building the sheet already resolves colours. The override stays in force afterwards, so the
// caller has to clear it.
QString render(Appearance::Mode mode, const QString& name) {
    Appearance::setOverride(mode);
    qApp->setPalette(Theme::palette(mode));
    std::unique_ptr<QWidget> sheet = buildSheet();
    // Lets the sheet go through show and layout without a window on the screen.
    sheet->setAttribute(Qt::WA_DontShowOnScreen);
    sheet->show();
    sheet->adjustSize();
    // Pending layout work has to finish before the size is read for the image.
    QApplication::processEvents();
    const qreal dpr = 2;
    // The image has twice the pixels in each direction, and the ratio set next keeps painting in
    // logical units: a sheet 1200 wide gives a PNG 2400 wide.
    QImage image(sheet->size() * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    // A new QImage holds undefined pixels, so it is cleared before painting.
    image.fill(Qt::transparent);
    sheet->render(&image);
    // Saving does not create folders; mkpath does, and also succeeds when the folder is there
    // already.
    QDir().mkpath(galleryDir());
    QString path = galleryDir() + QStringLiteral("/components-") + name + QStringLiteral(".png");
    image.save(path);
    return path;
}

// Distinct colours over a coarse grid of samples: a blank or single-colour sheet has one or two.
int distinctColours(const QImage& image) {
    // Taking one pixel in seven each way keeps this quick: an image of 1400 by 1400 needs 40,000
    // reads, not 1,960,000.
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            seen.insert(image.pixel(x, y));
    return int(seen.size());
}

} // namespace

// Renders both sheets and checks them loosely, by size, number of colours and background, so a
// change to a component's look does not fail the test. Judging the look is left to whoever opens
// the files.
TEST(Gallery, rendersEveryComponentInLightAndDark) {
    // The order matters: the background checks at the end take index 0 as light and index 1 as
    // dark.
    const QList<std::pair<Appearance::Mode, QString>> modes{
        {Appearance::Mode::light, QStringLiteral("light")}, {Appearance::Mode::dark, QStringLiteral("dark")}};
    QList<QRgb> backgrounds;
    for (const auto& [mode, name] : modes) {
        const QString path = render(mode, name);
        // The file is read back from disk, so the checks cover the saving as well as the painting.
        const QImage sheet(path);
        // Stops the test here if the file cannot be loaded, before any pixel is read from a null
        // image or the list below is indexed.
        ASSERT_FALSE(sheet.isNull()) << path.toStdString();
        EXPECT_GT(sheet.width(), 1000);
        EXPECT_GT(sheet.height(), 1000);
        EXPECT_GT(distinctColours(sheet), 200) << path.toStdString();
        // At two pixels a point this is logical position (1, 1), well inside the margin of 28,
        // where only the canvas is painted.
        backgrounds << sheet.pixel(2, 2);
        std::printf("gallery sheet: %s\n", qPrintable(path));
    }
    // The two sheets really differ in appearance: canvas light vs dark.
    EXPECT_EQ(backgrounds[0], QColor(245, 245, 247).rgb());
    EXPECT_EQ(backgrounds[1], QColor(29, 29, 31).rgb());
    // Without this, later tests in the same process would keep the dark appearance whatever their
    // palette.
    Appearance::setOverride(std::nullopt);
}
