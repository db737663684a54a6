#pragma once
// Choice of the count type: exact integers when every literal weight is a
// whole number, binary floats otherwise; with exact rational weights
// (-exactWeights), integers scaled by an exact rational factor.
#include "counting/ExactWeights.h"
#include "mtl/Vec.h"

namespace pmc {

// True when every weight has a zero fractional part (an empty list too); a
// NaN weight makes it false.
bool integralWeights(const vec<double>& weightLit);

// "c Integer mode " or "c Float mode " and a line end, on standard output.
void printModeLine(bool integerMode);

// Chooses the count mode and prints its line: without exact, Integer or
// Float mode by integralWeights. With exact (the weights of the weight file
// fileWeights as read), the count is made in integers: weightLit becomes the
// integer weights and scale their factor (scaleExactWeights, its digits set
// to precision), and the line is "c Integer mode " when every weight is whole,
// else "c Exact rational mode ". A variable whose integer weights have no
// exact double ends the process with a message and status 13. Returns
// whether the count is made in integers.
bool chooseCountMode(const ExactWeightList* exact, const char* fileWeights, const vec<bool>& isProjectedVar,
                     vec<double>& weightLit, int precision, ExactScale& scale);

}  // namespace pmc
