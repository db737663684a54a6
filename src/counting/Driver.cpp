#include "counting/Driver.h"

#include "counting/ProjectedModelCounter.h"
#include "counting/ResultLines.h"
#include "counting/WeightProduct.h"

namespace pmc {

template <class T>
void projectedModelCounting(vec<vec<Lit> >& clauses, vec<double>& weightLit, OptionManager& optList,
                            vec<bool>& isProjectedVar, const vec<double>* unusedWeights) {
    // Never destroyed: the process ends right after the report.
    static ProjectedModelCounter<T>* pmc;
    pmc = new ProjectedModelCounter<T>(clauses, weightLit, optList, isProjectedVar);
    T count = pmc->computeNbModel();
    if (unusedWeights != nullptr) multiplyVariableWeights(count, *unusedWeights);
    printResult(count, optList);
}

template void projectedModelCounting<IntegerCount>(vec<vec<Lit> >&, vec<double>&, OptionManager&, vec<bool>&,
                                                   const vec<double>*);
template void projectedModelCounting<FloatCount>(vec<vec<Lit> >&, vec<double>&, OptionManager&, vec<bool>&,
                                                 const vec<double>*);

}  // namespace pmc
