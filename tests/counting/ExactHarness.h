#pragma once
// The exact-weights pipeline of the program (-exactWeights) in process: the
// weight texts read as rationals, scaled into integer weights, counted in
// Integer mode in a configuration, and multiplied by their factor.
#include <string>

#include "core/RationalWeight.h"
#include "counting/CounterHarness.h"
#include "counting/ExactWeights.h"

namespace testutil {

// The exact count of an instance with weight texts (WeightKind::Rational).
inline Exact exactModeCount(const Instance& in, const Config& cfg) {
    pmc::ExactWeightList list;
    for (size_t code = 0; code < in.weightTexts.size(); code++) {
        const std::string& t = in.weightTexts[code];
        if (t == "1") continue;  // unlisted in a weight file
        pmc::RationalCount q;
        if (pmc::readRationalWeight(t.data(), t.size(), q.backend().data()) != nullptr) return Exact(-999999);
        list.codes.push_back((int)code);
        list.values.push_back(q);
    }
    pmc::vec<bool> projected;
    for (bool p : in.projected) projected.push(p);
    pmc::vec<double> scaled;
    pmc::ExactScale scale;
    pmc::ExactScaleFailure failure;
    if (!pmc::scaleExactWeights(list, projected, scaled, scale, failure)) return Exact(-999999);
    Instance integers = in;
    for (int i = 0; i < scaled.size(); i++) integers.weights[i] = scaled[i];
    pmc::IntegerCount count = projectedCount<pmc::IntegerCount>(integers, cfg);
    return pmc::exactCount(count, scale);
}

}  // namespace testutil
