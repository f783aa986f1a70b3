#pragma once

#include "core/CommandRunner.h"

#include <memory>
#include <sys/types.h>

// One running root stream of CommandRunner::streamAdmin. Releasing the last reference stops it.
class CommandRunner::StreamHandle {
public:
    ~StreamHandle();
    StreamHandle(const StreamHandle&) = delete;
    StreamHandle& operator=(const StreamHandle&) = delete;

    // Ends the stream from the caller's side: no onLine call starts afterwards (unless stop is
    // called from inside onLine, where the current call finishes), the reading end is closed
    // and the process (sudo) gets one terminate request if it is still running. onEnd still
    // follows once the process has ended. Idempotent.
    void stop();
    bool stopped() const;
    // The sudo process's id.
    pid_t pid() const;

    // A handle over no process, as if its process had already ended: for the tests of code
    // that keeps handles. stop() only marks it stopped.
    static std::shared_ptr<StreamHandle> inert();

    struct State;

private:
    friend class CommandRunner;
    explicit StreamHandle(std::shared_ptr<State> state);
    std::shared_ptr<State> m_state;
};
