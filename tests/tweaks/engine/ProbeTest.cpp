// How a status output becomes a tweak's state.
#include "support/TweakEngineFixture.h"

#include <QLocale>

#include <clocale>

namespace {

struct ProbeRow {
    const char* output;
    const char* marker;
    bool sipRequired;
    bool sipOn;
    TweakState expected;
};

class LocaleGuard {
public:
    LocaleGuard() : m_qt(QLocale()), m_c(std::setlocale(LC_ALL, nullptr)) {}
    ~LocaleGuard() {
        QLocale::setDefault(m_qt);
        std::setlocale(LC_ALL, m_c.c_str());
    }

private:
    QLocale m_qt;
    std::string m_c;
};

} // namespace

TEST(Probe, StateFromOutputTable) {
    const ProbeRow rows[] = {
        // letters: case-insensitive containment
        {"ON", "on", false, false, TweakState::applied},
        {"on", "ON", false, false, TweakState::applied},
        {"com.apple.analyticsd disabled", "disabled", false, false, TweakState::applied},
        {"OFF", "ON", false, false, TweakState::notApplied},
        {"", "ON", false, false, TweakState::notApplied},
        // digits: a whole token must equal the marker
        {"0", "0", false, false, TweakState::applied},
        {"10", "0", false, false, TweakState::notApplied},
        {"0\n0\n0\n0", "0", false, false, TweakState::applied},
        {"kern.maxfiles: 0", "0", false, false, TweakState::applied},
        {"1\t0", "0", false, false, TweakState::applied},
        {"-1", "-1", false, false, TweakState::applied},
        {"-10", "-1", false, false, TweakState::notApplied},
        {"1", "-1", false, false, TweakState::notApplied},
        {"", "0", false, false, TweakState::notApplied},
        // a decimal marker is not numeric in this sense: containment
        {"0.001", "0.001", false, false, TweakState::applied},
        {"10.0011", "0.001", false, false, TweakState::applied},
        // needs SIP off, SIP on: the marker or unavailable, by the same rules
        {"", "ON", true, true, TweakState::unavailable},
        {"OFF", "ON", true, true, TweakState::unavailable},
        {"on", "ON", true, true, TweakState::applied},
        {"10", "0", true, true, TweakState::unavailable},
        {"0\n0", "0", true, true, TweakState::applied},
        // needs SIP off, SIP off: like any other tweak
        {"", "ON", true, false, TweakState::notApplied},
        {"OFF", "ON", true, false, TweakState::notApplied},
        {"ON", "ON", true, false, TweakState::applied},
        // SIP on does not touch a tweak that does not need it off
        {"", "ON", false, true, TweakState::notApplied},
    };
    for (const ProbeRow& row : rows) {
        Tweak t;
        t.key = QStringLiteral("t");
        t.sipRequired = row.sipRequired;
        t.appliedWhenOutputContains = QString::fromUtf8(row.marker);
        EXPECT_EQ(TweakEngine::stateFromOutput(t, row.sipOn, QString::fromUtf8(row.output)), row.expected)
            << "output \"" << row.output << "\" marker \"" << row.marker << "\" sipRequired "
            << row.sipRequired << " sipOn " << row.sipOn;
    }
}

TEST(Probe, CaseTestIgnoresTheUsersLocale) {
    LocaleGuard guard;
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    std::setlocale(LC_ALL, "tr_TR.UTF-8"); // where the machine has it
    Tweak t;
    t.appliedWhenOutputContains = QStringLiteral("disabled");
    EXPECT_EQ(TweakEngine::stateFromOutput(t, false, QStringLiteral("DISABLED")), TweakState::applied);
    t.appliedWhenOutputContains = QStringLiteral("DISABLED");
    EXPECT_EQ(TweakEngine::stateFromOutput(t, false, QStringLiteral("disabled")), TweakState::applied);
    t.appliedWhenOutputContains = QStringLiteral("RAISED");
    EXPECT_EQ(TweakEngine::stateFromOutput(t, false, QStringLiteral("limit raised")), TweakState::applied);
}

// The probe runs the status command as the user through the given runner, ignores its exit
// status and error text, and reads the trimmed output.
TEST(Probe, RunsTheStatusCommandThroughTheShell) {
    Tweak t;
    t.privilege = Privilege::admin; // status commands never need root
    t.appliedWhenOutputContains = QStringLiteral("0");
    t.statusCommand = QStringLiteral("print -u2 noise; printf '\\n  0 \\n\\n'; exit 3");
    EXPECT_EQ(TweakEngine::probe(t, false, &CommandRunner::shell), TweakState::applied);
    t.statusCommand = QStringLiteral("print 10");
    EXPECT_EQ(TweakEngine::probe(t, false, &CommandRunner::shell), TweakState::notApplied);
    t.statusCommand = QStringLiteral("/nonexistent/tool");
    t.sipRequired = true;
    EXPECT_EQ(TweakEngine::probe(t, true, &CommandRunner::shell), TweakState::unavailable);

    QStringList seen;
    TweakEngine::probe(t, false, [&seen](const QString& command) {
        seen << command;
        return CommandResult{};
    });
    EXPECT_EQ(seen, QStringList{t.statusCommand});
}
