#pragma once
// The benchmark's four measurements and the pieces they are made of.

#include <QString>
#include <QtGlobal>
#include <initializer_list>

// Where every measurement adds a value taken from the result of its work, once its clock has
// stopped, so a test can tell the work was done (the compiler barriers in Bench.cpp keep the
// optimiser from dropping it). Nothing reads it but tests; measurements never overlap, so no lock.
namespace BenchSink {
extern volatile double value;
// value = value + amount (compound assignment to a volatile is deprecated).
void add(double amount);
} // namespace BenchSink

// The four fixed measurements of the benchmark. Each does a fixed amount of work, times only
// that work on the monotonic clock and returns a score where larger is better. They block for
// seconds: call them off the main thread, one at a time.
namespace Bench {

// Millions of square-root chain iterations per second on one thread.
double singleCore();
// Millions of iterations per second of one chain per active processor, all at once.
double multiCore();
// 1536 / seconds of one 256 MiB memory copy.
double memoryBandwidth();
// MiB per second of writing a 128 MiB file and reading it back, the two timed apart.
double disk();

// ---- pieces, public so they can be checked ----

// One timed section: two readings of the monotonic clock in nanoseconds.
struct Span {
    quint64 before = 0;
    quint64 after = 0;
};

// work / seconds / scale, where seconds is the sum of the sections (each after − before in
// unsigned 64-bit nanoseconds); 0 when those seconds are not above 0 or the work failed.
double score(double work, double scale, std::initializer_list<Span> sections, bool succeeded = true);

// The square-root chain: for i = 1 … iterations, x = sqrt(x + i) and acc += fmod(x, 7).
// Returns acc.
double squareRootChain(double x, qint64 iterations);

// The monotonic clock in nanoseconds.
quint64 now();

// The disk measurement's scratch file: <temp>/zenlar-bench-<pid>.bin.
QString scratchPath();
// Removes what a run killed during its disk stage left: the user's own regular files
// "zenlar-bench-<pid>.bin*" in the scratch file's folder whose pid is neither this process nor
// a running one. Not part of any measurement: the engine calls it before the disk stage.
void removeStaleScratchFiles();

inline constexpr qint64 kSingleCoreIterations = 30'000'000;
inline constexpr qint64 kWorkerIterations = 15'000'000;
inline constexpr qsizetype kMemoryBytes = 268'435'456; // 256 MiB
inline constexpr quint64 kMemoryWord = 0x5A5A5A5A;     // 1,515,870,810
inline constexpr qsizetype kDiskBytes = 134'217'728;   // 128 MiB

} // namespace Bench
