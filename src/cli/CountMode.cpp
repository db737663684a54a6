/*
 * Decides whether the count runs in integers and prints the mode line. Without exact weights the
 * doubles themselves decide; with them, scaling replaces weightLit by integers and puts the common
 * factor in scale, so the answer is then true.
 */
#include "cli/CountMode.h"

#include <cmath>
#include <cstdio>

#include "core/ExitStatus.h"
#include "io/InputRejection.h"

namespace pmc {

bool integralWeights(const vec<double>& weightLit) {
    // Weight 3.0 equals its truncation and passes; 2.5 truncates to 2 and fails. The negated
    // equality also catches NaN, which equals nothing.
    for (int i = 0; i < weightLit.size(); i++)
        if (!(std::trunc(weightLit[i]) == weightLit[i])) return false;
    return true;
}

void printModeLine(bool integerMode) { std::printf("c %s mode \n", integerMode ? "Integer" : "Float"); }

bool chooseCountMode(const ExactWeightList* exact, const char* fileWeights, const vec<bool>& isProjectedVar,
                     vec<double>& weightLit, int precision, ExactScale& scale) {
    if (exact == nullptr) {
        bool integerMode = integralWeights(weightLit);
        printModeLine(integerMode);
        return integerMode;
    }
    ExactScaleFailure failure;
    if (!scaleExactWeights(*exact, isProjectedVar, weightLit, scale, failure)) {
        std::fprintf(stderr,
                     "ERROR! %s: the weights of variable %d are too far apart for -exactWeights (their ratio, in "
                     "lowest terms, needs integers of more than 53 bits).\n",
                     fileWeights, failure.var + 1);
        rejectInput(EXIT_BAD_WEIGHT);
    }
    scale.digits = precision;
    // A fractional scale changes only the printed name: the count still runs on integers.
    std::printf("c %s mode \n", scale.integral ? "Integer" : "Exact rational");
    return true;
}

}  // namespace pmc
