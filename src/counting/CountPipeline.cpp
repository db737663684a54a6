#include "counting/CountPipeline.h"

#include <cstdio>
#include <string>

#include "core/CountTypes.h"
#include "core/MemoryLimit.h"
#include "core/StackThread.h"
#include "counting/ExactWeights.h"
#include "counting/OnePieceCount.h"
#include "counting/ResultLines.h"
#include "counting/UnusedVariables.h"
#include "counting/WeightProduct.h"

namespace pmc {

namespace {

// Every option the count depends on, for a checkpoint's key.
std::string optionsText(const OptionManager& o, bool integerMode, int precision) {
    char buf[512];
    const SolverOptions& s = o.solver;
    std::snprintf(buf, sizeof buf,
                  "pmcount count: mode %s precision %d cache %d rp %d rpg %d eqs %d vh %s ph %s pv %s pvmin %d "
                  "phaseModel %d hidden %d %d solver %a %a %a %d %d %d %d %d %a %a",
                  integerMode ? "integer" : "float", integerMode ? 0 : precision, o.optCache, o.reversePolarity,
                  o.reducePrimalGraph, o.equivSimplification, o.varHeuristic, o.phaseHeuristic,
                  o.partitionHeuristic, o.partitionMinVars, o.phaseModel, o.hiddenSearch, o.hiddenAutoCalls,
                  s.varDecay, s.clauseDecay, s.randomSeed, s.ccminMode, s.phaseSaving, s.rndInitAct, s.lubyRestart,
                  s.restartFirst, s.restartInc, s.garbageFrac);
    return buf;
}

// The count as an exact rational: an integer count times the exact scale
// when there is one, a float as the binary fraction it holds.
RationalCount exactValue(const IntegerCount& count, const OptionManager& opts) {
    if (opts.exactScale != nullptr) return exactCount(count, *opts.exactScale);
    return RationalCount(count);
}

RationalCount exactValue(const FloatCount& count, const OptionManager&) {
    RationalCount q;
    mpq_set_f(q.backend().data(), count.backend().data());
    return q;
}

// The count of the formula left by preprocessing, in count type T.
template <class T>
void countAs(vec<vec<Lit> >& clauses, vec<double>& weightLit, vec<bool>& isProjectedVar, const OptionManager& opts,
             const CountSettings& settings, const vec<double>& unusedWeights, CountOutcome& out) {
    const ParallelOptions& parallel = settings.parallel;
    if (parallel.worker) {
        std::string text = optionsText(opts, settings.integerMode, settings.precision);
        std::fflush(stdout);
        out.workerStatus = serveCubes<T>(clauses, weightLit, opts, isProjectedVar, &unusedWeights, parallel, text);
        return;
    }
    T count;
    if (parallel.split()) {
        if (settings.report) opts.printOptions();
        out.split = true;
        out.cubes = countCubes<T>(clauses, weightLit, opts, isProjectedVar, &unusedWeights, parallel,
                                  optionsText(opts, settings.integerMode, settings.precision));
        out.statistics = out.cubes.statistics;
        if (settings.report) printCubeFigures(out.cubes, opts, parallel);
        if (!out.cubes.complete) {
            out.stopped = true;
            return;
        }
        count = cubeCount<T>(out.cubes, clauses, opts, isProjectedVar, &unusedWeights, out.satisfiable);
    } else {
        OnePieceOutcome piece;
        count = countInOnePiece<T>(clauses, weightLit, opts, isProjectedVar, piece);
        out.statistics = piece.statistics;
        out.restarted = piece.restarted;
        if (piece.stopped) {
            out.stopped = true;
            return;
        }
        // A stop that came after the last safe point leaves the count
        // whole: no SAT call is cut short by it, so the count is exact.
        out.satisfiable = !piece.unsat;
        multiplyVariableWeights(count, unusedWeights);  // through cubes, cubeCount does it
    }
    if (settings.report) printResult(count, opts, out.satisfiable);
    out.count = exactValue(count, opts);
}

}  // namespace

CountOutcome countFormula(vec<vec<Lit> >& clauses, vec<double>& weightLit, vec<bool>& isProjectedVar,
                          const OptionManager& optList, const CountSettings& settings) {
    CountOutcome out;
    OptionManager opts = optList;
    opts.report = settings.report;
    vec<double> unusedWeights;
    removeUnusedVariables(clauses, weightLit, isProjectedVar, unusedWeights);
    if (settings.preprocess) {
        out.preprocessed = true;
        out.preprocessing = preprocess(clauses, weightLit, isProjectedVar, opts.stopRequested, opts.solver);
        if (out.preprocessing.interrupted) {
            if (settings.report) std::printf("c\nc Preprocessing stopped after %lf s\n", out.preprocessing.seconds);
            out.stopped = out.stoppedInPreprocessing = true;
            return out;
        }
        if (settings.report) printPreprocessReport(out.preprocessing);
    }
    // Measured once preprocessing is done, on the memory in use then.
    opts.cacheBudgetBytes = settings.cacheBudgetBytes > 0 ? settings.cacheBudgetBytes : defaultCacheBudgetBytes();
    // On a stack deep enough for one recursion level per variable.
    runOnStack(countingStackBytes(isProjectedVar.size()), [&] {
        if (settings.integerMode) {
            countAs<IntegerCount>(clauses, weightLit, isProjectedVar, opts, settings, unusedWeights, out);
        } else {
            // Every float created from here on gets this precision (set
            // before any thread counts: the workers only read it).
            FloatCount::default_precision(settings.precision);
            countAs<FloatCount>(clauses, weightLit, isProjectedVar, opts, settings, unusedWeights, out);
        }
    });
    return out;
}

}  // namespace pmc
