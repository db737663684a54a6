// The progress lines of a long count: on standard error, every 5 seconds,
// with the figures that show how far the search got; the report on standard
// output is the same as without them. The projected counter keeps the count
// long (the model counter alone, which AUTO would turn to, finishes it).
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "cli/RunProgram.h"

using namespace pmc_test;

TEST(Progress, LinesOnStandardErrorEveryFiveSeconds) {
    const std::string data = PMCOUNT_TEST_DATA "/e2e/";
    Outcome r = runPmcount({data + "long-count.cnf", "-fpv=" + data + "long-count.proj", "-timeout=7", "-progress",
                             "-hidden=SELECTORS"});
    EXPECT_EQ(r.status, 5) << r.err;
    const std::regex line(
        "c progress [0-9]+\\.[0-9] s: [0-9]+ decision nodes, [0-9]+ projected calls, cache [0-9]+ entries "
        "\\([0-9]+\\.[0-9] MB, [0-9]+ evicted\\), memory [0-9]+\\.[0-9] MB\n");
    ASSERT_FALSE(r.err.empty());
    // One line or more (a loaded machine may delay the second), all alike.
    size_t at = 0;
    int lines = 0;
    while (at < r.err.size()) {
        size_t end = r.err.find('\n', at);
        ASSERT_NE(end, std::string::npos) << r.err;
        EXPECT_TRUE(std::regex_match(r.err.substr(at, end + 1 - at), line)) << r.err.substr(at, end + 1 - at);
        at = end + 1;
        lines++;
    }
    EXPECT_GE(lines, 1);
    EXPECT_EQ(r.err.find("c progress 5.0 s: 0 decision nodes"), std::string::npos) << "no figures: " << r.err;
    EXPECT_EQ(r.out.find("c progress"), std::string::npos);
}
