#pragma once
// A weight as written in a competition file, kept as an exact decimal next to
// its nearest double. The exact form lets the completion rule compute 1 - W
// without a rounding step of its own: the complement is built digit by digit
// and only then rounded once to the nearest double, the same way pmcount would
// round it had it been written out in the file.
#include <string>

namespace pmc {

class DecimalWeight {
public:
    // Reads text of the form [+-]digits[.digits][(e|E)[+-]digits] (digits on
    // at least one side of the point). Returns false for anything else, for
    // values whose double would be infinite and for absurd exponents.
    static bool parse(const std::string& text, DecimalWeight& out);

    double value() const { return value_; }
    bool isZero() const { return digits_.empty(); }
    // Exact comparisons, not through the double.
    bool isNegative() const { return negative_; }
    bool isOne() const { return !negative_ && digits_ == "1" && exponent_ == 0; }
    bool isMinusOne() const { return negative_ && digits_ == "1" && exponent_ == 0; }
    bool strictlyBetweenZeroAndOne() const;
    bool betweenZeroAndOne() const { return isZero() || isOne() || strictlyBetweenZeroAndOne(); }

    // 1 - this, computed exactly; only defined when betweenZeroAndOne().
    DecimalWeight complement() const;

private:
    // Value = (negative ? -1 : 1) * digits * 10^exponent, digits without
    // leading or trailing zeros (empty for zero).
    bool negative_ = false;
    std::string digits_;
    long exponent_ = 0;
    double value_ = 0;
};

}  // namespace pmc
