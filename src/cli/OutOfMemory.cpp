#include "cli/OutOfMemory.h"

#include <gmp.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "core/ExitStatus.h"

namespace pmc {

void outOfMemory() {
    std::fflush(stdout);
    std::fprintf(stderr, "ERROR! Out of memory.\n");
    std::exit(EXIT_OUT_OF_MEMORY);
}

static void* gmpAlloc(size_t bytes) {
    void* p = std::malloc(bytes);
    if (p == nullptr) outOfMemory();
    return p;
}

static void* gmpRealloc(void* ptr, size_t, size_t bytes) {
    void* p = std::realloc(ptr, bytes);
    if (p == nullptr) outOfMemory();
    return p;
}

static void gmpFree(void* ptr, size_t) { std::free(ptr); }

void installGmpAllocators() { mp_set_memory_functions(gmpAlloc, gmpRealloc, gmpFree); }

#if defined(__SANITIZE_ADDRESS__)
#define PMC_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PMC_SANITIZED_BUILD 1
#endif
#endif

void capAddressSpace() {
#ifndef PMC_SANITIZED_BUILD
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return;
    rlim_t physical = (rlim_t)pages * (rlim_t)pageSize;
    struct rlimit lim;
    if (getrlimit(RLIMIT_AS, &lim) != 0) return;
    if (lim.rlim_cur != RLIM_INFINITY && lim.rlim_cur <= physical) return;
    lim.rlim_cur = lim.rlim_max != RLIM_INFINITY && lim.rlim_max < physical ? lim.rlim_max : physical;
    setrlimit(RLIMIT_AS, &lim);
#endif
}

}  // namespace pmc
