#include "Render.h"
#include "ui/Disclosure.h"
#include "ui/Dot.h"
#include "ui/Spinner.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/ToggleSwitch.h"

#include <QAccessible>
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
    toggle.setOn(true);
    QTest::keyClick(&toggle, Qt::Key_Space);
    ASSERT_EQ(requests.size(), 2);
    EXPECT_FALSE(requests[1][0].toBool());
    EXPECT_TRUE(toggle.isOn());
    toggle.setEnabled(false);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_EQ(requests.size(), 2);
    EXPECT_LT(toggle.sizeHint().width(), ToggleSwitch(ControlSize::regular).sizeHint().width());
}

// Unlit, the dot is its colour throughout; lit, the accent gradient runs down it, and back.
TEST(Dot, litSwapsItsColourForTheAccentGradient) {
    Dot dot(40, DynamicColor(QColor(20, 120, 200)));
    const auto near = [](QRgb a, const QColor& b) { return colourDistance(a, b.rgb()) <= 24; };
    QImage image = renderWidget(dot);
    EXPECT_EQ(image.pixel(20, 3), QColor(20, 120, 200).rgb());
    EXPECT_EQ(image.pixel(20, 36), QColor(20, 120, 200).rgb());
    dot.setLit(true);
    image = renderWidget(dot);
    EXPECT_TRUE(near(image.pixel(20, 2), Theme::accent()));
    EXPECT_TRUE(near(image.pixel(20, 37), Theme::accentDeep()));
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
    const qreal natural = QFontMetricsF(font).horizontalAdvance(text);
    struct Case {
        qreal width;
        bool scaled, elided;
    };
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
        shown.setPointSizeF(font.pointSizeF() * fit.scale);
        EXPECT_LE(QFontMetricsF(shown).horizontalAdvance(fit.text), c.width + 0.01);
        if (c.elided) {
            EXPECT_TRUE(fit.text.endsWith(QStringLiteral("…")));
            EXPECT_EQ(fit.scale, 0.7);
        }
    }

    TextLabel label(text, 17, QFont::DemiBold);
    label.setMinimumScaleFactor(0.7);
    renderWidget(label, QSize(qRound(natural * 0.8), 30));
    EXPECT_LT(label.shownScale(), 1.0);
    EXPECT_EQ(label.shownText(), text);
    EXPECT_EQ(label.fullText(), text);
    label.resize(qRound(natural) + 4, 30);
    EXPECT_EQ(label.shownScale(), 1.0);
}

TEST(TextLabel, showsOutsideTextPlainAndSectionTitlesInUpperCase) {
    TextLabel label(QStringLiteral("<b>not bold</b> & more"));
    renderWidget(label);
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    sectionTitle(&label);
    EXPECT_EQ(label.baseFont().capitalization(), QFont::AllUppercase);
    EXPECT_NEAR(Theme::fontSize(label.baseFont()), 15, 1e-9);
    EXPECT_EQ(label.baseFont().weight(), QFont::DemiBold);
    EXPECT_NEAR(label.baseFont().letterSpacing(), 0.4, 1.0 / 64); // Qt keeps 1/64 steps
    EXPECT_EQ(label.color(), Theme::secondary());

    // Only the program's own constant texts carry markup.
    TextLabel note(QString(), 11);
    note.setFixedMarkup(QStringLiteral("**Stop** lasts until the next login."));
    renderWidget(note, QSize(300, 40));
    EXPECT_EQ(note.textFormat(), Qt::MarkdownText);
    EXPECT_TRUE(note.wordWrap());
    EXPECT_EQ(note.fullText(), QStringLiteral("**Stop** lasts until the next login."));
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
    reference.setFont(label.font());
    reference.setTextInteractionFlags(Qt::TextSelectableByMouse);

    const auto text = [&](const QString& t) {
        return [&, t] {
            label.setText(t);
            reference.setText(t);
        };
    };
    const auto both = [&](const std::function<void(QLabel&)>& change) {
        return [&, change] {
            change(label);
            change(reference);
        };
    };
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
        for (int width : {120, 200, 320})
            label.heightForWidth(width); // measured before the change
        change();
        for (int width : {120, 200, 320})
            EXPECT_EQ(label.heightForWidth(width), reference.heightForWidth(width))
                << what << " at " << width;
    }
}

TEST(Theme, fadeMultipliesDownTheTree) {
    QWidget row;
    auto* inner = new QWidget(&row);
    auto* leaf = new QWidget(inner);
    EXPECT_EQ(Theme::opacity(leaf), 1.0);
    Theme::setOpacity(&row, 0.55);
    EXPECT_NEAR(Theme::opacity(leaf), 0.55, 1e-9);
    Theme::setOpacity(inner, 0.5);
    EXPECT_NEAR(Theme::opacity(leaf), 0.275, 1e-9);
}

TEST(Disclosure, headerTogglesTheHiddenBodyAndKeepsItsTitleVerbatim) {
    Disclosure group(QStringLiteral("Security & Network Presets"), QStringLiteral("shield.lefthalf.filled"));
    group.bodyLayout()->addWidget(new QLabel(QStringLiteral("row")));
    renderWidget(group, QSize(288, 120));
    QSignalSpy changes(&group, &Disclosure::expandedChanged);
    EXPECT_FALSE(group.isExpanded());
    EXPECT_FALSE(group.body()->isVisible());

    QTest::mouseClick(group.header(), Qt::LeftButton);
    EXPECT_TRUE(group.isExpanded());
    EXPECT_TRUE(group.body()->isVisible());
    QTest::keyClick(group.header(), Qt::Key_Space);
    EXPECT_FALSE(group.body()->isVisible());
    group.setExpanded(false); // no change, no signal
    ASSERT_EQ(changes.size(), 2);
    EXPECT_TRUE(changes[0][0].toBool());
    EXPECT_FALSE(changes[1][0].toBool());

    // The "&" is text, not a mnemonic: no shortcut, and read out as written.
    EXPECT_EQ(group.title(), QStringLiteral("Security & Network Presets"));
    EXPECT_TRUE(group.header()->shortcut().isEmpty());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(group.header())->text(QAccessible::Name),
              QStringLiteral("Security & Network Presets"));

    const Disclosure small(QStringLiteral("Show command"), QString(), 12);
    const Disclosure regular(QStringLiteral("Show command"));
    EXPECT_LT(small.header()->sizeHint().width(), regular.header()->sizeHint().width());
}
