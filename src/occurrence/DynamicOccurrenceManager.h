#pragma once
// Occurrence manager whose lists follow the search: between a preUpdate and
// its matching postUpdate, the list of every unassigned literal holds exactly
// the clauses that contain it and are not satisfied, and nbUnsat counts the
// false literals of every unsatisfied clause. The lists of an assigned
// variable are frozen as they were when it was assigned; postUpdate reads them
// to undo the assignment. With whole lists (keepWholeLists) the lists do not
// change at all: the readers skip the satisfied clauses instead.
#include "occurrence/CnfOccurrenceManager.h"

namespace pmc {

class DynamicOccurrenceManager : public CnfOccurrenceManager {
    void fillOccurrenceLists();

public:
    DynamicOccurrenceManager(int nbC, int nbV, int maxClSz);
    DynamicOccurrenceManager(vec<vec<Lit> >& _clauses, int _nbVar);
    ~DynamicOccurrenceManager() override {}

    // From the next initFormula on, a formula small enough for bit sets
    // keeps its lists whole (see CnfOccurrenceManager): the updates are
    // cheaper, and only the lists and counts of open literals may be read.
    void keepWholeLists() { wantWholeLists = true; }

    // Makes every literal of lits true, in order. Each literal's variable must
    // be unassigned and occur once in lits.
    void preUpdate(vec<Lit>& lits) override;
    // Undoes preUpdate(lits); lits must be the same vector, and pairs nest.
    void postUpdate(vec<Lit>& lits) override;
    void initialize(vec<int>& setOfVar, vec<Lit>& units) override {}
    void initFormula(vec<vec<Lit> >& _clauses) override;
    void debug(Solver& s) override;
};

}  // namespace pmc
