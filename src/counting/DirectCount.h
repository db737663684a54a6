#pragma once
// The count by the model counter alone, on the whole formula (-hidden=DIRECT,
// and AUTO once the projected counter has used up its calls). The model
// counter decides projected variables only; its SAT check at each node runs
// over the component's hidden variables too, so it tells whether the branch
// extends to a model. Its components and cache keys hold the hidden
// variables and their clauses, so each component's count is its projected
// count, and no selector is needed.
#include <memory>

#include "core/OptionManager.h"
#include "counting/ModelCounter.h"
#include "counting/ProjectedModelCounter.h"
#include "mtl/Vec.h"

namespace pmc {

template <class T>
class DirectCount {
public:
    bool satisfiable = false;
    std::unique_ptr<ModelCounter<T> > mc;  // none when the formula has no model

    // The formula is decided once first (as the projected counter does): a
    // formula without a model counts 0 here, where the model counter would
    // end the process.
    DirectCount(vec<vec<Lit> >& clauses, vec<double>& weightLit, OptionManager& optList, vec<bool>& isProjectedVar) {
        vec<vec<Lit> > reduced;
        satisfiable =
            ProjectedModelCounter<T>::collectReducedFormula(clauses, weightLit.size() / 2, reduced, optList.solver);
        if (satisfiable) mc.reset(new ModelCounter<T>(reduced, weightLit, optList, isProjectedVar));
    }

    // May throw CountInterrupted.
    T count() {
        if (!satisfiable) return T(0);
        vec<int> all;
        for (int v = 0; v < mc->s.nVars(); v++) all.push(v);
        vec<Lit> none;
        mc->initAssumption(none);
        return mc->computeNbModel(all, false);
    }

    void printStatistics() {
        if (mc) mc->printFinalStatsCache();
    }
};

}  // namespace pmc
