#pragma once
// A weight as written in a competition file: a decimal (with an optional
// exponent) or a fraction "p/q", kept as the exact rational it writes next
// to its nearest double. The exact form lets the completion rule compute
// 1 - W without a rounding step of its own, and lets pmcount count with the
// weights exactly (-exactWeights): the side files carry exactText().
#include <string>

#include "core/RationalWeight.h"

namespace pmc {

class DecimalWeight {
public:
    // Reads text of the form [+-]digits[.digits][(e|E)[+-]digits] (digits on
    // at least one side of the point) or [+-]digits/digits. Returns false
    // for anything else, for a zero denominator, for values whose double
    // would be infinite and for absurd exponents.
    static bool parse(const std::string& text, DecimalWeight& out);
    // The weight 1, as parse reads "1".
    static DecimalWeight one();

    double value() const { return value_; }
    const RationalCount& exact() const { return exact_; }
    bool isZero() const { return exact_ == 0; }
    // Exact comparisons, not through the double.
    bool isNegative() const { return exact_ < 0; }
    bool isOne() const { return exact_ == 1; }
    bool isMinusOne() const { return exact_ == -1; }
    bool strictlyBetweenZeroAndOne() const { return exact_ > 0 && exact_ < 1; }
    bool betweenZeroAndOne() const { return exact_ >= 0 && exact_ <= 1; }

    // 1 - this, computed exactly; only defined when betweenZeroAndOne().
    DecimalWeight complement() const;

    // The exact value as a weight text that pmcount reads back as it is: a
    // decimal when it has one ("0.3", "1e-20", "-1.5", "2"), written like
    // printf's %g but with every digit, otherwise the fraction in lowest
    // terms ("1/3").
    std::string exactText() const;

private:
    RationalCount exact_;
    double value_ = 0;
};

}  // namespace pmc
