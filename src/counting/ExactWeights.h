#pragma once
// Exact rational weights (-exactWeights), counted in integers.
//
// Every assignment a projected count sums over weighs the product of one
// literal weight per projected variable, or of the sum of both for a free
// one. Write the two weights of variable v as c_v * a_v and c_v * b_v, with
// a_v and b_v coprime integers and c_v a positive rational (c_v = gcd of
// the numerators / lcm of the denominators): every term of the sum is then
// the product of the c_v over all projected variables times the same term
// over the integer weights. The Integer-mode counters count with a_v and
// b_v, and the count is multiplied by that product once, at the end.
//
// This stays exact through everything that rewrites the problem before
// counting: a variable no clause uses adds the factor a_v + b_v; a projected
// variable that preprocessing merges into an equivalent one multiplies its
// integer weights into the kept one (only where the double product is
// exact); a defined projected variable leaves the projection only when its
// integer weights are 1 and 1, where it changes no term. The factor is taken
// over the projection as read, before any of these.
#include "core/CountTypes.h"
#include "core/RationalWeight.h"
#include "mtl/Vec.h"

namespace pmc {

// What the integer count is multiplied by to give the exact count.
struct ExactScale {
    RationalCount factor = 1;
    bool integral = true;  // every weight read is a whole number: the count is printed as an integer
    int digits = 128;      // significant digits of the prec-sci line (-precision)
};

// Where scaleExactWeights gave up: variable var's integer weights (after
// dividing by c_var) do not fit a double exactly.
struct ExactScaleFailure {
    int var = -1;  // 0-based; -1 when every variable fits
};

// Sets weightLit (2 entries per variable, nbVar = isProjectedVar.size()) to
// the integer weights a_v, b_v of the projected variables (1 and 1 for the
// others, whose weights no count reads) and scale to the product of the c_v
// and whether every weight, as finally set, is a whole number. False, with the
// variable in failure, when an integer weight has no exact double.
bool scaleExactWeights(const ExactWeightList& weights, const vec<bool>& isProjectedVar, vec<double>& weightLit,
                       ExactScale& scale, ExactScaleFailure& failure);

// The exact count: the integer count times scale.factor, in lowest terms.
RationalCount exactCount(const IntegerCount& count, const ExactScale& scale);

}  // namespace pmc
