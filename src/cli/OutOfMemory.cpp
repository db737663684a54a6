#include "cli/OutOfMemory.h"

#include <gmp.h>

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

}  // namespace pmc
