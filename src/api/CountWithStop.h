#pragma once
// pmcount::count with one more stop flag, for the C interface, whose callers
// may set a sig_atomic_t of their own in a signal handler.
#include <csignal>

#include "pmcount/pmcount.hpp"

namespace pmcount {

// As count(problem, options), stopped also once *stopSignal (when given) is
// non-zero.
Result countWithStop(const Problem& problem, const Options& options, const volatile std::sig_atomic_t* stopSignal);

}  // namespace pmcount
