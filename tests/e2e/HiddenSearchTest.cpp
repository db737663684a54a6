// -hidden: each way of counting the hidden variables gives the same count,
// and AUTO says when it turns from the projected counter to the model
// counter alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/RunProgram.h"

using namespace pmc_test;

namespace {

const std::string kData = PMCOUNT_TEST_DATA "/e2e/";
const std::string kSwitch =
    "c The projected counter reached 1 recursive calls: the count starts again with the model counter alone\n";

}  // namespace

TEST(HiddenSearch, EveryWayCountsTheSame) {
    struct Case {
        std::vector<std::string> args;
        const char* solution;
        bool switched;
    };
    // (x1 ∨ h) ∧ (x2 ∨ ¬h) over x1, x2: 3; without preprocessing, AUTO's
    // budget of one call is spent at the projected counter's second call.
    const std::string two = kData + "two-selectors.cnf", unsat = kData + "unsat.cnf", proj = "-fpv=" + kData + "proj12.txt";
    const Case cases[] = {
        {{two, proj}, "\ns 3\n", false},
        {{two, proj, "-hidden=SELECTORS", "-no-pre"}, "\ns 3\n", false},
        {{two, proj, "-hidden=DIRECT", "-no-pre"}, "\ns 3\n", false},
        {{two, proj, "-hidden=DIRECT"}, "\ns 3\n", false},
        {{two, proj, "-hiddenCalls=1", "-no-pre"}, "\ns 3\n", true},
        {{two, proj, "-hidden=SELECTORS", "-hiddenCalls=1", "-no-pre"}, "\ns 3\n", false},
        {{unsat, proj, "-hidden=DIRECT", "-no-pre"}, "\ns 0\n", false},
        {{unsat, proj, "-hiddenCalls=1", "-no-pre"}, "\ns 0\n", false},
    };
    for (const Case& c : cases) {
        Outcome r = runPmcount(c.args);
        std::string what = c.args.size() > 2 ? c.args[2] + (c.args.size() > 3 ? " " + c.args[3] : "") : "default";
        EXPECT_EQ(r.status, 0) << what << r.err;
        EXPECT_NE(r.out.find(c.solution), std::string::npos) << what << r.out;
        EXPECT_EQ(r.out.find(kSwitch) != std::string::npos, c.switched) << what << r.out;
        // The option block once, even after a switch.
        EXPECT_EQ(r.out.find("c Caching:"), r.out.rfind("c Caching:")) << what << r.out;
    }
}
