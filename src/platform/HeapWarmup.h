#pragma once

#include <cstddef>

// The first window's backing store, and the widgets built just before it is shown, would land
// on heap pages the process has never written; on a virtual machine the first write to a page
// costs several microseconds, and a start-up writes thousands. So the process reserves that
// much heap at once and a helper thread writes to each of its pages while Qt starts; the block
// returns to the allocator just before the first window is shown, where the allocations that
// follow reuse it.
namespace HeapWarmup {

// The default window on a laptop's screen (1209 × 756 at four bytes a pixel, 3.5 MiB) and the
// panel built as it is shown. A larger first window simply does not fit and is allocated as
// usual.
inline constexpr std::size_t firstWindowBytes = std::size_t(4) << 20;

// Main thread, before the QApplication: reserves `bytes` and starts the helper (once; later
// calls do nothing). Until end(), allocations of up to twice `bytes` come from the heap rather
// than from mappings of their own, so the backing store can reuse the block.
void start(std::size_t bytes = firstWindowBytes);

// Main thread, just before the first window is shown: waits for the helper and frees the block
// (nothing when start() never ran or the block is already back).
void release();

// Main thread, once the first window has painted: the allocator's usual thresholds again.
void end();

} // namespace HeapWarmup
