#include "cli/Count.h"

#include "core/CountTypes.h"
#include "counting/Driver.h"

namespace pmc {

bool countModels(bool integerMode, int precision, vec<vec<Lit> >& clauses, vec<double>& weightLit,
                 OptionManager& optList, vec<bool>& isProjectedVar, const vec<double>* unusedWeights) {
    if (integerMode) {
        return projectedModelCounting<IntegerCount>(clauses, weightLit, optList, isProjectedVar, unusedWeights);
    } else {
        // Every float created from here on gets this precision.
        FloatCount::default_precision(precision);
        return projectedModelCounting<FloatCount>(clauses, weightLit, optList, isProjectedVar, unusedWeights);
    }
}

}  // namespace pmc
