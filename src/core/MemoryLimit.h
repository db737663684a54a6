#pragma once
// How much memory the process may use, for the checks made before large
// allocations.
namespace pmc {

// The machine's physical memory in bytes, 0 when unknown.
unsigned long long physicalMemoryBytes();

// The physical memory, or the address-space limit (ulimit -v) when lower;
// 0 when neither is known.
unsigned long long memoryLimitBytes();

}  // namespace pmc
