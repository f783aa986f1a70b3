/*
 * Maps a private block of memory as the calling thread's alternate signal stack and gives it back
 * when the thread ends. One thread_local object does both: its constructor runs at the thread's
 * first call, its destructor at thread exit.
 */
#include "platform/SignalStack.h"

#include <algorithm>
#include <csignal>
#include <sys/mman.h>

namespace {

class ThreadStack {
public:
    ThreadStack() {
        stack_t current{};
        if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
        const size_t size = std::max<size_t>(size_t{64} * 1024, SIGSTKSZ);
        void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) return;
        stack_t alt{};
        alt.ss_sp = memory;
        alt.ss_size = size;
        if (::sigaltstack(&alt, nullptr) != 0) {
            ::munmap(memory, size);
            return;
        }
        // Set only once the kernel has accepted the stack, so a null m_memory tells the destructor
        // that this object installed nothing and has nothing to undo.
        m_memory = memory;
        m_size = size;
    }

    ~ThreadStack() {
        if (!m_memory) return;
        // At the thread's end: no late signal may land on memory that is given back.
        stack_t current{};
        if (::sigaltstack(nullptr, &current) != 0 || current.ss_sp != m_memory) return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        if (::sigaltstack(&off, nullptr) == 0) ::munmap(m_memory, m_size);
    }

    ThreadStack(const ThreadStack&) = delete;
    ThreadStack& operator=(const ThreadStack&) = delete;

private:
    void* m_memory = nullptr;
    size_t m_size = 0;
};

} // namespace

void SignalStack::ensureForThisThread() {
    thread_local ThreadStack stack;
}
