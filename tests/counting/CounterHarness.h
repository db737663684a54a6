#pragma once
// Runs the counters in process on a test instance, with their report silenced.
#include <memory>
#include <vector>

#include "common/RandomFormula.h"
#include "common/StdoutSilencer.h"
#include "core/OptionManager.h"
#include "counting/ModelCounter.h"
#include "counting/ProjectedModelCounter.h"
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

    pmc::OptionManager options() const { return pmc::OptionManager(cache, true, rp, rpg, eqs, vh, ph, pv); }
};

inline std::vector<Config> allConfigs() {
    return {
        {"default", true, false, true, true, "VSADS", "TRUE", "YES"},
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
        {"pre", true, false, true, true, "VSADS", "TRUE", "YES", true},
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

template <class T>
T projectedCount(const Instance& in, const Config& cfg) {
    CounterInput input(in, cfg);
    auto counter = makeProjectedCounter<T>(input);
    StdoutSilencer quiet;
    return counter->computeNbModel();
}

}  // namespace testutil
