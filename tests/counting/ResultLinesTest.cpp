// The result lines' number formats, on values the end-to-end reports do not
// reach: counts beyond the range of a double, rounding that carries into a
// new leading digit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>

#include "counting/ResultLines.h"

using namespace pmc;

namespace {

// Sets the float precision for one test and puts the old one back.
struct Precision {
    unsigned saved;
    explicit Precision(unsigned digits) : saved(FloatCount::default_precision()) {
        FloatCount::default_precision(digits);
    }
    ~Precision() { FloatCount::default_precision(saved); }
};

double parsed(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

}  // namespace

TEST(ResultLines, Log10EstimateOverTheWholeRange) {
    Precision p(60);
    const IntegerCount two5000 = IntegerCount(1) << 5000;  // far beyond a double
    const struct {
        IntegerCount value;
        double log10;
    } integers[] = {{1, 0.0}, {1000, 3.0}, {70, 1.8450980400142568}, {two5000, 1505.149978319906}};
    const struct {
        const char* value;
        double log10;
    } floats[] = {
        {"0.75", -0.12493873660829993},
        {"1e-400", -400.0},
        {"3.5e+700", 700.54406804435028},
        {"2.5e-5000", -4999.6020599913279},
    };
    const std::regex form("-?[0-9]\\.[0-9]{16}e[-+][0-9]{2,}");
    for (const auto& c : integers) {
        std::string got = log10Estimate(c.value);
        EXPECT_TRUE(std::regex_match(got, form)) << got;
        EXPECT_NEAR(parsed(got), c.log10, 1e-14 * (1 + std::abs(c.log10))) << c.value << " gives " << got;
    }
    for (const auto& c : floats) {
        std::string got = log10Estimate(FloatCount(c.value));
        EXPECT_TRUE(std::regex_match(got, form)) << got;
        EXPECT_NEAR(parsed(got), c.log10, 1e-14 * (1 + std::abs(c.log10))) << c.value << " gives " << got;
    }
    // Minus infinity for zero; a negative count gives the logarithm of its
    // absolute value (its line is then "c s neglog10-estimate").
    EXPECT_EQ(log10Estimate(IntegerCount(0)), "-inf");
    EXPECT_EQ(log10Estimate(FloatCount(0)), "-inf");
    EXPECT_EQ(log10Estimate(IntegerCount(-7)), log10Estimate(IntegerCount(7)));
    EXPECT_EQ(log10Estimate(FloatCount("-1e-400")), "-4.0000000000000000e+02");
}

TEST(ResultLines, ScientificKeepsTheRequestedDigits) {
    Precision p(60);
    struct Case {
        const char* value;
        int digits;
        const char* text;
    } cases[] = {
        {"0.75", 60, "7.5e-01"},
        {"-1.875", 60, "-1.875e+00"},
        {"0", 60, "0e+00"},
        {"3", 60, "3e+00"},
        {"123456", 3, "1.23e+05"},
        {"0.6666666666", 5, "6.6667e-01"},
        {"9.99996", 5, "1e+01"},  // the rounding carries into a new digit
        {"-9.99996e-10", 5, "-1e-09"},
        {"1e-400", 60, "1e-400"},
        {"1.2345678901234567890123456789e+1234", 25, "1.234567890123456789012346e+1234"},
    };
    for (const Case& c : cases) EXPECT_EQ(scientific(FloatCount(c.value), c.digits), c.text) << c.value;
}
