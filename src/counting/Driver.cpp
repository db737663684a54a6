#include "counting/Driver.h"

#include <cstdio>

#include "core/Clock.h"
#include "core/KeptUntilExit.h"
#include "counting/CountInterrupted.h"
#include "counting/DirectCount.h"
#include "counting/FormulaCopy.h"
#include "counting/ProjectedModelCounter.h"
#include "counting/ResultLines.h"
#include "counting/WeightProduct.h"

namespace pmc {

namespace {

template <class T>
bool countDirectly(vec<vec<Lit> >& clauses, vec<double>& weightLit, OptionManager& optList,
                   vec<bool>& isProjectedVar, const vec<double>* unusedWeights, bool printOptions) {
    // Kept until the exit, as the counters are. After the projected counter,
    // the option block is not printed again.
    OptionManager* options = keptUntilExit(new OptionManager(optList));
    options->report = printOptions;
    DirectCount<T>* direct = keptUntilExit(new DirectCount<T>(clauses, weightLit, *options, isProjectedVar));
    T count;
    try {
        count = direct->count();
    } catch (const CountInterrupted&) {
        direct->printStatistics();
        return false;
    }
    direct->printStatistics();
    std::printf("c Final time: %lf\nc \n", cpuTime());
    if (unusedWeights != nullptr) multiplyVariableWeights(count, *unusedWeights);
    printResult(count, optList, direct->satisfiable);
    return true;
}

}  // namespace

template <class T>
bool projectedModelCounting(vec<vec<Lit> >& clauses, vec<double>& weightLit, OptionManager& optList,
                            vec<bool>& isProjectedVar, const vec<double>* unusedWeights) {
    if (optList.hiddenSearch == OptionManager::kHiddenDirect)
        return countDirectly<T>(clauses, weightLit, optList, isProjectedVar, unusedWeights, true);
    // The projected counter adds its selectors to the weights: the direct
    // count that may follow it starts from copies.
    bool mayRestart = optList.hiddenSearch == OptionManager::kHiddenAuto;
    FormulaCopy input;
    if (mayRestart) input.assign(clauses, weightLit, isProjectedVar);
    ProjectedModelCounter<T>* pmc =
        keptUntilExit(new ProjectedModelCounter<T>(clauses, weightLit, optList, isProjectedVar));
    if (mayRestart) pmc->callBudget = optList.hiddenAutoCalls;
    T count;
    try {
        count = pmc->computeNbModel();
    } catch (const CountInterrupted&) {
        pmc->printStatistics();
        return false;
    } catch (const ProjectedBudgetSpent&) {
        pmc->printStatistics();
        std::printf("c The projected counter reached %d recursive calls: the count starts again with the model "
                    "counter alone\n",
                    optList.hiddenAutoCalls);
        delete pmc;  // its caches' memory goes to the new count
        return countDirectly<T>(input.clauses, input.weights, optList, input.projected, unusedWeights, false);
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
