#pragma once
// The end of a run whose memory ran out: one message on standard error,
// status 20, and never a solution line.
namespace pmc {

[[noreturn]] void outOfMemory();

// Makes GMP's allocations end the run through outOfMemory() instead of
// GMP's own abort, so that exhausting memory inside the count arithmetic
// ends like any other exhausted allocation.
void installGmpAllocators();

}  // namespace pmc
