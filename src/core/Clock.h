#pragma once
namespace pmc {

// Seconds of wall-clock time since the first call; the first call returns ~0.
double cpuTime();

}  // namespace pmc
