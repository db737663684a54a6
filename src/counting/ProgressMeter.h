#pragma once
// Progress of a long count: one line on standard error every few seconds,
// so that a run of an hour shows how far it got. The counters call due() at
// every recursive call; the clock is read only once every 256 calls.
#include <chrono>
#include <cstdint>

namespace pmc {

struct ProgressFigures {
    uint64_t decisionNodes = 0;   // the model counter's
    uint64_t projectedCalls = 0;  // the projected counter's recursive calls
    uint64_t cacheEntries = 0;    // in both counters' caches
    uint64_t cacheBytes = 0;
    uint64_t cacheEvictions = 0;
};

class ProgressMeter {
public:
    explicit ProgressMeter(double intervalSeconds);

    bool due() {
        if ((++ticks & 255) != 0) return false;
        return std::chrono::steady_clock::now() >= next;
    }
    // Writes the line and sets the time of the next one.
    void report(const ProgressFigures& figures);
    // The line of a count split into cubes: cubes finished, being counted,
    // and in all, then the memory; sets the time of the next one.
    void reportCubes(long done, long open, long total);
    // Seconds until the next line is due (0 when due).
    double secondsToNext() const;

private:
    std::chrono::steady_clock::time_point start, next;
    std::chrono::duration<double> interval;
    uint64_t ticks = 0;
};

}  // namespace pmc
