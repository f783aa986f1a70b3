// The menu window over the real model in the simulated Mac: a preset row applies its tweaks
// through the fake sysctl and the status line goes after its wait.
#include "support/MacSim.h"
#include "support/TestSupport.h"

#include "app/AppModel.h"
#include "app/menu/MenuView.h"
#include "app/menu/MenuWindow.h"
#include "ui/Disclosure.h"
#include "ui/TextLabel.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using MenuMacSim = MacSimTest;

// Follows one preset from click to result: the engine's tweak states, the arguments the fake
// sysctl recorded and the sentence in the status line must all agree.
TEST_F(MenuMacSim, LowLatencyPresetAppliesItsTweaksThroughSysctl) {
    AppModel model;
    ASSERT_TRUE(await(model.bootChain(), 60000));
    TweakEngine& engine = model.engine();
    const std::optional<Preset> preset = Presets::byId(QStringLiteral("lowlatency"));
    ASSERT_TRUE(preset);
    const QSet<QString> keys = preset->keys(engine.tweaks(), true, MacHardware::system());
    // Three keys here tie in with the three writes counted below, one for each tweak.
    ASSERT_EQ(keys.size(), 3);
    // If a tweak were applied already, finding it applied at the end would say nothing about the
    // click.
    for (const QString& key : keys)
        ASSERT_EQ(engine.stateOf(key), TweakState::notApplied) << key.toStdString();

    MenuWindow window(model, true, MenuView::Options{50ms, nullptr});
    // Qt lays the window out and counts it as visible without putting it on a screen, so
    // isVisible() still works below.
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    MenuView& view = *window.view();
    QTest::mouseClick(view.presetsGroup()->header(), Qt::LeftButton);
    MenuButton* row = nullptr;
    for (MenuButton* button : view.presetButtons())
        if (button->objectName() == QLatin1String("lowlatency")) row = button;
    ASSERT_TRUE(row);
    EXPECT_EQ(row->title(), QStringLiteral("Low-Latency Net"));
    QTest::mouseClick(row, Qt::LeftButton);
    // The start is awaited before the end: straight after the click no batch may be running yet,
    // and the second wait would then pass at once.
    ASSERT_TRUE(awaitCondition([&] { return engine.batchRunning(); }, 10000));
    ASSERT_TRUE(awaitCondition([&] { return !engine.batchRunning() && engine.busy().isEmpty(); }, 60000));

    for (const QString& key : keys)
        EXPECT_EQ(engine.stateOf(key), TweakState::applied) << key.toStdString();
    QStringList writes;
    // Calls without -w are left out. The flag is dropped, so "-w name=value" is kept as
    // "name=value"; value(0) gives an empty string for a call without arguments.
    for (const QStringList& args : MacSim::argumentsOf(QStringLiteral("sysctl")))
        if (args.value(0) == QLatin1String("-w")) writes << args.mid(1).join(QLatin1Char(' '));
    EXPECT_EQ(writes.size(), 3) << writes.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(
        writes.join(QLatin1Char(' ')).contains(QStringLiteral("net.inet.tcp.autorcvbufmax=16777216")));

    // The batch's sentence shows, then goes after the window's own wait.
    ASSERT_TRUE(engine.lastMessage().has_value());
    ASSERT_TRUE(awaitCondition([&] { return view.statusLine()->isVisible(); }, 10000));
    EXPECT_EQ(view.statusText()->fullText(), *engine.lastMessage());
    // The engine drops the message first and the view follows, so each gets its own wait.
    ASSERT_TRUE(awaitCondition([&] { return !engine.lastMessage().has_value(); }, 10000));
    EXPECT_TRUE(awaitCondition([&] { return !view.statusLine()->isVisible(); }, 10000));
}

} // namespace
