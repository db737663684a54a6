#include "core/MemoryLimit.h"

#include <sys/resource.h>
#include <unistd.h>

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

}  // namespace pmc
