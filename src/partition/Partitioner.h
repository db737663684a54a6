#pragma once
// A cut-set heuristic: given a component, proposes variables whose assignment
// is likely to split it into two independent halves of similar size. The
// model counter decides them first.
#include "core/StopSignal.h"

#include "mtl/Vec.h"

namespace pmc {

class ScoringMethod;

class Partitioner {
protected:
    int levelPartSave;   // raised by the caller before every call; not read here
    bool reduceFormula;  // drop useless nets and dominated cells first
    bool equivSimp;      // merge the nets of equivalent variables and complete the cut
    // When given, a non-zero value (a time limit or a signal) makes a call
    // give up its long steps and return an empty cut set: the count is
    // about to stop, and any cut set would serve it as well.
    const StopSignal* stopRequested = nullptr;
    bool stopped() const { return stopAsked(stopRequested); }

public:
    Partitioner() : levelPartSave(0), reduceFormula(false), equivSimp(false) {}
    virtual ~Partitioner() {}

    // Empties cutVar and fills it with the cut set of component. cutSet and sm
    // belong to the interface and are not consulted.
    virtual void computePartition(vec<int>& component, vec<int>& cutSet, vec<int>& cutVar, ScoringMethod* sm) = 0;

    void setReduceFormula(bool b) { reduceFormula = b; }
    void setEquivSimp(bool b) { equivSimp = b; }
    void setStopFlag(const StopSignal* flag) { stopRequested = flag; }
    void incLevelPartSave() { levelPartSave++; }
    void decLevelPartSave() { levelPartSave--; }
};

}  // namespace pmc
