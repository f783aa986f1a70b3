#include "core/CommandRunner.h"

#include "core/ShellQuote.h"

#include <QRegularExpression>

#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

const QString dropIn = QStringLiteral("/etc/sudoers.d/zenlar");
const QString formerDropIn = QStringLiteral("/etc/sudoers.d/corvanel");
// sudo skips files of /etc/sudoers.d whose name holds a ".", so the new file is never live
// before visudo has accepted it.
const QString pendingDropIn = QStringLiteral("/etc/sudoers.d/zenlar.new");

} // namespace

QString CommandRunner::processUserName() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // Never $USER: whoever starts the process sets it, and it would be written into the rule.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromUtf8(found->pw_name);
    return {};
}

bool CommandRunner::fitsSudoersRule(const QString& userName) {
    // sudoers reads more than one user into other names: a list ("a,b"), a group ("%staff"),
    // a negation ("!a"), an alias (capitals, digits and "_" after a capital; "ALL" is one), and
    // a blank or a line feed would end the rule. Only a plain name is written; a single quote
    // stays, shell-quoted in the script.
    static const QRegularExpression plain(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9._'][A-Za-z0-9._'-]*")));
    static const QRegularExpression alias(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Z][A-Z0-9_]*")));
    return plain.match(userName).hasMatch() && !alias.match(userName).hasMatch();
}

QString CommandRunner::passwordlessInstallScript(const QString& userName) {
    const QString rule = userName + QStringLiteral(" ALL=(root) NOPASSWD: /bin/zsh");
    const QStringList lines = {
        QStringLiteral("/bin/rm -f ") + formerDropIn,
        QStringLiteral("f=") + dropIn,
        QStringLiteral("t=") + pendingDropIn,
        QStringLiteral("/usr/bin/printf '%s\\n'   ") +
            shellQuote(QStringLiteral("# zenlar — apply admin tweaks without re-entering your password.")) +
            QStringLiteral("   ") +
            shellQuote(QStringLiteral("# Delete this file (or use zenlar > Lock Admin) to revoke.")) +
            QStringLiteral("   ") + shellQuote(rule) + QStringLiteral(R"~( > "$t")~"),
        QStringLiteral(R"~(/bin/chmod 0440 "$t")~"),
        QStringLiteral(R"~(/usr/sbin/chown root:wheel "$t")~"),
        // The prompt road drops standard output when the script fails, so INVALID goes to
        // standard error as well.
        QStringLiteral(
            R"~(if ! /usr/sbin/visudo -cf "$t" >/dev/null 2>&1; then /bin/rm -f "$t" "$f"; echo INVALID; echo INVALID >&2; exit 1; fi)~"),
        QStringLiteral(R"~(/bin/mv -f "$t" "$f")~"),
        QStringLiteral("echo OK"),
    };
    return lines.join(QLatin1Char('\n'));
}

QString CommandRunner::passwordlessRemoveCommand() {
    return QStringLiteral("/bin/rm -f ") + dropIn + QStringLiteral("; /bin/rm -f ") + formerDropIn;
}

CommandResult CommandRunner::enablePasswordlessAdmin() {
    const QString userName = processUserName();
    if (!fitsSudoersRule(userName))
        return {QString(), QStringLiteral("This account's name can't be used in a sudoers rule."), 1};
    // Always the prompt, even when passwordless mode already holds: the user confirms.
    return runWithPrompt(passwordlessInstallScript(userName), kPromptTimeLimit);
}

CommandResult CommandRunner::disablePasswordlessAdmin() {
    const QString command = passwordlessRemoveCommand();
    // The drop-in authorises its own removal.
    const AdminLimits limits;
    if (hasPasswordlessAdminWithin(limits.probe)) return runPasswordless(command, limits.passwordless);
    return runWithPrompt(command, limits.prompt);
}
