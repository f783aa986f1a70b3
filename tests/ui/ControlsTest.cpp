/*
 * Drives the small controls with real mouse and key events and checks their state, signals, size
 * hints and pixels. The switch only asks for a change and waits for setOn(), while the disclosure
 * opens and closes itself and reports it. Most of the work goes into TextLabel, which shrinks or
 * elides its text, keeps measured heights and puts off making QLabel's text document; a plain
 * QLabel set up alike serves as the reference for its measurements and painting. The order of
 * steps matters there, since the reference copies what the label settled on when it was rendered.
 */
#include "Render.h"
#include "ui/Disclosure.h"
#include "ui/Dot.h"
#include "ui/Spinner.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/ToggleSwitch.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

TEST(ToggleSwitch, clickOnlyAsksAndShowsTheGivenState) {
    ToggleSwitch toggle(ControlSize::mini);
    renderWidget(toggle);
    QSignalSpy requests(&toggle, &ToggleSwitch::toggleRequested);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests[0][0].toBool());
    EXPECT_FALSE(toggle.isOn()); // nothing changes until the owner says so
    // The owner's answer must not count as another request: the total is 2 only after the key
    // press below.
    toggle.setOn(true);
    QTest::keyClick(&toggle, Qt::Key_Space);
    ASSERT_EQ(requests.size(), 2);
    // A request carries the opposite of the state shown, so a switch that is on asks for false.
    EXPECT_FALSE(requests[1][0].toBool());
    EXPECT_TRUE(toggle.isOn());
    toggle.setEnabled(false);
    // A disabled switch must not ask, so the count stays at 2.
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_EQ(requests.size(), 2);
    EXPECT_LT(toggle.sizeHint().width(), ToggleSwitch(ControlSize::regular).sizeHint().width());
}

// Unlit, the dot is its colour throughout; lit, the accent gradient runs down it, and back.
TEST(Dot, litSwapsItsColourForTheAccentGradient) {
    Dot dot(40, DynamicColor(QColor(20, 120, 200)));
    // Near the ends the gradient has already moved a little away from its end colours, so lit
    // pixels are compared with a tolerance; the flat colour is compared exactly.
    const auto near = [](QRgb a, const QColor& b) { return colourDistance(a, b.rgb()) <= 24; };
    QImage image = renderWidget(dot);
    EXPECT_EQ(image.pixel(20, 3), QColor(20, 120, 200).rgb());
    EXPECT_EQ(image.pixel(20, 36), QColor(20, 120, 200).rgb());
    dot.setLit(true);
    image = renderWidget(dot);
    EXPECT_TRUE(near(image.pixel(20, 2), Theme::accent()));
    EXPECT_TRUE(near(image.pixel(20, 37), Theme::accentDeep()));
    // Back to the plain colour at the bottom, where the gradient differed most from its start.
    dot.setLit(false);
    EXPECT_EQ(renderWidget(dot).pixel(20, 36), QColor(20, 120, 200).rgb());
}

TEST(Spinner, smallAndMiniSizes) {
    EXPECT_EQ(Spinner(ControlSize::small).sizeHint(), QSize(16, 16));
    EXPECT_EQ(Spinner(ControlSize::mini).sizeHint(), QSize(10, 10));
}

TEST(TextLabel, shrinksToTheMinimumFactorBeforeEliding) {
    const QFont font = Theme::font(17, QFont::DemiBold);
    const QString text = QStringLiteral("Apple M3 Pro (12-core CPU)");
    // The widths below are fractions of the measured one, so the cases hold whichever font the
    // system provides.
    const qreal natural = QFontMetricsF(font).horizontalAdvance(text);
    struct Case {
        qreal width;
        bool scaled, elided;
    };
    // With a minimum factor of 0.7, a width of 0.8 can be met by shrinking alone; 0.5 cannot, so
    // the text stops at 0.7 and loses its end.
    const QList<Case> cases{
        {natural + 2, false, false},  // fits as it is
        {natural * 0.8, true, false}, // shrinks, whole text
        {natural * 0.5, true, true},  // at 0.7 still too wide: elided
    };
    for (const Case& c : cases) {
        const TextLabel::Fit fit = TextLabel::fit(text, font, c.width, 0.7);
        EXPECT_EQ(fit.scale < 1.0, c.scaled) << c.width;
        EXPECT_GE(fit.scale, 0.7);
        EXPECT_EQ(fit.text != text, c.elided) << c.width;
        QFont shown = font;
        // The result is measured again at the scaled size: whatever mix of shrinking and eliding
        // was chosen, it has to fit the width. The 0.01 allows for rounding.
        shown.setPointSizeF(font.pointSizeF() * fit.scale);
        EXPECT_LE(QFontMetricsF(shown).horizontalAdvance(fit.text), c.width + 0.01);
        if (c.elided) {
            EXPECT_TRUE(fit.text.endsWith(QStringLiteral("…")));
            // Eliding is the last resort, so a cut text must already be at the smallest scale.
            EXPECT_EQ(fit.scale, 0.7);
        }
    }

    TextLabel label(text, 17, QFont::DemiBold);
    label.setMinimumScaleFactor(0.7);
    renderWidget(label, QSize(qRound(natural * 0.8), 30));
    EXPECT_LT(label.shownScale(), 1.0);
    // Shrinking alone leaves the shown text whole; fullText() is the text as it was set.
    EXPECT_EQ(label.shownText(), text);
    EXPECT_EQ(label.fullText(), text);
    // Given enough room again, the label returns to full size, so the scale is worked out anew on
    // a resize and does not stick.
    label.resize(qRound(natural) + 4, 30);
    EXPECT_EQ(label.shownScale(), 1.0);
}

TEST(TextLabel, showsOutsideTextPlainAndSectionTitlesInUpperCase) {
    TextLabel label(QStringLiteral("<b>not bold</b> & more"));
    renderWidget(label);
    // Plain format makes the tags and the ampersand show as characters instead of being
    // interpreted.
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    sectionTitle(&label);
    EXPECT_EQ(label.baseFont().capitalization(), QFont::AllUppercase);
    EXPECT_NEAR(Theme::fontSize(label.baseFont()), 15, 1e-9);
    EXPECT_EQ(label.baseFont().weight(), QFont::DemiBold);
    EXPECT_NEAR(label.baseFont().letterSpacing(), 0.4, 1.0 / 64); // Qt keeps 1/64 steps
    EXPECT_EQ(label.color(), Theme::secondary());

    // Only the program's own constant texts carry markup.
    TextLabel note(QString(), 11);
    // No setWordWrap() call follows, so turning on wrapping and the Markdown format is part of
    // setting fixed markup.
    note.setFixedMarkup(QStringLiteral("**Stop** lasts until the next login."));
    renderWidget(note, QSize(300, 40));
    EXPECT_EQ(note.textFormat(), Qt::MarkdownText);
    EXPECT_TRUE(note.wordWrap());
    EXPECT_EQ(note.fullText(), QStringLiteral("**Stop** lasts until the next login."));
    // The text wraps in the space it has and is not scaled down.
    EXPECT_EQ(note.shownScale(), 1.0);
}

// The wrapped label keeps the heights it has measured; whatever they depend on must drop
// them. The reference is a plain label set up the same way.
TEST(TextLabel, wrappedHeightsFollowTextFontMarginsAndMinimum) {
    const QString shortText = QStringLiteral("Keeps the display awake.");
    const QString longText = QStringLiteral("Keeps the display awake while on power, so long builds and "
                                            "downloads are not cut off when the screen would sleep.");
    TextLabel label(shortText, 13);
    label.setWordWrap(true);
    label.setSelectable(true);
    QLabel reference(shortText);
    reference.setWordWrap(true);
    // Taking the label's own font gives both the same starting point, so a difference in height
    // can only come from measuring.
    reference.setFont(label.font());
    reference.setTextInteractionFlags(Qt::TextSelectableByMouse);

    const auto text = [&](const QString& t) {
        // The text is copied into the returned function because it runs later, after the parameter
        // is gone; the two labels are captured by reference and outlive the steps.
        return [&, t] {
            label.setText(t);
            reference.setText(t);
        };
    };
    const auto both = [&](const std::function<void(QLabel&)>& change) {
        // The change is copied for the same reason: the std::function made for the call no longer
        // exists when the step runs.
        return [&, change] {
            change(label);
            change(reference);
        };
    };
    // The steps build on each other and nothing is reset, so their order matters. The last one,
    // for example, measures the short text with the large font, the margins and the minimum height
    // of 150 still in place.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"longer text", text(longText)},
        {"larger font",
         [&] {
             label.setTextStyle(17, QFont::DemiBold);
             reference.setFont(Theme::font(17, QFont::DemiBold));
         }},
        {"margins", both([](QLabel& l) { l.setContentsMargins(20, 4, 20, 4); })},
        {"indent", both([](QLabel& l) { l.setIndent(30); })},
        {"not selectable", both([](QLabel& l) { l.setTextInteractionFlags(Qt::NoTextInteraction); })},
        {"minimum height", both([](QLabel& l) { l.setMinimumHeight(150); })},
        {"shorter text", text(shortText)},
    };
    for (const auto& [what, change] : steps) {
        // Asking for the heights first gives the label something to remember. Without this, a
        // height kept past its time would go unnoticed.
        for (int width : {120, 200, 320})
            label.heightForWidth(width); // measured before the change
        change();
        // The same widths as before, since only these could be answered from remembered heights.
        for (int width : {120, 200, 320})
            EXPECT_EQ(label.heightForWidth(width), reference.heightForWidth(width))
                << what << " at " << width;
    }
}

// Selectable text paints itself until its first use makes QLabel's text document; the
// pixels must be the document's before, and stay them after. The reference is a QLabel
// showing the same text, font and palette through its document.
TEST(TextLabel, selectableTextPaintsAsItsDocumentBeforeAndAfterTheFirstPress) {
    struct Case {
        const char* what;
        QString text;
        qreal size;
        QFont::Weight weight;
        Qt::Alignment alignment;
        QSize box;
        // Run on both the label and the reference, so it may only use what QLabel itself offers.
        std::function<void(QLabel&)> setUp;
        bool deferred; // still without a document after painting
    };
    const auto none = [](QLabel&) {};
    const QString longText = QStringLiteral("Apple M3 Max with 16 performance cores");
    // Single paragraphs, wrapped or not, are expected to stay without a document; the two cases
    // whose text contains a line break need it at once.
    const std::vector<Case> cases = {
        {"plain",
         QStringLiteral("Zenlar"),
         13,
         QFont::Normal,
         Qt::AlignLeft | Qt::AlignVCenter,
         {160, 30},
         none,
         true},
        {"large bold, right",
         QStringLiteral("42%"),
         28,
         QFont::Bold,
         Qt::AlignRight | Qt::AlignVCenter,
         {150, 47},
         none,
         true},
        {"centred at the top",
         QStringLiteral("8 cores"),
         11,
         QFont::Medium,
         Qt::AlignHCenter | Qt::AlignTop,
         {120, 40},
         none,
         true},
        {"bottom, margins, indent",
         QStringLiteral("v0.1.0"),
         12,
         QFont::Normal,
         Qt::AlignLeft | Qt::AlignBottom,
         {140, 44},
         [](QLabel& l) {
             l.setContentsMargins(3, 5, 7, 2);
             l.setIndent(6);
         },
         true},
        {"cut to fit",
         longText,
         17,
         QFont::DemiBold,
         Qt::AlignLeft | Qt::AlignVCenter,
         {150, 30},
         none,
         true},
        {"tab and trailing blanks",
         QStringLiteral("a\tb  "),
         13,
         QFont::Normal,
         Qt::AlignRight | Qt::AlignVCenter,
         {140, 24},
         none,
         true},
        {"right to left",
         QStringLiteral("שלום 12"),
         13,
         QFont::Normal,
         Qt::AlignLeft | Qt::AlignVCenter,
         {140, 24},
         none,
         true},
        {"disabled",
         QStringLiteral("Nominal"),
         13,
         QFont::Normal,
         Qt::AlignLeft | Qt::AlignVCenter,
         {120, 24},
         [](QLabel& l) { l.setEnabled(false); },
         true},
        {"two lines",
         QStringLiteral("one\ntwo"),
         13,
         QFont::Normal,
         Qt::AlignLeft | Qt::AlignVCenter,
         {120, 50},
         none,
         false},
        {"wrapped",
         longText,
         13,
         QFont::Normal,
         Qt::AlignLeft | Qt::AlignTop,
         {120, 80},
         [](QLabel& l) { l.setWordWrap(true); },
         true},
        {"wrapped, two paragraphs",
         QStringLiteral("Keeps the display awake\nwhile on power"),
         13,
         QFont::Normal,
         Qt::AlignLeft | Qt::AlignVCenter,
         {110, 90},
         [](QLabel& l) { l.setWordWrap(true); },
         false},
        {"wrapped, centred, margins, indent",
         longText + QStringLiteral(" and a Supercalifragilistic word"),
         15,
         QFont::Medium,
         Qt::AlignHCenter | Qt::AlignVCenter,
         {170, 140},
         [](QLabel& l) {
             l.setWordWrap(true);
             l.setContentsMargins(4, 2, 9, 3);
             l.setIndent(5);
             l.setMinimumWidth(60);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextLabel label(c.text, c.size, c.weight);
        // Lets the long text that is cut to fit shrink to 0.8 first, so scaling and eliding are
        // both compared with the document's painting.
        label.setMinimumScaleFactor(0.8);
        label.setAlignment(c.alignment);
        label.setSelectable(true);
        c.setUp(label);
        // Rendering comes before the reference is built, because the shown text and the scaled
        // font are known only once the label has its size.
        const QImage before = renderWidget(label, c.box);
        // The missing TextSelectableByMouse flag is the outward sign that no document has been
        // made; setSelectable(true) alone doesn't set it on the label.
        EXPECT_EQ(!(label.textInteractionFlags() & Qt::TextSelectableByMouse), c.deferred);
        // Focus by clicking is there from the start, even while the document is still put off.
        EXPECT_EQ(label.focusPolicy(), Qt::ClickFocus);

        // The reference gets the text as shown, already elided, and below also the label's current
        // font, because QLabel does neither the shrinking nor the eliding.
        QLabel reference(label.shownText());
        reference.setTextFormat(Qt::PlainText);
        reference.setFont(label.font());
        reference.setAlignment(c.alignment);
        reference.setPalette(label.palette());
        reference.setTextInteractionFlags(Qt::TextSelectableByMouse);
        c.setUp(reference);
        // The whole images are compared, so a glyph shifted by a single pixel is enough to fail.
        EXPECT_TRUE(renderWidget(reference, c.box) == before);
        if (label.wordWrap()) { // measured without the document as the document measures
            EXPECT_EQ(label.sizeHint(), reference.sizeHint());
            EXPECT_EQ(label.minimumSizeHint(), reference.minimumSizeHint());
            // From no room at all, through widths that break the text at different words, to one
            // wide enough for a single line.
            for (int width : {0, 50, 97, 120, 171, 333, 2000})
                EXPECT_EQ(label.heightForWidth(width), reference.heightForWidth(width)) << width;
            // Measuring must not have made the document either, so the flag is checked a second
            // time.
            EXPECT_EQ(!(label.textInteractionFlags() & Qt::TextSelectableByMouse), c.deferred);
        }

        if (!label.isEnabled()) continue; // no press reaches it
        // A press and release at one spot makes the document but selects nothing, so the image
        // afterwards can be compared with the first.
        QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(4, c.box.height() / 2));
        EXPECT_EQ(label.textInteractionFlags(), Qt::TextSelectableByMouse);
        EXPECT_TRUE(renderWidget(label, c.box) == before);
    }
}

// The first press both makes the document and starts the selection.
TEST(TextLabel, firstDragSelectsText) {
    TextLabel label(QStringLiteral("Selectable words"), 13);
    label.setSelectable(true);
    renderWidget(label, QSize(200, 24));
    QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(1, 12));
    // The move names no button as changed but the left one as held, which is what tells a drag
    // from mere hovering.
    QMouseEvent drag(QEvent::MouseMove, QPointF(199, 12), label.mapToGlobal(QPointF(199, 12)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    // Sent directly, the move is handled before the release below ends the drag.
    QApplication::sendEvent(&label, &drag);
    QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(199, 12));
    EXPECT_EQ(label.selectedText(), QStringLiteral("Selectable words"));

    // Turning selection off also has to drop the existing selection and the focus policy that came
    // with it.
    label.setSelectable(false);
    EXPECT_EQ(label.focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(label.hasSelectedText());
}

TEST(Theme, fadeMultipliesDownTheTree) {
    QWidget row;
    auto* inner = new QWidget(&row);
    auto* leaf = new QWidget(inner);
    // A widget with no opacity set anywhere above it counts as fully opaque.
    EXPECT_EQ(Theme::opacity(leaf), 1.0);
    Theme::setOpacity(&row, 0.55);
    EXPECT_NEAR(Theme::opacity(leaf), 0.55, 1e-9);
    Theme::setOpacity(inner, 0.5);
    // The leaf has no opacity of its own; it gets the product of its ancestors', 0.55 * 0.5 =
    // 0.275.
    EXPECT_NEAR(Theme::opacity(leaf), 0.275, 1e-9);
}

TEST(Disclosure, headerTogglesTheHiddenBodyAndKeepsItsTitleVerbatim) {
    Disclosure group(QStringLiteral("Security & Network Presets"), QStringLiteral("shield.lefthalf.filled"));
    group.bodyLayout()->addWidget(new QLabel(QStringLiteral("row")));
    renderWidget(group, QSize(288, 120));
    QSignalSpy changes(&group, &Disclosure::expandedChanged);
    EXPECT_FALSE(group.isExpanded());
    // isVisible() is also false while an ancestor is hidden, so this check means something only
    // together with the one after the click, where the body does show.
    EXPECT_FALSE(group.body()->isVisible());

    QTest::mouseClick(group.header(), Qt::LeftButton);
    EXPECT_TRUE(group.isExpanded());
    EXPECT_TRUE(group.body()->isVisible());
    QTest::keyClick(group.header(), Qt::Key_Space);
    EXPECT_FALSE(group.body()->isVisible());
    // The Space key has already closed the group, so this asks for the state it is in. Together
    // with the click and the key, a signal here would make three.
    group.setExpanded(false); // no change, no signal
    ASSERT_EQ(changes.size(), 2);
    EXPECT_TRUE(changes[0][0].toBool());
    EXPECT_FALSE(changes[1][0].toBool());

    // The "&" is text, not a mnemonic: no shortcut, and read out as written.
    EXPECT_EQ(group.title(), QStringLiteral("Security & Network Presets"));
    EXPECT_TRUE(group.header()->shortcut().isEmpty());
    // With the ampersand doubled for display, the accessible name could come out with two, so it
    // is compared separately from the title.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(group.header())->text(QAccessible::Name),
              QStringLiteral("Security & Network Presets"));

    const Disclosure small(QStringLiteral("Show command"), QString(), 12);
    const Disclosure regular(QStringLiteral("Show command"));
    // Same title, and neither header has an icon, so the third argument accounts for the narrower
    // header.
    EXPECT_LT(small.header()->sizeHint().width(), regular.header()->sizeHint().width());
}
