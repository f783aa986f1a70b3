#pragma once

#include "core/CommandResult.h"
#include "core/ReadLimit.h"
#include "core/Runner.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

// The only place that starts other programs. Every run blocks its caller until the process has
// ended, so callers run it on a background thread. No state is kept between calls.
class CommandRunner {
public:
    CommandRunner() = delete;

    // /bin/zsh -c <command> as the logged-in user.
    static CommandResult shell(const QString& command);
    // The same with a time limit: the shell runs in a process group of its own, and at the limit
    // the whole group gets SIGTERM, then SIGKILL two seconds later. The pipes are still read and
    // the exit awaited for at most two more seconds; then the run stops waiting whether or not
    // the processes are gone (a root one may refuse the signals, one that left the group may
    // hold the pipes), logs an ERROR line naming the command, and reaps it whenever it ends.
    // The result is a failure saying the command was stopped. (A second name, not an overload,
    // so &CommandRunner::shell stays one function for the runners that hold it.)
    static CommandResult shellWithin(const QString& command, std::chrono::seconds timeLimit);
    // shellWithin with a limit of any length (tests wait milliseconds), and a Runner bound to it.
    static CommandResult shellFor(const QString& command, std::chrono::milliseconds timeLimit);
    static Runner shellRunner(std::chrono::milliseconds timeLimit);

    // The bounds of a read a scan makes of a tool: a time limit, and a cap on each output far
    // above anything the tool prints, so that a flood cannot fill the memory.
    struct ReadBounds {
        std::chrono::milliseconds timeLimit;
        qint64 outputCap = kReadOutputCap;
    };
    static constexpr qint64 kReadOutputCap = qint64{16} * 1024 * 1024;

    // A scan's read of a tool: the command line as shell runs it, stopped as shellWithin says at
    // the time limit, and at once (its whole group killed) when either output passes the cap,
    // with `capped` set and the output read up to the cap. The exit code is that of the first
    // command of the line's last pipeline (zsh's pipestatus), so that a tool that could not
    // run or died is not hidden by the awk that ends its pipeline. (ToolRead.cpp)
    static CommandResult readTool(const QString& command, ReadBounds bounds);

    // The limits of the administrator road: the probe that picks the road, a run through
    // sudo -n, and a run behind the password prompt.
    struct AdminLimits {
        std::chrono::milliseconds probe = kReadTimeLimit;
        std::chrono::milliseconds passwordless = kChangeTimeLimit;
        std::chrono::milliseconds prompt = kPromptTimeLimit;
    };

    // True when sudo runs the shell as root without a password; asked anew at every call. A
    // probe stopped at its limit (kReadTimeLimit here) reads as false.
    static bool hasPasswordlessAdmin();
    static bool hasPasswordlessAdminWithin(std::chrono::milliseconds timeLimit);

    // Runs one command line as root: silently through sudo -n when passwordless mode is in
    // force, otherwise behind the administrator password prompt (then the reactivation step).
    // admin() uses the default AdminLimits. A probe stopped at its limit takes the prompt
    // road, as a locked Mac does, and logs one line.
    static CommandResult admin(const QString& command);
    static CommandResult adminWithin(const QString& command, const AdminLimits& limits);
    static Runner adminRunner(AdminLimits limits);

    // Every root shell starts "/bin/zsh -f" (none of the user's startup files) and fixes its
    // PATH first: nothing a program of the user can write reaches a shell that runs as root.
    // The sudoers rule allows /bin/zsh alone, so "sudo env PATH=..." is no way.
    static constexpr char kRootPath[] = "export PATH=/usr/bin:/bin:/usr/sbin:/sbin";
    // kRootPath, "; " and the command line.
    static QString rootShellLine(const QString& command);

    // "<kRootPath>; /bin/echo <base64 of the UTF-8 bytes> | /usr/bin/base64 -D | /bin/zsh -f"
    static QString rootPayload(const QString& command);

    // The AppleScript source that runs the command's root payload behind the password prompt.
    static QString promptSource(const QString& command);

    // The step run after every password prompt (the application brings its window back to the
    // front). nullptr removes it. Safe to call from any thread.
    static void setReactivationStep(std::function<void()> step);

    // The two log lines around an admin run, with the command cut to 80, the output to 60 and
    // the error to 120 user-perceived characters.
    static QString adminStartLine(bool passwordless, const QString& command);
    static QString adminDoneLine(const CommandResult& result);

private:
    friend struct CommandRunnerTestAccess;

    // Runs an executable by absolute path with its arguments, no shell in between; reads both
    // pipes to end of file, then reaps the process. Standard input, environment and working
    // directory are inherited. With a time limit or an output cap the process gets a group of
    // its own, stopped as shellWithin and readTool say.
    static CommandResult run(const QString& executable, const QStringList& arguments,
                             std::optional<std::chrono::milliseconds> timeLimit = std::nullopt,
                             std::optional<qint64> outputCap = std::nullopt);

    // sudo's arguments for a root shell that runs a line beginning with kRootPath:
    // -n /bin/zsh -f -c <line>
    static QStringList sudoShellArguments(const QString& rootLine);
    // The probe's own run: sudo -n /bin/zsh -f -c '<kRootPath>; true'
    static CommandResult probePasswordless(std::chrono::milliseconds timeLimit);
    // sudo -n /bin/zsh -f -c <root payload>
    static CommandResult runPasswordless(const QString& command, std::chrono::milliseconds timeLimit);
    // osascript -e <prompt source>, then the reactivation step.
    static CommandResult runWithPrompt(const QString& command, std::chrono::milliseconds timeLimit);
    // Calls the installed reactivation step, if any.
    static void reactivate();

    // ---- passwordless mode switches and root line streaming (PasswordlessAdmin.cpp, AdminStream.cpp) ----
public:
    class StreamHandle; // core/AdminStream.h

    // Installs the sudoers drop-in /etc/sudoers.d/zenlar, always behind the password prompt
    // (then the reactivation step), within kPromptTimeLimit. The caller judges the outcome by probing
    // afterwards. A user name that does not fit a rule is refused before the prompt, and nothing is written.
    static CommandResult enablePasswordlessAdmin();
    // Removes the drop-in and the former product's one: silently through sudo -n while
    // passwordless mode holds, otherwise behind the prompt (the default AdminLimits).
    static CommandResult disablePasswordlessAdmin();
    // Starts one command line as root through sudo -n and hands each complete line of its
    // standard output to onLine (in order, never two at once); onEnd once when the process
    // has ended. Both run on threads of the stream. Nothing when passwordless mode is not in
    // force (no prompt, no log line; a probe stopped at its limit counts as not in force) or
    // the process cannot be started. The stream itself has no time limit: it runs until
    // stopped.
    static std::shared_ptr<StreamHandle> streamAdmin(const QString& command,
                                                     std::function<void(const QString&)> onLine,
                                                     std::function<void()> onEnd);

    // The script that installs the drop-in for `userName`: it is written under a name sudo
    // ignores, checked with visudo and only then moved into place.
    static QString passwordlessInstallScript(const QString& userName);
    // "/bin/rm -f /etc/sudoers.d/zenlar; /bin/rm -f /etc/sudoers.d/corvanel"
    static QString passwordlessRemoveCommand();
    // The login name of the process's user id in the user database; empty when it has none.
    static QString processUserName();
    // True only for a plain name: ASCII letters and digits, ".", "_", "-" and "'", not starting
    // with "-" and not of an alias's form (a capital, then capitals, digits and "_").
    static bool fitsSudoersRule(const QString& userName);
};
