#pragma once

// A fatal signal's handler runs on a stack of its own (SA_ONSTACK), so that a stack overflow
// still leaves it room. Such a stack belongs to one thread: every thread that runs the
// system's work calls this when it starts, or before each task on a pool's thread.
class SignalStack {
public:
    SignalStack() = delete;

    // Gives the calling thread its own signal stack, once per thread; a thread that already has
    // one (a sanitizer's, say) keeps it. Later calls on the same thread cost next to nothing.
    static void ensureForThisThread();
};
