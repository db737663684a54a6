#pragma once
// The flag a count polls at its safe points. A signal handler sets it (the
// program), a watcher thread (the library's time limit) or any thread of
// the caller. A lock-free atomic may be stored from a signal handler, and
// reading it from another thread is no data race, as it would be for a
// volatile sig_atomic_t.
#include <atomic>

namespace pmc {

typedef std::atomic<int> StopSignal;
static_assert(ATOMIC_INT_LOCK_FREE == 2, "the stop flag must be lock-free to be set from a signal handler");

// Whether a stop was asked for (0: no; else the signal or 1). Relaxed: the
// flag carries no data, a poll a few instructions late is harmless.
inline bool stopAsked(const StopSignal* flag) { return flag != nullptr && flag->load(std::memory_order_relaxed) != 0; }

}  // namespace pmc
