#pragma once
// Runs the counters in process on a test instance, with their report silenced.
#include <boost/multiprecision/gmp.hpp>
#include <memory>
#include <string>
#include <vector>

#include "common/RandomFormula.h"
#include "common/StdoutSilencer.h"
#include "core/OptionManager.h"
#include "counting/DirectCount.h"
#include "counting/ModelCounter.h"
#include "counting/ProjectedModelCounter.h"
#include "counting/UnusedVariables.h"
#include "counting/WeightProduct.h"
#include "preprocessing/Preprocessor.h"

namespace testutil {

struct Config {
    const char* name;
    bool cache;
    bool rp;
    bool rpg;
    bool eqs;
    const char* vh;
    const char* ph;
    const char* pv;
    bool pre = false;  // the projected counter gets the preprocessed formula
    // Smallest component given a cut set: 11, below the program's default,
    // so that the small test formulas get cut sets on most levels.
    int pvmin = 11;
    bool phaseModel = false;  // the model counter skips searches the saved phases satisfy
    // Variables no clause uses are taken out before counting, and their
    // factor multiplied in after, as the program does.
    bool dropUnused = false;
    // How hidden variables are counted (-hidden), and AUTO's call budget.
    int hidden = pmc::OptionManager::kHiddenSelectors;
    int hiddenCalls = pmc::OptionManager::kDefaultHiddenAutoCalls;
    // The budget of both caches in bytes (0: none).
    unsigned long long cacheBudget = 0;

    pmc::OptionManager options() const {
        pmc::OptionManager o(cache, true, rp, rpg, eqs, vh, ph, pv);
        o.partitionMinVars = pvmin;
        o.phaseModel = phaseModel;
        o.hiddenSearch = hidden;
        o.hiddenAutoCalls = hiddenCalls;
        o.cacheBudgetBytes = cacheBudget;
        return o;
    }
};

inline std::vector<Config> allConfigs() {
    return {
        {"default", true, false, true, true, "VSADS", "TRUE", "YES", false, 11, false, true},
        {"no-cache", false, false, true, true, "VSADS", "TRUE", "YES"},
        {"no-partitioner", true, false, true, true, "VSADS", "TRUE", "NO"},
        {"no-eqs", true, false, true, false, "VSADS", "TRUE", "YES"},
        {"no-rpg", true, false, false, true, "VSADS", "TRUE", "YES"},
        {"reverse", true, true, true, true, "VSADS", "TRUE", "YES"},
        {"VSIDS", true, false, true, true, "VSIDS", "TRUE", "YES"},
        {"DLCS", true, false, true, true, "DLCS", "FALSE", "YES"},
        {"JW-TS", true, false, true, true, "JW-TS", "POLARITY", "YES"},
        {"MOM", true, false, true, true, "MOM", "OCCURRENCE", "YES"},
        {"no-cache-no-part", false, true, false, false, "DLCS", "OCCURRENCE", "NO"},
        {"pre", true, false, true, true, "VSADS", "TRUE", "YES", true, 11, false, true},
        // The program's defaults: preprocessing, and cut sets from 30 variables.
        {"program-default", true, false, true, true, "VSADS", "TRUE", "YES", true,
         pmc::OptionManager::kDefaultPartitionMinVars, false, true, pmc::OptionManager::kHiddenAuto},
        // Cut sets down to components of two variables: the bisection on
        // hypergraphs of a cell or two, and cut variables on every level.
        {"small-cuts", true, false, true, true, "VSADS", "TRUE", "YES", false, 2},
        // Saved phases as models: with phases saved by both kinds of search,
        // with the phase heuristic of the counter reversed, and on cut sets.
        {"phase-model", true, false, true, true, "VSADS", "TRUE", "YES", false, 11, true},
        {"phase-model-reverse", true, true, true, true, "VSADS", "FALSE", "YES", false, 2, true},
        {"phase-model-no-cache", false, false, true, true, "DLCS", "POLARITY", "NO", false, 11, true},
        // The model counter alone, hidden variables left to its SAT checks:
        // with and without cache, cut sets and preprocessing.
        {"direct", true, false, true, true, "VSADS", "TRUE", "YES", false, 11, false, true,
         pmc::OptionManager::kHiddenDirect},
        {"direct-pre", true, false, true, true, "VSADS", "TRUE", "YES", true, 2, false, false,
         pmc::OptionManager::kHiddenDirect},
        {"direct-no-cache-no-part", false, true, false, false, "DLCS", "OCCURRENCE", "NO", false, 11, true, false,
         pmc::OptionManager::kHiddenDirect},
        // AUTO with budgets that the projected counter reaches on most test
        // formulas, at its first calls or deep in its recursion.
        {"auto-1", true, false, true, true, "VSADS", "TRUE", "YES", false, 11, false, true,
         pmc::OptionManager::kHiddenAuto, 1},
        {"auto-4-pre", true, false, true, true, "VSADS", "TRUE", "YES", true, 11, false, true,
         pmc::OptionManager::kHiddenAuto, 4},
        // Caches under a budget of one byte: every entry whose count is in
        // is evicted before each key is built (entries being counted stay,
        // the shortcut by sets must not find evicted ones), also with cut
        // sets and phases, and with the model counter alone (-hidden=DIRECT).
        // Batches that leave entries to be found again
        // need larger formulas (counting/CacheBudgetTest).
        {"tiny-cache", true, false, true, true, "VSADS", "TRUE", "YES", false, 11, false, false,
         pmc::OptionManager::kHiddenSelectors, pmc::OptionManager::kDefaultHiddenAutoCalls, 1},
        {"tiny-cache-cuts", true, false, true, true, "VSADS", "TRUE", "YES", false, 2, true, false,
         pmc::OptionManager::kHiddenSelectors, pmc::OptionManager::kDefaultHiddenAutoCalls, 1},
        {"tiny-cache-direct", true, false, true, true, "VSADS", "TRUE", "YES", false, 11, false, false,
         pmc::OptionManager::kHiddenDirect, pmc::OptionManager::kDefaultHiddenAutoCalls, 1},
    };
}

inline void toInput(const Instance& in, pmc::vec<pmc::vec<pmc::Lit> >& clauses, pmc::vec<double>& weights,
                    pmc::vec<bool>& projected) {
    for (const auto& c : in.clauses) {
        clauses.push();
        for (int l : c) clauses.last().push(pmc::mkLit((l > 0 ? l : -l) - 1, l < 0));
    }
    for (double w : in.weights) weights.push(w);
    for (bool p : in.projected) projected.push(p);
}

// The inputs of a counter built from a test instance; they must outlive it
// (the counters keep pointers to the option texts, and may reorder clauses).
struct CounterInput {
    pmc::vec<pmc::vec<pmc::Lit> > clauses;
    pmc::vec<double> weights;
    pmc::vec<bool> projected;
    pmc::OptionManager opts;
    bool pre;  // preprocess before the projected counter is built

    CounterInput(const Instance& in, const Config& cfg) : opts(cfg.options()), pre(cfg.pre) {
        toInput(in, clauses, weights, projected);
    }
};

template <class T>
std::unique_ptr<pmc::ModelCounter<T> > makeModelCounter(CounterInput& input) {
    StdoutSilencer quiet;
    return std::unique_ptr<pmc::ModelCounter<T> >(
        new pmc::ModelCounter<T>(input.clauses, input.weights, input.opts, input.projected));
}

template <class T>
std::unique_ptr<pmc::ProjectedModelCounter<T> > makeProjectedCounter(CounterInput& input) {
    StdoutSilencer quiet;
    if (input.pre) {
        pmc::preprocess(input.clauses, input.weights, input.projected);
        input.pre = false;
    }
    return std::unique_ptr<pmc::ProjectedModelCounter<T> >(
        new pmc::ProjectedModelCounter<T>(input.clauses, input.weights, input.opts, input.projected));
}

// The model counter's count over variables 0..nbVar-1 under the assumptions.
template <class T>
T countAll(pmc::ModelCounter<T>& mc, int nbVar, const std::vector<pmc::Lit>& assumptions = {}) {
    pmc::vec<int> all;
    for (int v = 0; v < nbVar; v++) all.push(v);
    pmc::vec<pmc::Lit> assums;
    for (pmc::Lit l : assumptions) assums.push(l);
    mc.initAssumption(assums);
    return mc.computeNbModel(all, false);
}

// The count by the model counter alone (-hidden=DIRECT).
template <class T>
T directCount(CounterInput& input) {
    StdoutSilencer quiet;
    if (input.pre) {
        pmc::preprocess(input.clauses, input.weights, input.projected);
        input.pre = false;
    }
    pmc::DirectCount<T> direct(input.clauses, input.weights, input.opts, input.projected);
    return direct.count();
}

// The count as the program makes it with cfg's -hidden: the projected
// counter, the model counter alone, or the first until its call budget is
// spent, then the second on the formula as it was.
template <class T>
T projectedCount(const Instance& in, const Config& cfg) {
    CounterInput input(in, cfg);
    pmc::vec<double> unusedWeights;  // of the projected variables taken out
    if (cfg.dropUnused) pmc::removeUnusedVariables(input.clauses, input.weights, input.projected, unusedWeights);
    T count;
    if (cfg.hidden == pmc::OptionManager::kHiddenDirect) {
        count = directCount<T>(input);
    } else {
        if (input.pre) {
            StdoutSilencer quiet;
            pmc::preprocess(input.clauses, input.weights, input.projected);
            input.pre = false;
        }
        CounterInput copy(in, cfg);  // the formula as it was, for the direct count
        copy.clauses.clear();
        for (int i = 0; i < input.clauses.size(); i++) {
            copy.clauses.push();
            input.clauses[i].copyTo(copy.clauses.last());
        }
        input.weights.copyTo(copy.weights);
        input.projected.copyTo(copy.projected);
        copy.pre = false;
        auto counter = makeProjectedCounter<T>(input);
        if (cfg.hidden == pmc::OptionManager::kHiddenAuto) counter->callBudget = cfg.hiddenCalls;
        try {
            StdoutSilencer quiet;
            count = counter->computeNbModel();
        } catch (const pmc::ProjectedBudgetSpent&) {
            count = directCount<T>(copy);
        }
    }
    pmc::multiplyVariableWeights(count, unusedWeights);
    return count;
}

// Exact values of counts, to compare both count types with brute force.
typedef boost::multiprecision::mpq_rational Exact;

inline Exact exactValue(const pmc::IntegerCount& c) { return Exact(c); }

inline Exact exactValue(const pmc::FloatCount& c) {
    Exact q;
    mpq_set_f(q.backend().data(), c.backend().data());
    return q;
}

// How far a Float-mode count may be from the exact one. The factor of a free
// variable is the sum of its two literal weights taken in double arithmetic
// (by design, before any conversion), so each product may be off by a
// relative 2^-53 per free variable; the float operations themselves carry
// hundreds of bits and add far less. The bound on every partial sum is the
// count of the same instance with every weight made non-negative.
inline Exact floatTolerance(Instance in) {
    for (double& w : in.weights) w = w < 0 ? -w : w;
    return bruteForceCount<Exact>(in) * Exact(in.nbVar + 2) / Exact(pmc::IntegerCount(1) << 52);
}

// Empty when count equals the exact value (within tolerance), otherwise a
// description of the disagreement.
template <class T>
std::string disagreement(const T& count, const Exact& expected, const Exact& tolerance) {
    Exact got = exactValue(count);
    if (abs(got - expected) <= tolerance) return "";
    return "count " + got.str() + ", brute force " + expected.str();
}

}  // namespace testutil
