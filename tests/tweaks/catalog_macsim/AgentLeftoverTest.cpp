// The temporary file that a killed install left beside the weekly agent.
#include "SimMac.h"
#include "core/CommandRunner.h"
#include "core/ShellQuote.h"
#include "tweaks/AdBlockManager.h"

#include <QFileInfo>

namespace {

using AdBlockAgentLeftover = MacSimTest;

// Plants a stray file beside the current agent plist and another beside the former one, then
// checks that an install clears only the first.
TEST_F(AdBlockAgentLeftover, GoesWithTheNextInstall) {
    TemporaryHome home;
    const AdBlockManager m;
    const QString leftover = m.agentPlistPath() + QStringLiteral(".mK3pQa");
    // Same suffix on a different base name: cleanup has to go by the current plist's name, not by
    // the suffix alone.
    const QString formerAgents = m.formerAgentPlistPath() + QStringLiteral(".mK3pQa");
    sim::write(leftover, "<?xml");
    sim::write(formerAgents, "<?xml");

    EXPECT_TRUE(AdBlockManager::installOffMain(m.scriptPath(), m.agentPlistPath(), m.supportDir(),
                                               m.launchAgentDir()));
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_TRUE(QFileInfo::exists(formerAgents));
    // EXPECT failures don't end the test, so this unload still runs after one, and while home is
    // in scope.
    CommandRunner::shell(QStringLiteral("launchctl unload ") + shellQuote(m.agentPlistPath()));
}

} // namespace
