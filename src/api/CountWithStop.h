#pragma once
// pmcount::count with the stop flag as the counters poll it, for the C
// interface, whose callers own a sig_atomic_t rather than a StopFlag.
#include <csignal>

#include "pmcount/pmcount.hpp"

namespace pmcount {

// As count(problem, options), stopped once *stop (when given) is non-zero,
// or options.stop is requested.
Result countWithStop(const Problem& problem, const Options& options, const volatile std::sig_atomic_t* stop);

}  // namespace pmcount
