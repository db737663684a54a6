#pragma once
// Weights as the exact rationals their texts write: decimals with an
// optional exponent ("0.3", "-1.5e-3", "2E+5", ".5") and fractions of two
// integers ("3/7", "-1/3"). Hexadecimal floats, "inf", "nan" and anything
// else are refused.
#include <gmp.h>

#include <boost/multiprecision/gmp.hpp>
#include <cstddef>
#include <vector>

namespace pmc {

typedef boost::multiprecision::mpq_rational RationalCount;

// The weights of a weight file as read, exactly: literal codes (2v for the
// positive literal of variable v, 2v+1 for the negative one) and their
// values, in file order (a later entry for a literal replaces an earlier one).
struct ExactWeightList {
    std::vector<int> codes;
    std::vector<RationalCount> values;
};

// Exponents beyond this (in magnitude) are refused: no weight is written so,
// and the exact value of 1e1000000000 would not fit in memory.
const long kMaxWeightExponent = 100000;

// Reads the LENGTH bytes of TEXT into OUT (in lowest terms). Returns nullptr
// when TEXT is a weight, else what is wrong with it ("is not a number",
// "has a zero denominator", ...), to follow the weight's text in a message.
const char* readRationalWeight(const char* text, size_t length, mpq_t out);

// The double nearest to Q (ties to even); +-HUGE_VAL beyond the range of
// doubles. Below the normal range the result may be off by the rounding of
// a subnormal (such weights are refused by the reader anyway).
double nearestDouble(mpq_srcptr q);

}  // namespace pmc
