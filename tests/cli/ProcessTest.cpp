/*
 * Checks behaviour that concerns the whole process: the clock, the bound on address space, and the
 * way a run ends when memory is exhausted. Code that replaces GMP's allocators, sets resource
 * limits or ends the process runs inside runCaptured, so its effects stay in a child and the test
 * looks only at the captured status and text.
 */
#include <gmp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "cli/OutOfMemory.h"
#include "common/Sanitizer.h"
#include "core/Clock.h"
#include "core/CountTypes.h"
#include "core/OptionManager.h"
#include "counting/CountPipeline.h"
#include "io/Capture.h"

using namespace pmc;
using namespace pmc_test;

TEST(Clock, WallClockSecondsSinceTheFirstCall) {
    double first = cpuTime();
    EXPECT_GE(first, 0.0);
    // Half a second tolerates a slow machine yet rules out a clock counting from boot or from the
    // epoch.
    EXPECT_LT(first, 0.5);
    usleep(30000);  // sleeping uses no processor time: a processor clock would not move
    double second = cpuTime();
    // Allows 5 ms less than the 30 ms slept.
    EXPECT_GE(second - first, 0.025);
}


TEST(OutOfMemory, GmpAllocationFailureEndsWithStatusTwenty) {
#ifdef PMC_ASAN
    GTEST_SKIP() << "the sanitizer's allocator aborts on impossible sizes";
#else
    Captured r = runCaptured([] {
        installGmpAllocators();
        void* (*alloc)(size_t);
        mp_get_memory_functions(&alloc, nullptr, nullptr);
        std::printf("c before\n");
        // Far more than any address space can provide, so the allocation must fail. If the call
        // returned, the "s 1" line would appear and break the comparison of the output.
        alloc(SIZE_MAX / 2);
        std::printf("s 1\n");
    });
    EXPECT_EQ(r.status, 20);
    EXPECT_EQ(r.out, "c before\n");
    EXPECT_EQ(r.err, "ERROR! Out of memory.\n");
#endif
}

TEST(OutOfMemory, AddressSpaceBoundedByPhysicalMemory) {
#ifdef PMC_ASAN
    GTEST_SKIP() << "not applied in sanitizer builds";
#else
    unsigned long long physical = (unsigned long long)sysconf(_SC_PHYS_PAGES) * sysconf(_SC_PAGESIZE);
    // Children, so that the bound does not stay on the test program.
    Captured unbounded = runCaptured([] {
        struct rlimit none = {RLIM_INFINITY, RLIM_INFINITY};
        setrlimit(RLIMIT_AS, &none);
        capAddressSpace();
        struct rlimit lim;
        getrlimit(RLIMIT_AS, &lim);
        // Prints the soft limit and whether the hard one is still infinite. With 4194304 pages of
        // 4096 bytes, the expected text is "17179869184 1".
        std::printf("%llu %d", (unsigned long long)lim.rlim_cur, lim.rlim_max == RLIM_INFINITY);
    });
    EXPECT_EQ(unbounded.out, std::to_string(physical) + " 1");
    // A tighter bound set by the user stays.
    Captured tighter = runCaptured([] {
        // 4 GiB, which is the tighter bound only on a machine with more physical memory than that.
        struct rlimit user = {1ULL << 32, RLIM_INFINITY};
        setrlimit(RLIMIT_AS, &user);
        capAddressSpace();
        struct rlimit lim;
        getrlimit(RLIMIT_AS, &lim);
        std::printf("%llu", (unsigned long long)lim.rlim_cur);
    });
    EXPECT_EQ(tighter.out, std::to_string(1ULL << 32));
#endif
}

// GMP allocations above 20 kB end the run like exhausted memory.
static void* smallOnlyAlloc(size_t bytes) {
    // GMP does not check for a null result, so a refused request has to end the process here.
    if (bytes > 20000) outOfMemory();
    return std::malloc(bytes);
}
static void* smallOnlyRealloc(void* ptr, size_t, size_t bytes) {
    if (bytes > 20000) outOfMemory();
    return std::realloc(ptr, bytes);
}
static void freeAny(void* ptr, size_t) { std::free(ptr); }

TEST(OutOfMemory, NoSolutionLineWhenTheCountCannotBeWritten) {
    // 100 free projected variables weighing 1e300 (positive) and 1: the
    // count has about 30000 digits. Its 12 kB binary form fits under the
    // bound, its decimal text does not.
    Captured r = runCaptured([] {
        // Must precede GMP's first allocation, so that each block is resized and freed by the
        // functions matching the one that made it.
        mp_set_memory_functions(smallOnlyAlloc, smallOnlyRealloc, freeAny);
        vec<vec<Lit> > clauses;
        vec<double> weights;
        vec<bool> projected;
        for (int v = 0; v < 100; v++) {
            weights.push(1e300);
            weights.push(1);
            projected.push(true);
        }
        OptionManager opts(true, true, false, true, true, "VSADS", "TRUE", "YES");
        CountSettings settings;
        settings.preprocess = false;
        settings.report = true;
        countFormula(clauses, weights, projected, opts, settings);
    });
    EXPECT_EQ(r.status, 20);
    EXPECT_EQ(r.err, "ERROR! Out of memory.\n");
    // Shows at most the last 300 characters. The size test is needed because the subtraction is
    // unsigned and would wrap for a shorter output.
    EXPECT_EQ(r.out.find("\ns"), std::string::npos) << r.out.substr(r.out.size() > 300 ? r.out.size() - 300 : 0);
}
