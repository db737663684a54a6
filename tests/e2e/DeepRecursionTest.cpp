// A count recurses once per decision level, so a formula that takes one
// decision per variable over thousands of variables needs more stack than
// a small stack limit gives: a single clause of 40,000 literals died by
// SIGSEGV under the usual 8 MB. Under a 1 MB limit, which the old counter
// overflowed past some 1,500 levels, a clause of 3,000 literals must count
// 2^3000 - 1, in one piece and on cube threads.
#include <gmp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>

#include "cli/RunProgram.h"
#include "io/TempFiles.h"

using namespace pmc_test;

TEST(DeepRecursion, ALongClauseCountsUnderASmallStackLimit) {
    const int n = 3000;
    std::string cnf = "p cnf " + std::to_string(n) + " 1\n";
    for (int v = 1; v <= n; v++) cnf += std::to_string(v) + " ";
    cnf += "0\n";
    const std::string file = writeFile("long-clause.cnf", cnf);
    mpz_t expected;
    mpz_init(expected);
    mpz_ui_pow_ui(expected, 2, n);
    mpz_sub_ui(expected, expected, 1);
    char* digits = mpz_get_str(nullptr, 10, expected);
    const std::string line = std::string("\ns ") + digits + "\n";
    free(digits);
    mpz_clear(expected);
    for (const char* threads : {"-threads=1", "-threads=2"}) {
        Outcome r = runPmcountAfter({file, "-no-pre", "-pv=NO", threads}, [] {
            struct rlimit lim = {1 << 20, 1 << 20};
            setrlimit(RLIMIT_STACK, &lim);
        });
        ASSERT_EQ(r.status, 0) << threads << r.err;
        EXPECT_NE(r.out.find(line), std::string::npos) << threads;
    }
}
