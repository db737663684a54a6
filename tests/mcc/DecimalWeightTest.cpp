/*
 * Checks that a weight read from text is kept as an exact rational and becomes a double only when
 * its value is asked for. Each test runs a table of texts through parse and compares what the
 * parsed weight reports: its double, its place relative to 0 and 1, its complement, or its exact
 * text. The expected doubles come from strtod and are compared for equality, with no tolerance.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "mcc/DecimalWeight.h"

using namespace pmc;

TEST(DecimalWeight, AcceptsDecimalNotationOnly) {
    struct Case {
        const char* text;
        bool ok;
    };
    // strtod would take some of the refused texts: "0x1p-1" as 0.5, "nan" and "inf" as special
    // values, and "0.5x" up to the x. A weight must be a finite decimal, used up to its last
    // character.
    const Case cases[] = {
        {"0.25", true}, {"+0.25", true}, {"-3", true},     {".5", true},      {"5.", true},
        {"2.5e-3", true}, {"1E+2", true}, {"0", true},     {"-0.0", true},    {"", false},
        {"-", false},    {".", false},    {"e5", false},   {"1e", false},     {"1e+", false},
        {"0.5x", false}, {"1,5", false},  {"0x1p-1", false}, {"nan", false},  {"inf", false},
        {"1e400", false}, {"--1", false}, {"1e999999999", false},
    };
    for (const Case& c : cases) {
        DecimalWeight w;
        EXPECT_EQ(DecimalWeight::parse(c.text, w), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(w.value(), std::strtod(c.text, nullptr)) << c.text;
        }
    }
}

TEST(DecimalWeight, RangeTestsAreExactNotThroughTheDouble) {
    struct Case {
        const char* text;
        bool open;    // in (0, 1)
        bool closed;  // in [0, 1]
    };
    // Near 1 the spacing of doubles is about 1e-16, so 1 - 1e-20 and 1 + 1e-20 both round to 1.0.
    // A test on the double would put the first outside (0, 1) and the second inside [0, 1].
    const Case cases[] = {
        {"0.5", true, true},
        {"0", false, true},
        {"-0", false, true},
        {"1", false, true},
        {"1.000", false, true},
        {"0.1e1", false, true},
        {"10e-1", false, true},
        {"0.99999999999999999999", true, true},  // its double is 1.0
        {"1.00000000000000000001", false, false},
        {"1e-30", true, true},
        {"0.5e1", false, false},
        {"-0.5", false, false},
        {"2", false, false},
    };
    for (const Case& c : cases) {
        DecimalWeight w;
        ASSERT_TRUE(DecimalWeight::parse(c.text, w)) << c.text;
        EXPECT_EQ(w.strictlyBetweenZeroAndOne(), c.open) << c.text;
        EXPECT_EQ(w.betweenZeroAndOne(), c.closed) << c.text;
    }
    DecimalWeight m;
    ASSERT_TRUE(DecimalWeight::parse("-1.0", m));
    EXPECT_TRUE(m.isMinusOne());
    ASSERT_TRUE(DecimalWeight::parse("-1.5", m));
    EXPECT_FALSE(m.isMinusOne());
}

// The complement is rounded once from the exact decimal 1 - W. Computing
// 1 - double(W) instead gives 0.30000000000000004 for W = 0.7.
TEST(DecimalWeight, ComplementIsTheNearestDoubleToTheExactDifference) {
    struct Case {
        const char* text;
        const char* exactComplement;
    };
    // For 0.99999999999999999999 the difference is 1e-20, which subtracting doubles would lose as
    // 0. "0.25e-1" is 0.025, so its complement is 0.975.
    const Case cases[] = {
        {"0.7", "0.3"},
        {"0.9", "0.1"},
        {"0.07", "0.93"},
        {"0.5", "0.5"},
        {"0.25e-1", "0.975"},
        {"0.123456789012345678901", "0.876543210987654321099"},
        {"1e-20", "0.99999999999999999999"},
        {"0.99999999999999999999", "1e-20"},
        {"0", "1"},
        {"1.0", "0"},
    };
    for (const Case& c : cases) {
        DecimalWeight w;
        ASSERT_TRUE(DecimalWeight::parse(c.text, w)) << c.text;
        EXPECT_EQ(w.complement().value(), std::strtod(c.exactComplement, nullptr)) << c.text;
    }
    DecimalWeight w;
    ASSERT_TRUE(DecimalWeight::parse("0.7", w));
    // Makes sure 0.7 really tells the two ways of computing apart.
    EXPECT_NE(w.complement().value(), 1.0 - 0.7);
}

// The side files carry every weight exactly: a decimal where the value has
// one (as %g would write it, with every digit), otherwise the fraction.
TEST(DecimalWeight, ExactTextReadsBackAsTheSameRational) {
    struct Case {
        const char* text;
        const char* exact;
    };
    // The exponent form starts below 1e-4, hence "0.0001" but "1e-05". Fractions are reduced
    // first: 4/8 becomes 1/2, which ends as 0.5, while -2/6 becomes -1/3, which has no finite
    // decimal.
    const Case cases[] = {
        {"0.3", "0.3"},
        {"-1.50", "-1.5"},
        {"2E+5", "200000"},
        {"1e-20", "1e-20"},
        {"0.0001", "0.0001"},
        {"0.00001", "1e-05"},
        {"123456789012345678", "123456789012345678"},
        {"4/8", "0.5"},
        {"1/3", "1/3"},
        {"-2/6", "-1/3"},
        {"0", "0"},
        {"0.123456789012345678901", "0.123456789012345678901"},
    };
    for (const Case& c : cases) {
        DecimalWeight w, back;
        ASSERT_TRUE(DecimalWeight::parse(c.text, w)) << c.text;
        EXPECT_EQ(w.exactText(), c.exact) << c.text;
        ASSERT_TRUE(DecimalWeight::parse(w.exactText(), back)) << c.text;
        EXPECT_EQ(back.exact(), w.exact()) << c.text;
    }
    DecimalWeight third;
    ASSERT_TRUE(DecimalWeight::parse("1/3", third));
    EXPECT_EQ(third.complement().exactText(), "2/3");
    EXPECT_FALSE(DecimalWeight::parse("1/0", third));
}
