#pragma once
// A formula with its literal weights and projected flags, copied. The
// projected counter adds its selectors to the formula it is given, so a
// count that may start again from the input (-hidden=AUTO) or that adds a
// cube's literals works on a copy.
#include "mtl/Vec.h"
#include "sat/SolverTypes.h"

namespace pmc {

struct FormulaCopy {
    vec<vec<Lit> > clauses;
    vec<double> weights;
    vec<bool> projected;

    FormulaCopy() = default;
    FormulaCopy(const vec<vec<Lit> >& c, const vec<double>& w, const vec<bool>& p) { assign(c, w, p); }

    void assign(const vec<vec<Lit> >& c, const vec<double>& w, const vec<bool>& p) {
        clauses.clear();
        for (int i = 0; i < c.size(); i++) {
            clauses.push();
            c[i].copyTo(clauses.last());
        }
        w.copyTo(weights);
        p.copyTo(projected);
    }

    // One unit clause per literal.
    void addUnits(const vec<Lit>& lits) {
        for (int i = 0; i < lits.size(); i++) {
            clauses.push();
            clauses.last().push(lits[i]);
        }
    }
};

}  // namespace pmc
