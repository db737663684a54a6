#include "heuristics/ScoringMethod.h"

namespace pmc {

// Clause contents come from the manager's store under the manager's index,
// with the solver's values: the solver's own clause list may have dropped or
// shortened clauses, so the same index there can name another clause or none.

double Jwts::computeScore(Var v) {
    double res = om->getNbBinaryClause(v) * 0.25;
    for (int sgn = 1; sgn >= 0; sgn--) {
        vec<int>& idx = om->getVecIdxClause(mkLit(v, sgn));
        for (int i = 0; i < idx.size(); i++) {
            vec<Lit>& c = om->getClause(idx[i]);
            if (c.size() > 5) continue;
            int nbOpen = 0;
            for (int j = 0; j < c.size(); j++)
                if (s.value(c[j]) == l_Undef) nbOpen++;
            res += 1.0 / (1 << nbOpen);
        }
    }
    return res;
}

double Mom::computeScore(Var v) {
    int n = om->getNbBinaryClause(v);
    for (int sgn = 1; sgn >= 0; sgn--) {
        vec<int>& idx = om->getVecIdxClause(mkLit(v, sgn));
        for (int i = 0; i < idx.size(); i++) {
            vec<Lit>& c = om->getClause(idx[i]);
            int nbOpen = 0;
            for (int j = 0; j < c.size() && nbOpen <= 2; j++)
                if (s.value(c[j]) == l_Undef) nbOpen++;
            if (nbOpen <= 2) n++;
        }
    }
    return n * 0.25;
}

}  // namespace pmc
