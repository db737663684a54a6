/*
 * Picks the count type, IntegerCount or FloatCount, and hands the formula to one of three routes:
 * a worker that serves cubes and ends the process, a count split into cubes, or a plain projected
 * count. Both cube routes also receive a text of the options, built by one function so that equal
 * settings give equal text. The float precision is a default of the type, so it is set before a
 * route starts.
 */
#include "cli/Count.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/CountTypes.h"
#include "counting/Driver.h"

namespace pmc {

// Every option the count depends on, for a checkpoint's key.
static std::string optionsText(const OptionManager& o, bool integerMode, int precision) {
    char buf[512];
    const SolverOptions& s = o.solver;
    // %a writes a double exactly, in hexadecimal, so settings that differ only in their last bit
    // still give different texts. Integer mode writes precision 0, whatever was asked: runs with
    // 50 and 128 digits share one text, as no integer route sets the precision.
    std::snprintf(buf, sizeof buf,
                  "pmcount count: mode %s precision %d cache %d rp %d rpg %d eqs %d vh %s ph %s pv %s pvmin %d "
                  "phaseModel %d hidden %d %d solver %a %a %a %d %d %d %d %d %a %a",
                  integerMode ? "integer" : "float", integerMode ? 0 : precision, o.optCache, o.reversePolarity,
                  o.reducePrimalGraph, o.equivSimplification, o.varHeuristic, o.phaseHeuristic,
                  o.partitionHeuristic, o.partitionMinVars, o.phaseModel, o.hiddenSearch, o.hiddenAutoCalls, s.varDecay, s.clauseDecay, s.randomSeed,
                  s.ccminMode, s.phaseSaving, s.rndInitAct, s.lubyRestart, s.restartFirst, s.restartInc,
                  s.garbageFrac);
    return buf;
}

bool countModels(bool integerMode, int precision, vec<vec<Lit> >& clauses, vec<double>& weightLit,
                 OptionManager& optList, vec<bool>& isProjectedVar, const vec<double>* unusedWeights,
                 const ParallelOptions* parallel) {
    bool split = parallel != nullptr && parallel->split();
    // Tested before split, so a worker never starts a split of its own; it leaves through exit
    // with the status serveCubes returns, and thus has to set the float precision itself.
    if (parallel != nullptr && parallel->worker) {
        if (!integerMode) FloatCount::default_precision(precision);
        std::string text = optionsText(optList, integerMode, precision);
        std::fflush(stdout);
        std::exit(integerMode ? serveCubes<IntegerCount>(clauses, weightLit, optList, isProjectedVar, unusedWeights,
                                                         *parallel, text)
                              : serveCubes<FloatCount>(clauses, weightLit, optList, isProjectedVar, unusedWeights,
                                                       *parallel, text));
    }
    if (integerMode) {
        if (split)
            return cubeAndConquer<IntegerCount>(clauses, weightLit, optList, isProjectedVar, unusedWeights,
                                                *parallel, optionsText(optList, true, precision));
        return projectedModelCounting<IntegerCount>(clauses, weightLit, optList, isProjectedVar, unusedWeights);
    } else {
        // Every float created from here on gets this precision (set before
        // any thread counts: the workers only read it).
        FloatCount::default_precision(precision);
        if (split)
            return cubeAndConquer<FloatCount>(clauses, weightLit, optList, isProjectedVar, unusedWeights, *parallel,
                                              optionsText(optList, false, precision));
        return projectedModelCounting<FloatCount>(clauses, weightLit, optList, isProjectedVar, unusedWeights);
    }
}

}  // namespace pmc
