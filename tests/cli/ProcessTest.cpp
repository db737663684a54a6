#include <gmp.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>

#include "cli/OutOfMemory.h"
#include "core/Clock.h"
#include "io/Capture.h"

using namespace pmc;
using namespace pmc_test;

TEST(Clock, WallClockSecondsSinceTheFirstCall) {
    double first = cpuTime();
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 0.5);
    usleep(30000);  // sleeping uses no processor time: a processor clock would not move
    double second = cpuTime();
    EXPECT_GE(second - first, 0.025);
}

#if defined(__SANITIZE_ADDRESS__)
#define PMC_ASAN 1
#endif

TEST(OutOfMemory, GmpAllocationFailureEndsWithStatusTwenty) {
#ifdef PMC_ASAN
    GTEST_SKIP() << "the sanitizer's allocator aborts on impossible sizes";
#else
    Captured r = runCaptured([] {
        installGmpAllocators();
        void* (*alloc)(size_t);
        mp_get_memory_functions(&alloc, nullptr, nullptr);
        std::printf("c before\n");
        alloc(SIZE_MAX / 2);
        std::printf("s 1\n");
    });
    EXPECT_EQ(r.status, 20);
    EXPECT_EQ(r.out, "c before\n");
    EXPECT_EQ(r.err, "ERROR! Out of memory.\n");
#endif
}
