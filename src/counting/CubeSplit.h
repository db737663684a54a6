#pragma once
// The split of a projected count into cubes. For a set S of projected
// variables, the weighted projected count of F is the sum, over the 2^|S|
// assignments c of S, of the weighted projected count of F ∧ c: the
// assignments of the projected variables that extend to a model fall into
// exactly one cube, and the counter weighs the literals of c (unit clauses
// on projected variables) like any other fixed projected literal. A cube
// without model counts 0.
#include <cstdint>
#include <vector>

#include "mtl/Vec.h"
#include "sat/SolverTypes.h"

namespace pmc {

struct CubeSplit {
    std::vector<Var> vars;  // the split variables; cube i sets vars[j] false when bit j of i is set

    int depth() const { return (int)vars.size(); }
    long cubes() const { return 1L << vars.size(); }
    // The literals of cube `index`, appended to out.
    void literals(long index, vec<Lit>& out) const {
        for (int j = 0; j < depth(); j++) out.push(mkLit(vars[j], (index >> j) & 1));
    }
};

// The largest split depth taken (a million cubes).
const int kMaxCubeDepth = 20;

// The depth chosen for a number of workers when none is given: eight cubes
// per worker or more, so that a worker whose cubes are easy takes others
// and the last cubes to finish are short beside the whole run.
int automaticCubeDepth(int workers);

// Up to `depth` projected variables, those that occur in the most clauses
// (ties: the lower variable first): fixing them simplifies the most clauses
// in every cube. Variables that unit propagation fixes are left out. Fewer
// when fewer projected variables are left.
CubeSplit chooseCubeSplit(const vec<vec<Lit> >& clauses, const vec<bool>& isProjectedVar, int depth);

}  // namespace pmc
