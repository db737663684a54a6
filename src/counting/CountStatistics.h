#pragma once
// The figures of a count's statistics block, for counts run quietly (the
// cubes of a split) whose figures the caller adds up and prints once.
#include <cstdint>

namespace pmc {

struct CountStatistics {
    uint64_t modelCounterCalls = 0;     // the model counter's recursive calls
    uint64_t modelCounterAndNodes = 0;  // its decomposable AND nodes
    uint64_t decisionNodes = 0;
    uint64_t projectedCalls = 0;        // the projected counter's recursive calls
    uint64_t projectedAndNodes = 0;
    uint64_t unsatCalls = 0;            // its unsatisfiable subproblems
    uint64_t positiveHits = 0;          // its cache hits

    CountStatistics& operator+=(const CountStatistics& o) {
        modelCounterCalls += o.modelCounterCalls;
        modelCounterAndNodes += o.modelCounterAndNodes;
        decisionNodes += o.decisionNodes;
        projectedCalls += o.projectedCalls;
        projectedAndNodes += o.projectedAndNodes;
        unsatCalls += o.unsatCalls;
        positiveHits += o.positiveHits;
        return *this;
    }
};

}  // namespace pmc
