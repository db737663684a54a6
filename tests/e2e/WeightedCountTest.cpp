// The solution line of the program on weighted formulas whose count once came
// out wrong: components that only probing fixes, in every configuration, and
// weights at the edge of the double range.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/RunProgram.h"
#include "core/CountTypes.h"
#include "io/TempFiles.h"

using namespace pmc_test;

namespace {

const std::string kData = PMCOUNT_TEST_DATA "/e2e/";

std::string solutionLine(const std::string& out) {
    size_t at = out.rfind("\ns ");
    if (at == std::string::npos) return "";
    size_t end = out.find('\n', at + 1);
    return out.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

// The configurations the counter's search depends on; the count may not.
const std::vector<std::vector<std::string> > kConfigurations = {
    {}, {"-no-rpg"}, {"-no-eqs"}, {"-no-optCache"}, {"-rp"}, {"-pv=NO"}, {"-vh=DLCS"}, {"-vh=MOM", "-ph=FALSE"},
};

}  // namespace

TEST(WeightedCount, RingFixedOnlyByProbingWeighsEveryLiteral) {
    // ring11.cnf forces all 11 variables false; unit propagation fixes none,
    // the partitioner's probing fixes them all. The count is the product of
    // the 11 negative literals' weights.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* expected;
    } cases[] = {
        {"integer weights 1 / 2", {kData + "ring11.cnf", "-wFile=" + kData + "ring-int.w"}, "s 2048"},
        {"weights 0.5 / 1.5", {kData + "ring11.cnf", "-wFile=" + kData + "ring-frac15.w"}, "s 86.497559"},
        {"weights 0.5 / 0.25: 2^-22", {kData + "ring11.cnf", "-wFile=" + kData + "ring-frac.w"}, "s 0.000000"},
        {"projected on the ring, a hidden variable forced true",
         {kData + "ring12-hidden.cnf", "-wFile=" + kData + "ring-int.w", "-fpv=" + kData + "ring-proj.txt"},
         "s 2048"},
    };
    for (const Case& c : cases)
        for (const auto& config : kConfigurations) {
            std::vector<std::string> args = c.args;
            args.insert(args.end(), config.begin(), config.end());
            std::string shown = config.empty() ? "defaults" : config[0];
            Outcome r = runPmcount(args);
            EXPECT_EQ(r.status, 0) << c.what << " with " << shown << "\n" << r.err;
            EXPECT_EQ(solutionLine(r.out), c.expected) << c.what << " with " << shown;
        }
    // The tiny count of 0.25^11 in full, where the solution line shows only zeros.
    Outcome r = runPmcount({kData + "ring11.cnf", "-wFile=" + kData + "ring-frac.w"});
    EXPECT_NE(r.out.find("c s exact arb prec-sci 2.384185791015625e-07\n"), std::string::npos) << r.out;
}

TEST(WeightedCount, LargeWeightsOfAFreeVariableAddExactly) {
    // (1 ∨ 2) has 3 models; variable 3 is free and weighs the sum of its two
    // literal weights.
    const std::string cnf = kData + "or3.cnf";
    struct Case {
        const char* what;
        const char* weights;
        std::string expectedPrefix;
    } cases[] = {
        {"2^53 + 1, beyond the doubles", "big-2p53.w", "s 27021597764222979"},
        {"1e308 + 1e308 overflows a double, Integer mode", "big-1e308.w",
         "s 6" + std::string(16, '0') + "6587438177664273250442953858063871078020864097418945512429468949222979973870968"},
        {"1e308 + 1e308 in Float mode", "big-1e308-float.w",
         "s 4" + std::string(16, '0') + "4391625451776182166961969238709247385347242731612630341619645966148653315913978"},
    };
    for (const Case& c : cases) {
        Outcome r = runPmcount({cnf, "-wFile=" + kData + c.weights});
        EXPECT_EQ(r.status, 0) << c.what << "\n" << r.err;
        std::string line = solutionLine(r.out);
        EXPECT_EQ(line.substr(0, c.expectedPrefix.size()), c.expectedPrefix) << c.what << ": " << line;
        EXPECT_EQ(line.find_first_not_of("s 0123456789."), std::string::npos) << c.what << ": " << line;
    }
    // 3 × 2 × 1e308 has 309 digits before the point, in both modes.
    EXPECT_EQ(solutionLine(runPmcount({cnf, "-wFile=" + kData + "big-1e308.w"}).out).size(), 2u + 309u);
    EXPECT_EQ(solutionLine(runPmcount({cnf, "-wFile=" + kData + "big-1e308-float.w"}).out).size(), 2u + 309u + 7u);
}

// A header that declares far more variables than the clauses use: the free
// ones multiply the count by the sums of their weights, as a long product
// (once built one factor at a time, in a time quadratic in their number).
// Weights of every kind among them: 0, negative, larger than 1.
TEST(WeightedCount, ManyFreeVariablesMultiplyExactly) {
    const int n = 200000;
    const std::string cnf = writeFile("many-free.cnf", "p cnf " + std::to_string(n) + " 1\n1 2 0\n");
    const std::string w = writeFile("many-free.w", "3 2\n-3 1\n4 5\n-4 -1\n5 7\n-5 0\n6 -2\n-6 -2\n");
    pmc::IntegerCount unweighted = 3;
    unweighted <<= n - 2;
    pmc::IntegerCount weighted = 3 * 3 * 4 * 7 * -4;
    weighted <<= n - 6;
    for (const auto& config : {std::vector<std::string>{}, std::vector<std::string>{"-pre"}}) {
        std::vector<std::string> plain = {cnf}, withWeights = {cnf, "-wFile=" + w};
        plain.insert(plain.end(), config.begin(), config.end());
        withWeights.insert(withWeights.end(), config.begin(), config.end());
        Outcome r = runPmcount(plain);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(solutionLine(r.out), "s " + unweighted.str());
        r = runPmcount(withWeights);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(solutionLine(r.out), "s " + weighted.str());
    }
}

// Two equivalent projected variables whose weights multiply below the range
// of doubles: preprocessing must not merge them into a weight of 0. With and
// without -pre the count is about 1e-400 (the product of 1e-200 twice,
// computed in the count type), and its exact line is the same.
TEST(WeightedCount, PreprocessingKeepsWeightsWhoseProductUnderflows) {
    const std::string cnf = writeFile("underflow-pair.cnf", "p cnf 2 2\n1 -2 0\n-1 2 0\n");
    const std::string w = writeFile("underflow-pair.w", "1 1e-200\n-1 0\n2 1e-200\n-2 0\n");
    auto exactLine = [](const std::string& out) {
        size_t at = out.find("c s exact arb prec-sci ");
        return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
    };
    Outcome plain = runPmcount({cnf, "-wFile=" + w});
    Outcome pre = runPmcount({cnf, "-wFile=" + w, "-pre"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(pre.status, 0) << pre.err;
    // The double nearest 1e-200, squared: 9.99999999999999964...e-401.
    EXPECT_EQ(exactLine(plain.out).rfind("c s exact arb prec-sci 9.9999999999999996", 0), 0u) << exactLine(plain.out);
    EXPECT_NE(exactLine(plain.out).find("e-401"), std::string::npos) << exactLine(plain.out);
    EXPECT_EQ(exactLine(pre.out), exactLine(plain.out));
}

// -exactWeights: the weights as the rationals they write. Whole weights keep
// Integer mode and its lines; a weight ratio that no 53-bit integers hold is
// refused rather than rounded.
TEST(WeightedCount, ExactWeightsGiveTheExactFraction) {
    std::string cnf = writeFile("free.cnf", "p cnf 2 1\n1 2 0\n");
    struct Case {
        const char* weights;
        int status;
        const char* tail;  // from the mode line's successor "c s type" on, or the message after "ERROR! FILE: "
    };
    const Case cases[] = {
        {"1 0.1\n-1 0.2\n", 0,
         "c s type wmc\nc s log10-estimate -3.9794000867203760e-01\nc s exact arb frac 2/5\n"
         "c s exact arb prec-sci 4e-01\ns 0.400000\n"},
        {"1 3/7\n-1 -1/7\n2 2\n", 0,  // 3/7 * 3 - 1/7 * 2
         "c s type wmc\nc s log10-estimate 0.0000000000000000e+00\nc s exact arb frac 1/1\n"
         "c s exact arb prec-sci 1e+00\ns 1.000000\n"},
        {"1 1/3\n2 -1/3\n", 0,  // 1/3 * (-1/3) + 1/3 * 1 + 1 * (-1/3)
         "c s type wmc\nc s neglog10-estimate -9.5424250943932487e-01\nc s exact arb frac -1/9\n"
         "c s exact arb prec-sci -1.1111e-01\ns -0.111111\n"},
        {"1 0.5\n1 2\n", 0,  // the later weight replaces the earlier: whole weights
         "c s type wmc\nc s log10-estimate 6.9897000433601886e-01\nc s exact arb int 5\ns 5\n"},
        {"1 2E+5\n-1 -4\n", 0,
         "c s type wmc\nc s log10-estimate 5.6020556483614286e+00\nc s exact arb int 399996\ns 399996\n"},
        {"1 1e-30\n-1 1\n", 13,
         "the weights of variable 1 are too far apart for -exactWeights (their ratio, in lowest terms, needs "
         "integers of more than 53 bits).\n"},
        {"1 1/0\n", 13, "weight 1/0 of literal 1 has a zero denominator.\n"},
    };
    for (const Case& c : cases) {
        std::string w = writeFile("exact.w", c.weights);
        for (const char* pre : {"-pre", "-no-pre"}) {
            Outcome r = runPmcount({cnf, "-wFile=" + w, "-exactWeights", "-precision=5", pre});
            EXPECT_EQ(r.status, c.status) << c.weights << pre << r.err;
            if (c.status != 0) {
                EXPECT_EQ(r.err, "ERROR! " + w + ": " + c.tail) << c.weights;
                continue;
            }
            size_t at = r.out.find("c s type ");
            ASSERT_NE(at, std::string::npos) << r.out;
            EXPECT_EQ(r.out.substr(at), c.tail) << c.weights << pre;
            bool whole = std::string(c.tail).find(" int ") != std::string::npos;
            EXPECT_NE(r.out.find(whole ? "c Integer mode \n" : "c Exact rational mode \n"), std::string::npos);
        }
    }
}
