// Stopping, disabling and enabling jobs: the control half of ServicesManager.

#include "managers/ServicesManager.h"

#include "core/Background.h"
#include "core/Brand.h"
#include "core/Log.h"
#include "managers/ServicesCommands.h"

#include <QFuture>

#include <memory>

namespace {

QString yesNo(bool flag) {
    return flag ? QStringLiteral("yes") : QStringLiteral("no");
}

} // namespace

QFuture<CommandResult> ServicesManager::run(const QString& line, bool admin) {
    return Background::task([line, runner = admin ? m_env.admin : m_env.shell] { return runner(line); });
}

bool ServicesManager::guardControllable(const LaunchService& job) {
    if (job.kind != ServiceKind::security) return true;
    m_lastMessage = job.displayName() + QStringLiteral(" is a security/management agent — ") +
                    Brand::productName() + QStringLiteral(" won't change it.");
    Log::audit(QStringLiteral("service.blocked"),
               {{QStringLiteral("label"), job.label}, {QStringLiteral("kind"), rawValue(job.kind)}},
               Log::Outcome::skipped);
    emit changed();
    return false;
}

QFuture<ServicesManager::Outcome> ServicesManager::noteCancelled(const QString& event,
                                                                 const QMap<QString, QString>& fields,
                                                                 const QString& id) {
    m_lastMessage = QStringLiteral("Cancelled.");
    Log::audit(event, fields, Log::Outcome::cancelled);
    m_busy.remove(id);
    emit changed();
    return Background::ready(Outcome::cancelled);
}

QFuture<ServicesManager::Outcome> ServicesManager::stop(const LaunchService& job) {
    assertMainThread();
    if (!guardControllable(job)) return Background::ready(Outcome::blocked);
    const QString id = job.id();
    m_busy.insert(id);
    emit changed();

    return run(ServicesCommands::stopCommand(job), job.domain == ServiceDomain::system)
        .then(
            this,
            [this, job, id](const CommandResult& result) -> QFuture<Outcome> {
                if (result.userCancelled()) {
                    return noteCancelled(QStringLiteral("service.stop"),
                                         {{QStringLiteral("label"), job.label},
                                          {QStringLiteral("domain"), rawValue(job.domain)}},
                                         id);
                }
                return scan().then(this, [this, job, id, result] {
                    const auto it = std::find_if(m_services.begin(), m_services.end(),
                                                 [&](const LaunchService& s) { return s.id() == id; });
                    const bool stillRunning = it != m_services.end() && it->pid.has_value();
                    // Without the domain's state every pid looks gone; that proves nothing.
                    const bool stopped = !stillRunning && domainRead(job.domain);
                    m_lastMessage =
                        stopped
                            ? job.displayName() +
                                  QStringLiteral(
                                      " stopped. It will start again at login — use Disable to prevent that.")
                            : QStringLiteral("Couldn't stop ") + job.displayName() + QStringLiteral(". ") +
                                  result.detail();
                    const Log::Outcome outcome = stopped ? Log::Outcome::ok : Log::Outcome::failed;
                    Log::audit(QStringLiteral("service.stop"),
                               {{QStringLiteral("label"), job.label},
                                {QStringLiteral("domain"), rawValue(job.domain)},
                                {QStringLiteral("exit"), QString::number(result.exitCode)}},
                               outcome);
                    m_busy.remove(id);
                    emit changed();
                    return stopped ? Outcome::ok : Outcome::failed;
                });
            })
        .unwrap();
}

QFuture<ServicesManager::Outcome> ServicesManager::setEnabled(const LaunchService& job, bool enabled,
                                                              bool rescan) {
    assertMainThread();
    if (!guardControllable(job)) return Background::ready(Outcome::blocked);
    const QString id = job.id();
    m_busy.insert(id);
    emit changed();

    struct Verdict {
        CommandResult result;
        DomainState state;
    };
    const QString line =
        enabled ? ServicesCommands::enableCommand(job) : ServicesCommands::disableCommand(job);
    const QString domain = domainTarget(job.domain);
    return run(line, job.domain == ServiceDomain::system)
        .then(this,
              [this, job, id, enabled, rescan, domain](CommandResult result) -> QFuture<Outcome> {
                  if (result.userCancelled()) {
                      return noteCancelled(
                          QStringLiteral("service.setEnabled"),
                          {{QStringLiteral("label"), job.label}, {QStringLiteral("enabled"), yesNo(enabled)}},
                          id);
                  }
                  auto verdict = std::make_shared<Verdict>();
                  verdict->result = std::move(result);
                  QFuture<void> read =
                      Background::task([domain, readTool = m_env.readTool, reads = m_env.reads] {
                          ToolReader reader(readTool, reads);
                          return domainState(domain, reader);
                      }).then(this, [verdict](DomainState state) { verdict->state = std::move(state); });
                  if (rescan) read = read.then(this, [this] { return scan(); }).unwrap();
                  return read.then(this, [this, job, id, enabled, verdict] {
                      const DomainState& state = verdict->state;
                      // A failed read knows nothing of the overrides, so it cannot confirm either way.
                      const bool ok = state.read && state.disabled.contains(job.label) == !enabled;
                      if (ok) {
                          m_lastMessage = job.displayName() +
                                          (enabled ? QStringLiteral(" enabled and started.")
                                                   : QStringLiteral(" disabled — it won't start at login."));
                      } else {
                          m_lastMessage = (enabled ? QStringLiteral("Couldn't enable ")
                                                   : QStringLiteral("Couldn't disable ")) +
                                          job.displayName() + QStringLiteral(". ") + verdict->result.detail();
                      }
                      Log::audit(QStringLiteral("service.setEnabled"),
                                 {{QStringLiteral("label"), job.label},
                                  {QStringLiteral("domain"), rawValue(job.domain)},
                                  {QStringLiteral("enabled"), yesNo(enabled)},
                                  {QStringLiteral("exit"), QString::number(verdict->result.exitCode)}},
                                 ok ? Log::Outcome::ok : Log::Outcome::failed);
                      m_busy.remove(id);
                      emit changed();
                      return ok ? Outcome::ok : Outcome::failed;
                  });
              })
        .unwrap();
}

QFuture<void> ServicesManager::disableAll(ServiceKind kind) {
    assertMainThread();
    if (kind == ServiceKind::security) return Background::ready();

    struct Batch {
        ServiceKind kind;
        QList<LaunchService> targets;
        qint64 disabled = 0;
        bool cancelled = false;
    };
    auto batch = std::make_shared<Batch>();
    batch->kind = kind;
    for (const LaunchService& job : std::as_const(m_services))
        if (job.kind == kind && !job.disabled) batch->targets.append(job);

    if (batch->targets.isEmpty()) {
        m_lastMessage = QStringLiteral("Nothing to disable in ") + title(kind) + QStringLiteral(".");
        emit changed();
        return Background::ready();
    }
    Log::audit(QStringLiteral("service.disableAll.begin"),
               {{QStringLiteral("kind"), rawValue(kind)},
                {QStringLiteral("count"), QString::number(batch->targets.size())}});

    // One job after another; a dismissed prompt ends the walk.
    return Background::each(this, batch->targets,
                            [this, batch](const LaunchService& job) {
                                return setEnabled(job, false, false).then(this, [batch](Outcome outcome) {
                                    if (outcome == Outcome::ok) ++batch->disabled;
                                    if (outcome == Outcome::cancelled) batch->cancelled = true;
                                    return !batch->cancelled;
                                });
                            })
        .then(this, [this] { return scan(); })
        .unwrap()
        .then(this, [this, batch] {
            qint64 remaining = 0;
            for (const LaunchService& job : std::as_const(m_services))
                if (job.kind == batch->kind && !job.disabled) ++remaining;
            Log::Outcome outcome = Log::Outcome::ok;
            if (batch->cancelled) {
                m_lastMessage = QStringLiteral("Cancelled after disabling ") +
                                QString::number(batch->disabled) + QStringLiteral(" of ") +
                                QString::number(batch->targets.size()) + QStringLiteral(".");
                outcome = Log::Outcome::cancelled;
            } else {
                QString sentence = title(batch->kind) + QStringLiteral(": ") +
                                   QString::number(batch->disabled) + QStringLiteral(" disabled");
                if (remaining > 0) {
                    sentence +=
                        QStringLiteral(", ") + QString::number(remaining) + QStringLiteral(" couldn't be");
                    outcome = Log::Outcome::failed;
                }
                m_lastMessage = sentence + QStringLiteral(".");
            }
            Log::audit(QStringLiteral("service.disableAll"),
                       {{QStringLiteral("kind"), rawValue(batch->kind)},
                        {QStringLiteral("disabled"), QString::number(batch->disabled)},
                        {QStringLiteral("remaining"), QString::number(remaining)}},
                       outcome);
            emit changed();
        });
}
