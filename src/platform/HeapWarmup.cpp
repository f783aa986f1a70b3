#include "platform/HeapWarmup.h"

#include "platform/SignalStack.h"

#include <cstdlib>
#include <future>
#include <malloc.h>
#include <unistd.h>

namespace {
// glibc's values when nobody sets them (the mapping threshold then adapts by itself; once set,
// it stays where it is put).
constexpr int kDefaultMmapThreshold = 128 * 1024;
constexpr int kDefaultTrimThreshold = 128 * 1024;

// Only the main thread touches these.
bool g_started = false;
bool g_raised = false;
char* g_block = nullptr;
std::future<void> g_written;
} // namespace

void HeapWarmup::start(std::size_t bytes) {
    if (g_started || bytes == 0) return;
    g_started = true;
    // From the heap, not a mapping of its own, and not given back to the system when freed.
    mallopt(M_MMAP_THRESHOLD, int(2 * bytes));
    mallopt(M_TRIM_THRESHOLD, int(16 * bytes));
    g_raised = true;
    g_block = static_cast<char*>(std::malloc(bytes));
    if (!g_block) return;
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    // The block is the helper's alone until release() has waited for it.
    g_written = std::async(std::launch::async, [block = g_block, bytes, page] {
        SignalStack::ensureForThisThread();
        for (std::size_t at = 0; at < bytes; at += page)
            static_cast<volatile char*>(block)[at] = 0;
    });
}

void HeapWarmup::release() {
    if (!g_block) return;
    g_written.wait();
    std::free(g_block);
    g_block = nullptr;
}

void HeapWarmup::end() {
    release();
    if (!g_raised) return;
    g_raised = false;
    mallopt(M_MMAP_THRESHOLD, kDefaultMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, kDefaultTrimThreshold);
}
