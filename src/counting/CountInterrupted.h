#pragma once
// Thrown by the counters at a safe point once a stop was asked for (a time
// limit, a signal): the recursion unwinds without a count, and the driver
// reports the statistics as far as the search got.
namespace pmc {

struct CountInterrupted {};

}  // namespace pmc
