// -cacheMB on a count whose caches need more than 1 MB: the same count and
// search figures up to the evictions, which the statistics report; without
// the option the default budget (derived from the memory) evicts nothing.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "cli/RunProgram.h"

using namespace pmc_test;

namespace {

// The figure of each "c Number of cache evictions" line, in report order
// (the model counter's block, then the projected counter's).
std::vector<long> evictions(const std::string& out) {
    std::vector<long> found;
    std::regex line("c Number of cache evictions: ([0-9]+)\n");
    for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it)
        found.push_back(std::stol((*it)[1]));
    return found;
}

}  // namespace

TEST(CacheBudget, OneMegabyteEvictsAndCountsTheSame) {
    const std::string data = PMCOUNT_TEST_DATA "/e2e/";
    std::vector<std::string> args = {data + "cache-budget.cnf", "-fpv=" + data + "cache-budget.proj", "-no-pre"};
    Outcome unbounded = runPmcount(args);
    args.push_back("-cacheMB=1");
    Outcome bounded = runPmcount(args);
    ASSERT_EQ(unbounded.status, 0) << unbounded.err;
    ASSERT_EQ(bounded.status, 0) << bounded.err;
    EXPECT_NE(unbounded.out.find("\ns 4039651360\n"), std::string::npos) << unbounded.out;
    EXPECT_NE(bounded.out.find("\ns 4039651360\n"), std::string::npos) << bounded.out;
    EXPECT_EQ(evictions(unbounded.out), (std::vector<long>{0, 0}));
    std::vector<long> ev = evictions(bounded.out);
    ASSERT_EQ(ev.size(), 2u) << bounded.out;
    EXPECT_GT(ev[0], 1000) << bounded.out;
    EXPECT_EQ(bounded.err, "");
}
