#pragma once
// Choice of the count type: exact integers when every literal weight is a
// whole number, binary floats otherwise.
#include "mtl/Vec.h"

namespace pmc {

// True when every weight has a zero fractional part (an empty list too); a
// NaN weight makes it false.
bool integralWeights(const vec<double>& weightLit);

// "c Integer mode " or "c Float mode " and a line end, on standard output.
void printModeLine(bool integerMode);

}  // namespace pmc
