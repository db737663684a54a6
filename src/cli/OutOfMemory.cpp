#include "cli/OutOfMemory.h"

#include <gmp.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ExitStatus.h"
#include "core/MemoryLimit.h"

namespace pmc {

void outOfMemory() {
    std::fflush(stdout);
    std::fprintf(stderr, "ERROR! Out of memory.\n");
    std::exit(EXIT_OUT_OF_MEMORY);
}

#if defined(__SANITIZE_ADDRESS__)
#define PMC_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PMC_SANITIZED_BUILD 1
#endif
#endif

// The counts are products and sums of a few limbs made and dropped at every
// node of the search, which makes GMP call malloc and free millions of
// times. Freed blocks of up to kPooledBytes are kept on one list per exact
// size (GMP sizes are whole limbs) and handed out again for that size. A
// block on the list of size s holds at least s bytes whoever allocated it,
// so blocks GMP got before these functions were installed may join the
// lists too. Each thread has its own lists (counts run side by side on
// threads share nothing), and a thread that ends returns its blocks to
// malloc; a block freed by another thread than the one that made it just
// joins that thread's lists. Sanitizer builds skip the lists so that they
// see every misuse.
static const size_t kPooledBytes = 64;
struct PooledBlock {
    PooledBlock* next;
};
static thread_local PooledBlock* pooled[kPooledBytes / 8 + 1];
static thread_local bool poolReleaseArmed = false;

// Frees the blocks of the thread's lists when the thread ends. Reached only
// once per thread (its first pooled free), so that the lists themselves
// stay plain thread-local words, with no construction check on every use.
struct PoolRelease {
    ~PoolRelease() {
        for (PooledBlock*& head : pooled)
            while (head != nullptr) {
                PooledBlock* b = head;
                head = b->next;
                std::free(b);
            }
    }
};

__attribute__((noinline)) static void armPoolRelease() {
    static thread_local PoolRelease release;
    (void)release;
    poolReleaseArmed = true;
}

static inline bool poolable(size_t bytes) {
#ifdef PMC_SANITIZED_BUILD
    (void)bytes;
    return false;
#else
    return bytes >= sizeof(PooledBlock) && bytes <= kPooledBytes && bytes % 8 == 0;
#endif
}

static void* gmpAlloc(size_t bytes) {
    if (poolable(bytes) && pooled[bytes / 8] != nullptr) {
        PooledBlock* b = pooled[bytes / 8];
        pooled[bytes / 8] = b->next;
        return b;
    }
    void* p = std::malloc(bytes);
    if (p == nullptr) outOfMemory();
    return p;
}

static void gmpFree(void* ptr, size_t bytes) {
    if (ptr != nullptr && poolable(bytes)) {
        if (!poolReleaseArmed) armPoolRelease();
        PooledBlock* b = static_cast<PooledBlock*>(ptr);
        b->next = pooled[bytes / 8];
        pooled[bytes / 8] = b;
        return;
    }
    std::free(ptr);
}

static void* gmpRealloc(void* ptr, size_t oldBytes, size_t bytes) {
    if (poolable(oldBytes) || poolable(bytes)) {
        if (oldBytes == bytes) return ptr;
        void* p = gmpAlloc(bytes);
        std::memcpy(p, ptr, oldBytes < bytes ? oldBytes : bytes);
        gmpFree(ptr, oldBytes);
        return p;
    }
    void* p = std::realloc(ptr, bytes);
    if (p == nullptr) outOfMemory();
    return p;
}

void installGmpAllocators() { mp_set_memory_functions(gmpAlloc, gmpRealloc, gmpFree); }

void capAddressSpace() {
#ifndef PMC_SANITIZED_BUILD
    rlim_t physical = (rlim_t)physicalMemoryBytes();
    if (physical == 0) return;
    struct rlimit lim;
    if (getrlimit(RLIMIT_AS, &lim) != 0) return;
    if (lim.rlim_cur != RLIM_INFINITY && lim.rlim_cur <= physical) return;
    lim.rlim_cur = lim.rlim_max != RLIM_INFINITY && lim.rlim_max < physical ? lim.rlim_max : physical;
    setrlimit(RLIMIT_AS, &lim);
#endif
}

}  // namespace pmc
