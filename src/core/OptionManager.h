#pragma once
// The user's counting choices, filled once from the command line and passed
// by reference to the counters.
#include "core/StopSignal.h"

#include "sat/SolverOptions.h"

namespace pmc {

class ProgressMeter;
struct ExactScale;

struct OptionManager {
    bool optCache;
    bool optDecomposableAndNode;
    bool reversePolarity;
    bool reducePrimalGraph;
    bool equivSimplification;
    const char* varHeuristic;
    const char* phaseHeuristic;
    const char* partitionHeuristic;
    // Which side files were given: they name the kind of problem in the
    // result lines (projected with -fpv, weighted with -wFile).
    bool projectedFile = false;
    bool weightFile = false;
    // Smallest component, in variables, whose decisions start from a cut set;
    // smaller ones are decided by the variable heuristic alone. 30 was best
    // over the benchmark families, with and without preprocessing; 11 is the
    // threshold of the first counters.
    int partitionMinVars = kDefaultPartitionMinVars;
    static const int kDefaultPartitionMinVars = 30;
    // The model counter skips its SAT search where the saved phases already
    // satisfy the component.
    bool phaseModel = false;
    // How the hidden (non-projected) variables are handled: by the projected
    // counter's selectors and SAT checks (kHiddenSelectors), by the model
    // counter alone, whose SAT checks at each node cover them
    // (kHiddenDirect), or by the projected counter until it reaches
    // hiddenAutoCalls recursive calls, then again from the start by the
    // model counter alone (kHiddenAuto).
    enum { kHiddenSelectors, kHiddenDirect, kHiddenAuto };
    int hiddenSearch = kHiddenAuto;
    int hiddenAutoCalls = kDefaultHiddenAutoCalls;
    static const int kDefaultHiddenAutoCalls = 10000;
    // When given, a non-zero value asks the count to stop at its next safe
    // point (a time limit or a signal): the counters then throw
    // CountInterrupted. Written by a signal handler or another thread.
    const StopSignal* stopRequested = nullptr;
    bool stopped() const { return stopAsked(stopRequested); }
    // When given, the counters report their progress through it.
    ProgressMeter* progress = nullptr;
    // The most memory, in bytes, both component caches together may hold
    // before they evict entries (0: no bound).
    unsigned long long cacheBudgetBytes = 0;
    // Exact rational weights (-exactWeights): the Integer count is multiplied
    // by this scale before it is printed (counting/ExactWeights.h).
    const ExactScale* exactScale = nullptr;
    // The result block in the competition's form (-mccOutput): "s
    // SATISFIABLE" or "s UNSATISFIABLE", then the "c s" lines, no "s COUNT".
    bool competitionResult = false;
    // The parameters of every SAT solver the count builds.
    SolverOptions solver;
    // False: the counters print nothing (no option block, no statistics), as
    // for the counts of cubes run side by side; the caller reads their
    // statistics instead.
    bool report = true;

    OptionManager(bool oc, bool oa, bool rp, bool rpg, bool eqs, const char* vh, const char* ph, const char* pv)
        : optCache(oc),
          optDecomposableAndNode(oa),
          reversePolarity(rp),
          reducePrimalGraph(rpg),
          equivSimplification(eqs),
          varHeuristic(vh),
          phaseHeuristic(ph),
          partitionHeuristic(pv) {}

    // Prints the option block of the report on standard output.
    void printOptions() const;
};

}  // namespace pmc
