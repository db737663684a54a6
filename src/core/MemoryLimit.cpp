#include "core/MemoryLimit.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

namespace pmc {

unsigned long long physicalMemoryBytes() {
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return (unsigned long long)pages * (unsigned long long)pageSize;
}

unsigned long long memoryLimitBytes() {
    unsigned long long limit = physicalMemoryBytes();
    struct rlimit lim;
    if (getrlimit(RLIMIT_AS, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY &&
        (limit == 0 || (unsigned long long)lim.rlim_cur < limit))
        limit = lim.rlim_cur;
    return limit;
}

// Field `field` (0: the address space, 1: the resident set) of
// /proc/self/statm, in bytes; 0 when unknown.
static unsigned long long statmBytes(int field) {
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return 0;
    unsigned long long pages[2] = {0, 0};
    int read = std::fscanf(f, "%llu %llu", &pages[0], &pages[1]);
    std::fclose(f);
    long pageSize = sysconf(_SC_PAGESIZE);
    return read == 2 && pageSize > 0 ? pages[field] * (unsigned long long)pageSize : 0;
}

unsigned long long defaultCacheBudgetBytes() {
    unsigned long long limit = memoryLimitBytes();
    if (limit == 0) return 0;
    // The address space is what counts against a limit on it (ulimit -v,
    // or the cap the program sets itself). Without one (sanitizer builds
    // leave it off, and reserve terabytes of address space for their own
    // tables), the limit is the physical memory, and the resident memory
    // is what uses it.
    struct rlimit lim;
    bool capped = getrlimit(RLIMIT_AS, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY;
    unsigned long long used = statmBytes(capped ? 0 : 1);
    // Nothing left: a budget of one byte, which evicts every entry it can.
    if (used >= limit) return 1;
    unsigned long long budget = (limit - used) / 2;
    return budget > 0 ? budget : 1;
}

}  // namespace pmc
