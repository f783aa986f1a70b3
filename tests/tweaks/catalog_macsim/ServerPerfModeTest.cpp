// The revert of "serverperfmode" takes out its own boot argument and keeps the others.

#include "SimMac.h"
#include "core/CommandRunner.h"
#include "core/ShellQuote.h"
#include "tweaks/TweakCatalog.h"

namespace {

const Tweak& serverPerfMode() {
    const Tweak& t = TweakCatalog::all().at(41);
    EXPECT_EQ(t.key, QStringLiteral("serverperfmode"));
    return t;
}

// Runs a line as root the way the tweak does, through password-less sudo.
CommandResult asRoot(const QString& line) {
    return CommandRunner::admin(line);
}

// The value of boot-args, or nothing when the variable does not exist.
std::optional<QString> bootArgs() {
    const CommandResult r = CommandRunner::shell(QStringLiteral("nvram boot-args"));
    if (r.exitCode != 0) return std::nullopt;
    return r.output.section(QLatin1Char('\t'), 1);
}

void setBootArgs(const std::optional<QString>& value) {
    const CommandResult r = value ? asRoot(QStringLiteral("nvram boot-args=") + shellQuote(*value))
                                  : asRoot(QStringLiteral("nvram -d boot-args"));
    ASSERT_EQ(r.exitCode, 0) << r.error.toStdString();
}

} // namespace

using ServerPerfMode = MacSimTest;

TEST_F(ServerPerfMode, RevertKeepsOtherBootArguments) {
    MacSim::setKnob(QStringLiteral("sudo-nopasswd"));
    MacSim::setKnob(QStringLiteral("csrutil-status"), QStringLiteral("disabled"));
    const std::optional<QString> none;
    const struct {
        std::optional<QString> before;
        std::optional<QString> after;
    } rows[] = {
        {QStringLiteral("serverperfmode=1"), none},
        {QStringLiteral("serverperfmode=1 -v debug=0x144"), QStringLiteral("-v debug=0x144")},
        {QStringLiteral("-v serverperfmode=1 keepsyms=1 serverperfmode=1"), QStringLiteral("-v keepsyms=1")},
        {QStringLiteral("serverperfmode=10 -v"), QStringLiteral("serverperfmode=10 -v")},
        {QStringLiteral("-v"), QStringLiteral("-v")},
        {none, none},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.before.value_or(QStringLiteral("(unset)")).toStdString());
        setBootArgs(row.before);
        const CommandResult r = asRoot(serverPerfMode().revertCommand);
        EXPECT_EQ(r.exitCode, 0) << r.error.toStdString();
        EXPECT_EQ(bootArgs(), row.after);
    }

    // Apply, read, revert, read: the user's own arguments survive the round trip.
    setBootArgs(QStringLiteral("-v keepsyms=1"));
    EXPECT_EQ(asRoot(serverPerfMode().applyCommand).exitCode, 0);
    EXPECT_EQ(bootArgs(), QStringLiteral("serverperfmode=1 -v keepsyms=1"));
    EXPECT_EQ(CommandRunner::shell(serverPerfMode().statusCommand).output, QStringLiteral("ON"));
    asRoot(serverPerfMode().revertCommand);
    EXPECT_EQ(bootArgs(), QStringLiteral("-v keepsyms=1"));
    EXPECT_EQ(CommandRunner::shell(serverPerfMode().statusCommand).output, QStringLiteral("OFF"));
    setBootArgs(none);
}
