#pragma once
// How much memory the process may use, for the checks made before large
// allocations.
namespace pmc {

// The machine's physical memory in bytes, 0 when unknown.
unsigned long long physicalMemoryBytes();

// The physical memory, or the address-space limit (ulimit -v) when lower;
// 0 when neither is known.
unsigned long long memoryLimitBytes();

// The default budget of the component caches: half of what the memory
// limit leaves beyond the memory in use when the count starts (the address
// space under an address-space limit, else the resident memory). The
// other half is for what grows besides the caches (the solvers' learnt
// clauses, the counts being made, the recursion's scratch) and for the
// word arrays' growth steps. 0 when the limit is unknown (no bound).
unsigned long long defaultCacheBudgetBytes();

}  // namespace pmc
