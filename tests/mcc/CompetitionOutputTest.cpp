// pmcount-mcc's output in the competition's format, line by line, for the
// four problem types, satisfiable and unsatisfiable, negative and zero
// weighted counts: one "s SATISFIABLE" or "s UNSATISFIABLE" line, then
// "c s type", the estimate ("c s neglog10-estimate" for a negative count),
// and the exact count ("int N", or "frac P/Q" and "prec-sci X" for weights
// that are not all whole), every other line a "c" comment.
#include <gtest/gtest.h>

#include "McTestUtil.h"

using namespace pmc;
using namespace pmc::mcctest;

namespace {

struct OutputCase {
    const char* what;
    const char* cnf;
    const char* block;  // from the "s" line to the end
};

const OutputCase kCases[] = {
    {"mc", "p cnf 2 1\nc t mc\n1 2 0\n",
     "s SATISFIABLE\nc s type mc\nc s log10-estimate 4.7712125471966244e-01\nc s exact arb int 3\n"},
    {"mc, unsatisfiable", "p cnf 1 2\nc t mc\n1 0\n-1 0\n",
     "s UNSATISFIABLE\nc s type mc\nc s log10-estimate -inf\nc s exact arb int 0\n"},
    {"pmc", "p cnf 3 2\nc t pmc\nc p show 1 0\n1 2 0\n-2 3 0\n",
     "s SATISFIABLE\nc s type pmc\nc s log10-estimate 3.0102999566398120e-01\nc s exact arb int 2\n"},
    {"pmc, unsatisfiable", "p cnf 2 3\nc t pmc\nc p show 1 0\n1 2 0\n-2 0\n-1 0\n",
     "s UNSATISFIABLE\nc s type pmc\nc s log10-estimate -inf\nc s exact arb int 0\n"},
    {"wmc: 0.1 + 0.2 on one free variable is 3/10",
     "p cnf 1 0\nc t wmc\nc p weight 1 0.1 0\nc p weight -1 0.2 0\n",
     "s SATISFIABLE\nc s type wmc\nc s log10-estimate -5.2287874528033762e-01\nc s exact arb frac 3/10\n"
     "c s exact arb prec-sci 3e-01\n"},
    {"wmc, negative count: -2/3 + 1/4", "p cnf 2 1\nc t wmc\nc p weight 1 -1/3 0\nc p weight -1 1/4 0\n1 2 0\n",
     "s SATISFIABLE\nc s type wmc\nc s neglog10-estimate -3.8021124171160603e-01\nc s exact arb frac -5/12\n"
     "c s exact arb prec-sci -4.1667e-01\n"},
    {"wmc, whole weights: an integer count, negative", "p cnf 2 1\nc t wmc\nc p weight 1 3 0\nc p weight -1 -7 0\n1 2 0\n",
     "s SATISFIABLE\nc s type wmc\nc s neglog10-estimate 0.0000000000000000e+00\nc s exact arb int -1\n"},
    {"wmc, satisfiable with a zero count", "p cnf 1 0\nc t wmc\nc p weight 1 0 0\nc p weight -1 0 0\n",
     "s SATISFIABLE\nc s type wmc\nc s log10-estimate -inf\nc s exact arb int 0\n"},
    {"wmc without weight lines", "p cnf 2 1\nc t wmc\n1 2 0\n",
     "s SATISFIABLE\nc s type wmc\nc s log10-estimate 4.7712125471966244e-01\nc s exact arb int 3\n"},
    {"pwmc: one-sided fraction completed to 2/3",
     "p cnf 3 2\nc t pwmc\nc p show 1 2 0\nc p weight 1 1/3 0\nc p weight 2 0.25 0\n1 2 3 0\n-1 -3 0\n",
     "s SATISFIABLE\nc s type pwmc\nc s log10-estimate 0.0000000000000000e+00\nc s exact arb frac 1/1\n"
     "c s exact arb prec-sci 1e+00\n"},
    {"pwmc, unsatisfiable", "p cnf 2 2\nc t pwmc\nc p show 1 0\nc p weight 1 0.5 0\n1 0\n-1 0\n",
     "s UNSATISFIABLE\nc s type pwmc\nc s log10-estimate -inf\nc s exact arb frac 0/1\nc s exact arb prec-sci 0e+00\n"},
    {"no type line: the type follows from the annotations", "p cnf 2 1\nc p show 2 0\nw 2 0.75\n1 2 0\n",
     "s SATISFIABLE\nc s type pwmc\nc s log10-estimate 0.0000000000000000e+00\nc s exact arb frac 1/1\n"
     "c s exact arb prec-sci 1e+00\n"},
};

}  // namespace

TEST(CompetitionOutput, ResultBlockLineByLine) {
    ScratchDir dir;
    for (const OutputCase& c : kCases)
        for (const char* pre : {"-pre", "-no-pre"}) {
            writeFile(dir / "in.cnf", c.cnf);
            RunResult r = runProgram({PMCOUNT_MCC_BIN, dir / "in.cnf", pre, "-precision=5"}, {{"PMCOUNT", ""}});
            ASSERT_EQ(r.exitCode(), 0) << c.what << ": " << r.err;
            size_t at = r.out.rfind("\ns ");
            ASSERT_NE(at, std::string::npos) << c.what << "\n" << r.out;
            EXPECT_EQ(r.out.substr(at + 1), c.block) << c.what << " " << pre;
            // Before the block, comments only.
            size_t pos = 0;
            while (pos <= at) {
                size_t end = r.out.find('\n', pos);
                std::string line = r.out.substr(pos, end - pos);
                EXPECT_TRUE(line == "c" || line.rfind("c ", 0) == 0) << c.what << ": line '" << line << "'";
                EXPECT_NE(line.rfind("c s ", 0), 0u) << c.what << ": a result line before the s line";
                pos = end + 1;
            }
        }
}

// A type line that disagrees with the annotations is refused before pmcount
// runs: the count would answer another problem than the file asks.
TEST(CompetitionOutput, TypeLineMustAgreeWithTheAnnotations) {
    struct Case {
        const char* cnf;
        const char* err;  // after "pmcount-mcc: FILE:"
    };
    const Case cases[] = {
        {"p cnf 2 1\nc t mc\nc p weight 1 3 0\n1 2 0\n",
         "3: the file says 'c t mc' (line 2), an unweighted count, but weighs a literal here\n"},
        {"p cnf 2 1\nc t pmc\n1 2 0\n",
         "2: the file says 'c t pmc' (line 2) but has no 'c p show' line naming the projected variables\n"},
        {"p cnf 2 1\nc t wmc\nc p show 1 0\n1 2 0\n",
         "3: the file says 'c t wmc' (line 2), an unprojected count, but projects here\n"},
        {"p cnf 2 1\nc t pwmc\nc t mc\n1 2 0\n", "3: 'c t mc' here but 'c t pwmc' on line 2\n"},
        {"p cnf 2 1\nc t pwmcc\n1 2 0\n", "2: 'c t' line must read 'c t mc', 'c t wmc', 'c t pmc' or 'c t pwmc'\n"},
        {"p cnf 2 1\nc p weight 1 1/0 0\n1 2 0\n", "2: weight '1/0' is not a number\n"},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        std::string file = dir / "in.cnf";
        writeFile(file, c.cnf);
        RunResult r = runProgram({PMCOUNT_MCC_BIN, file}, {{"PMCOUNT", ""}});
        EXPECT_EQ(r.exitCode(), 40) << c.cnf;
        EXPECT_EQ(r.err, "pmcount-mcc: " + file + ":" + c.err) << c.cnf;
        EXPECT_EQ(r.out, "") << c.cnf;
    }
}
