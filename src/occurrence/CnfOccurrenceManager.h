#pragma once
// Clause store, current partial assignment and per-literal occurrence lists
// of a counter's formula, with the queries over them and the split of the
// unassigned variables into connected components. How the lists follow the
// assignment is left to the derived class (DynamicOccurrenceManager).
#include "mtl/Vec.h"
#include "occurrence/OccurrenceManagerInterface.h"
#include "sat/SolverTypes.h"

namespace pmc {

class CnfOccurrenceManager : public OccurrenceManagerInterface {
protected:
    vec<vec<Lit> > clauses;   // clause i at index i; never reordered while counting
    int nbVar;
    int maxSizeClause;
    vec<lbool> currentValue;  // per variable, set by the updates
    vec<int> nbUnsat;         // per clause: number of its false literals
    vec<int> tmpVecVar;       // breadth-first work list; capacity >= nbVar
    // Per variable: kAssigned while it has a value, else its 1-based
    // component number during a labelling and 0 between calls. The updates
    // keep the mark, so the split tests one word per literal it meets.
    vec<int> idxComponent;
    static const int kAssigned = -1;
    vec<bool> tmpMark;
    vec<uint32_t> visitStamp; // per clause: visitNow when the current labelling visited it
    uint32_t visitNow = 0;

    // Replaces the store by a copy of cls. A literal repeated inside a clause
    // is kept once: every clause must stand at most once in each occurrence
    // list, or undoing an assignment would insert it twice.
    void copyClauses(vec<vec<Lit> >& cls);
    void initVarData();
    void sizeClauseData(int nbClauses);
    vec<int> touchedSeen;     // touched clauses met by the last labelling, in walk order; capacity = #clauses
    vec<int> touchedOwner;    // the component number of each of them; capacity = #clauses

    // Numbers the components of setOfVar in idxComponent (tmpVecVar lists
    // every numbered variable) and returns how many there are. With
    // recordTouched, also lists the touched clauses met, with their component.
    // With kPhases, also sets phasesSatisfied: whether every clause met has
    // an open literal true under splitPhases.
    template <bool kPhases>
    int labelComponents(vec<int>& setOfVar, bool recordTouched);
    const char* splitPhases = nullptr;
    bool phasesSatisfied = true;

    // Small formulas (at most kMaxBitWords * 64 variables and as many
    // clauses) also keep their incidence as bit sets, one row of bitWords
    // words per clause and per variable, and the updates keep two sets: the
    // open variables and the satisfied clauses. The split without phases
    // then grows a component a frontier at a time with word operations
    // instead of walking occurrence lists clause by clause. bitWords is 0
    // when the formula is too large, or while no update keeps the sets.
    static const int kMaxBitWords = 8;
    int bitWords = 0;
    vec<uint64_t> clauseVarBits;  // per clause: its variables
    vec<uint64_t> varClauseBits;  // per variable: the clauses holding it
    uint64_t openVarBits[kMaxBitWords];
    uint64_t satisfiedBits[kMaxBitWords];
    bool isSatisfiedBit(int c) const { return satisfiedBits[c >> 6] >> (c & 63) & 1; }

    // With bit sets, the occurrence lists may also stay whole: every clause
    // holding the literal, satisfied or not, in index order. The updates then
    // keep only the sets, nbUnsat (for every clause) and nbTrue, not the
    // lists, and the readers skip the satisfied clauses. Only the lists of
    // open literals have a meaning then: an assigned literal's list is not
    // what it was when the literal was assigned.
    bool wantWholeLists = false;
    bool wholeLists = false;  // wantWholeLists, for a formula with bit sets
    vec<int> nbTrue;          // per clause, with whole lists: its true literals
    vec<int> openClauses;     // getVecIdxClause's answer with whole lists
    // Builds the bit sets for the store as it is, every variable unassigned.
    void buildBitSets();
    template <int K>
    void clausesWithinBits(const vec<int>& vars, vec<int>& out) const;
    template <int K>
    int splitBits(ListPool<int>& varCo, vec<int>& setOfVar, vec<int>& freeVar, vec<int>& notFreeVar,
                  ListPool<int>* touchedClauses, vec<uint64_t>* componentSets);

public:
    CnfOccurrenceManager(int nbClause, int nbVar, int maxSizeClause);
    CnfOccurrenceManager(vec<vec<Lit> >& clauses, int nbVar);

    int getNbBinaryClause(Var v) override;
    int getNbNotBinaryClause(Var v) override;
    int getNbClause(Var v) override;
    int getNbBinaryClause(Lit l) override;
    int getNbNotBinaryClause(Lit l) override;
    int getNbClause(Lit l) override;
    int getNbClause() override { return clauses.size(); }
    vec<Lit>& getClause(int idx) final { return clauses[idx]; }
    // With whole lists the answer is a copy of the open clauses, valid until
    // the next call.
    vec<int>& getVecIdxClause(Lit l) final;
    int getNbUnsat(int idx) final { return nbUnsat[idx]; }
    int getNbVariable() override { return nbVar; }
    int getSumSizeClauses() override;
    bool litIsAssigned(Lit l) final { return currentValue[var(l)] != l_Undef; }
    bool varIsAssigned(Var v) final { return currentValue[v] != l_Undef; }
    // The values themselves, for loops that read many of them between stores.
    const lbool* currentValues() const { return currentValue; }
    int getMaxSizeClause() override { return maxSizeClause; }
    bool isSatisfiedClause(int idx) override { return isSatisfiedClause(clauses[idx]); }
    bool isSatisfiedClause(vec<Lit>& c) override;
    bool isNotSatisfiedClauseAndInComponent(int idx, vec<bool>& inCurrentComponent) final {
        const vec<Lit>& c = clauses[idx];
        for (int i = 0; i < c.size(); i++) {
            lbool val = currentValue[var(c[i])];
            if (val == l_Undef) {
                if (!inCurrentComponent[var(c[i])]) return false;
            } else if ((val ^ sign(c[i])) == l_True)
                return false;
        }
        return true;
    }

    // Appends to out the clauses that are not satisfied and whose open
    // variables all lie in vars, in increasing index order, from the bit
    // sets; false, leaving out alone, when the formula has none.
    bool clausesWithin(const vec<int>& vars, vec<int>& out) const;

    int computeConnectedComponent(ListPool<int>& varCo, vec<int>& setOfVar, vec<int>& freeVar,
                                  vec<int>& notFreeVar) override;
    int computeConnectedComponent(ListPool<int>& varCo, vec<int>& setOfVar, vec<int>& freeVar, vec<int>& notFreeVar,
                                  ListPool<int>* touchedClauses) override;
    // The same split, which with phases (per variable: 1 for false, 0 for
    // true) also tells in *phasesSatisfy whether the open variables, valued
    // by them, satisfy every unsatisfied clause met. The walk meets every
    // unsatisfied clause with an open variable of setOfVar, so the test costs
    // little more than the split. Without phases, *phasesSatisfy is left
    // as it was.
    // When the split runs on bit sets (no phases, setWords() > 0, setOfVar
    // in increasing order) and componentSets is given, it appends there, per
    // component, the set of its variables and then the set of its
    // unsatisfied clauses, setWords() words each, instead of listing the
    // touched clauses. Those sets fix the component's cache key: its touched
    // clauses are those of the clause set with a variable outside the
    // variable set, and what is left of each in the key is its literals
    // over the variable set.
    int computeConnectedComponentUnderPhases(ListPool<int>& varCo, vec<int>& setOfVar, vec<int>& freeVar,
                                             vec<int>& notFreeVar, ListPool<int>* touchedClauses,
                                             const char* phases, bool* phasesSatisfy,
                                             vec<uint64_t>* componentSets = nullptr);
    // Appends the touched clauses (with a false literal) among the clauses
    // of a set of setWords() words, such as the split gives, in increasing
    // index order.
    void touchedClausesOf(const uint64_t* clauseSet, vec<int>& out) const;
    // Words per set of variables or clauses in the split on bit sets; 0
    // when the split walks occurrence lists.
    int setWords() const { return bitWords; }

    void showOccurenceList() override;
    void showFormula() override;
    void initFormula(vec<vec<Lit> >& clauses) override;

};

}  // namespace pmc
