/*
 * Prints progress lines on standard error and keeps the deadline for the next one. Construction
 * fixes the start time and first deadline; both reports print the seconds since that start, read
 * the memory figure afresh and move the deadline on.
 */
#include "counting/ProgressMeter.h"

#include <unistd.h>

#include <cstdio>

namespace pmc {

ProgressMeter::ProgressMeter(double intervalSeconds)
    : start(std::chrono::steady_clock::now()), interval(intervalSeconds) {
    // The interval is in fractional seconds but the clock counts whole ticks, so adding it needs
    // an explicit cast.
    next = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(interval);
}

// Resident memory of the process, in bytes (0 when unknown).
static uint64_t residentBytes() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return 0;
    unsigned long size = 0, resident = 0;
    int read = std::fscanf(f, "%lu %lu", &size, &resident);
    std::fclose(f);
    // The kernel counts in pages: 2560 resident pages of 4096 bytes give 10485760, printed as 10.0
    // MB.
    return read == 2 ? (uint64_t)resident * (uint64_t)sysconf(_SC_PAGESIZE) : 0;
}

void ProgressMeter::report(const ProgressFigures& f) {
    auto now = std::chrono::steady_clock::now();
    double elapsed = std::chrono::duration<double>(now - start).count();
    std::fprintf(stderr,
                 "c progress %.1f s: %llu decision nodes, %llu projected calls, cache %llu entries (%.1f MB, "
                 "%llu evicted), memory %.1f MB\n",
                 elapsed, (unsigned long long)f.decisionNodes, (unsigned long long)f.projectedCalls,
                 (unsigned long long)f.cacheEntries, f.cacheBytes / 1048576.0, (unsigned long long)f.cacheEvictions,
                 residentBytes() / 1048576.0);
    std::fflush(stderr);
    // Counted from now, not from the old deadline, so a late line brings no burst of catch-up
    // lines.
    next = now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(interval);
}

void ProgressMeter::reportCubes(long done, long open, long total) {
    auto now = std::chrono::steady_clock::now();
    double elapsed = std::chrono::duration<double>(now - start).count();
    std::fprintf(stderr, "c progress %.1f s: cubes %ld done, %ld open, %ld total, memory %.1f MB\n", elapsed, done,
                 open, total, residentBytes() / 1048576.0);
    std::fflush(stderr);
    // Both reports share this deadline, so either one postpones the other.
    next = now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(interval);
}

double ProgressMeter::secondsToNext() const {
    // Negative once the deadline has passed, for instance -0.3 when 0.3 s late, hence the clamp.
    double s = std::chrono::duration<double>(next - std::chrono::steady_clock::now()).count();
    return s > 0 ? s : 0;
}

}  // namespace pmc
