#include "counting/OnePieceCount.h"

#include <cstdio>
#include <memory>

#include "core/Clock.h"
#include "core/CountTypes.h"
#include "core/KeptUntilExit.h"
#include "counting/CountInterrupted.h"
#include "counting/DirectCount.h"
#include "counting/FormulaCopy.h"
#include "counting/ProjectedModelCounter.h"

namespace pmc {

namespace {

// A counter of the count: a quiet count tears it down when it is done; a
// report leaves it to the process exit, also when an exception (memory)
// ends the count, since the run ends right after.
template <class C>
struct Held {
    std::unique_ptr<C> counter;
    bool keep;
    explicit Held(bool keepUntilExit) : keep(keepUntilExit) {}
    ~Held() {
        if (keep && counter) keptUntilExit(counter.release());
    }
};

// The formula counted by the model counter alone, its statistics added to
// out's. printOptions: whether a report prints the option block (not again
// after AUTO's restart).
template <class T>
T countDirectly(vec<vec<Lit> >& clauses, vec<double>& weightLit, const OptionManager& optList,
                vec<bool>& isProjectedVar, bool printOptions, OnePieceOutcome& out) {
    OptionManager opts = optList;
    opts.report = optList.report && printOptions;
    Held<DirectCount<T> > held(optList.report);
    held.counter.reset(new DirectCount<T>(clauses, weightLit, opts, isProjectedVar));
    DirectCount<T>& direct = *held.counter;
    out.unsat = !direct.satisfiable;
    T count;
    try {
        count = direct.count();
    } catch (const CountInterrupted&) {
        out.stopped = true;
    }
    if (direct.mc) {
        out.statistics.modelCounterCalls += (uint64_t)direct.mc->nbCallCall;
        out.statistics.modelCounterAndNodes += (uint64_t)direct.mc->nbSplit;
        out.statistics.decisionNodes += direct.mc->nbDecisionNode;
    }
    if (optList.report) {
        direct.printStatistics();
        if (!out.stopped) std::printf("c Final time: %lf\nc \n", cpuTime());
    }
    return count;
}

}  // namespace

template <class T>
T countInOnePiece(vec<vec<Lit> >& clauses, vec<double>& weightLit, const OptionManager& optList,
                  vec<bool>& isProjectedVar, OnePieceOutcome& out) {
    out = OnePieceOutcome();
    if (optList.hiddenSearch == OptionManager::kHiddenDirect)
        return countDirectly<T>(clauses, weightLit, optList, isProjectedVar, true, out);
    OptionManager opts = optList;
    // The projected counter adds its selectors to the weights: the direct
    // count that may follow starts from copies.
    bool mayRestart = opts.hiddenSearch == OptionManager::kHiddenAuto;
    FormulaCopy input;
    if (mayRestart) input.assign(clauses, weightLit, isProjectedVar);
    T count;
    {
        Held<ProjectedModelCounter<T> > held(opts.report);
        held.counter.reset(new ProjectedModelCounter<T>(clauses, weightLit, opts, isProjectedVar));
        ProjectedModelCounter<T>& counter = *held.counter;
        if (mayRestart) counter.callBudget = opts.hiddenAutoCalls;
        out.unsat = counter.isUNSAT;
        try {
            count = counter.computeNbModel();  // a report's statistics block is printed at its end
        } catch (const CountInterrupted&) {
            out.stopped = true;
        } catch (const ProjectedBudgetSpent&) {
            out.restarted = true;
        }
        out.statistics = counter.statistics();
        if (opts.report && (out.stopped || out.restarted)) counter.printStatistics();
        if (out.restarted) {
            if (opts.report)
                std::printf("c The projected counter reached %d recursive calls: the count starts again with the "
                            "model counter alone\n",
                            opts.hiddenAutoCalls);
            held.counter.reset();  // its caches' memory goes to the new count
        }
    }
    if (out.restarted) count = countDirectly<T>(input.clauses, input.weights, opts, input.projected, false, out);
    return count;
}

template IntegerCount countInOnePiece<IntegerCount>(vec<vec<Lit> >&, vec<double>&, const OptionManager&,
                                                    vec<bool>&, OnePieceOutcome&);
template FloatCount countInOnePiece<FloatCount>(vec<vec<Lit> >&, vec<double>&, const OptionManager&, vec<bool>&,
                                                OnePieceOutcome&);

}  // namespace pmc
