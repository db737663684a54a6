#pragma once
// The end of a run whose memory ran out: one message on standard error,
// status 20, and never a solution line.
namespace pmc {

[[noreturn]] void outOfMemory();

// Makes GMP's allocations end the run through outOfMemory() instead of
// GMP's own abort, so that exhausting memory inside the count arithmetic
// ends like any other exhausted allocation.
void installGmpAllocators();

// Bounds the process's address space by the machine's physical memory when
// no tighter bound is set (ulimit -v). The component cache never evicts, so
// a long run may ask for ever more memory; the system grants it on credit
// (overcommit) and then kills the process without a word once the pages
// are used. With the bound, the allocation that would pass the physical
// memory fails instead, and the run ends through outOfMemory() or the cache's
// own message. Not applied in sanitizer builds, whose runtime reserves far
// more address space than it uses.
void capAddressSpace();

}  // namespace pmc
