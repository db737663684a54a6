#include "counting/Driver.h"

#include "counting/CountInterrupted.h"
#include "counting/ProjectedModelCounter.h"
#include "counting/ResultLines.h"
#include "counting/WeightProduct.h"

namespace pmc {

template <class T>
bool projectedModelCounting(vec<vec<Lit> >& clauses, vec<double>& weightLit, OptionManager& optList,
                            vec<bool>& isProjectedVar, const vec<double>* unusedWeights) {
    // Never destroyed: the process ends right after the report, and tearing
    // down a cache of millions of entries would only delay it.
    ProjectedModelCounter<T>* pmc = new ProjectedModelCounter<T>(clauses, weightLit, optList, isProjectedVar);
    T count;
    try {
        count = pmc->computeNbModel();
    } catch (const CountInterrupted&) {
        pmc->printStatistics();
        return false;
    }
    // A stop that came too late for a safe point leaves the count whole:
    // no SAT call is cut short by it, so the count is exact and printed.
    if (unusedWeights != nullptr) multiplyVariableWeights(count, *unusedWeights);
    // A weighted count can be 0 with models (weights 0, or terms that cancel):
    // the competition's satisfiability line asks the solver, which holds the
    // whole formula.
    bool satisfiable = true;
    if (optList.competitionResult && count == 0) {
        pmc->s.cancelUntil(0);
        pmc->s.assumptions.clear();
        satisfiable = !pmc->isUNSAT && pmc->s.solveWithAssumptions();
    }
    printResult(count, optList, satisfiable);
    return true;
}

template bool projectedModelCounting<IntegerCount>(vec<vec<Lit> >&, vec<double>&, OptionManager&, vec<bool>&,
                                                   const vec<double>*);
template bool projectedModelCounting<FloatCount>(vec<vec<Lit> >&, vec<double>&, OptionManager&, vec<bool>&,
                                                 const vec<double>*);

}  // namespace pmc
