#pragma once
// Cut sets from a bisection of the dual hypergraph of a component: every
// unsatisfied clause is a cell, every variable a net joining the clauses that
// hold it. The cut set is the set of variables whose net has cells on both
// sides. Optionally the hypergraph is reduced first (nets that can never be
// cut and cells whose variables lie inside another cell are dropped) and the
// nets of equivalent variables found by probing are merged.
#include "mtl/ListPool.h"
#include "mtl/Vec.h"
#include "occurrence/CnfOccurrenceManager.h"
#include "partition/HypergraphBisection.h"
#include "partition/Partitioner.h"
#include "sat/EquivManager.h"
#include "sat/Solver.h"

namespace pmc {

class MultiLevelPartition : public Partitioner {
protected:
    Solver& s;
    EquivManager em;
    vec<bool> inCurrentComponent;  // per variable: in the component of the current call
    vec<bool> markedVar;           // per variable: scratch mark of the reductions
    vec<bool> useLessVariable;     // per variable: left out of the hypergraph in the current call
    vec<bool> isInput;             // not used
    vec<bool> markedClauses;       // per cell (and per clause index): scratch mark
    vec<int> mapVar;               // per variable: its position in the current variable list
    vec<int> weightClause;         // per clause index: weight of its cell
    CnfOccurrenceManager* om;  // the concrete store: its queries inline in the loops below

    // The hypergraph handed to the bisection, in compressed form.
    int* xpins;       // net start offsets into pins
    int* pins;        // cells of every net, back to back; room for sumSize entries
    int* cwghts;      // cell weights
    int* vwghts;      // not passed on: every net costs 1
    int* partvec;     // side of every cell, written by the bisection
    int* partweights; // weight of each side, written by the bisection
    int sumSize;      // capacity of pins: grows to the most pins of a hypergraph so far

    int nbXpins;      // capacity of xpins
    HypergraphBisection bisection;
    int lastPreset;   // bisection preset of the last call, -1 before the first
    vec<int> uncounted;  // variables unmarked while counting a clause's shared variables

    // Scratch of one call, kept with its storage for the next one.
    ListPool<int> occMap;    // net of every variable of the current list: its cell positions
    vec<int> idxClauses;     // the cells: clause indices of the store
    vec<int> vUse;           // the nets: variables
    vec<int> candidates;     // clauses of the component's occurrence lists, each once
    ListPool<int> equivVar;  // classes of equivalent variables, representative last
    vec<Lit> unitEquiv;      // literals proved by probing that the manager had not seen
    // Components of up to 64 variables: per cell, its open variables as bits
    // of their positions in the component, for the reductions' subset tests.
    vec<uint64_t> cellVars;
    vec<int> cellPos;  // per cell of the reductions: its position once merged cells are dropped, or -1
    int maxSmallComponent = 64;  // at most 64: the bits of one word

    void adjustStructureWrTClauses();
    void selectCells(vec<int>& component, vec<int>& idxClauses);
    void buildOccMap(vec<int>& idxClauses, ListPool<int>& occMap);
    void computeUselessVariables(vec<int>& idxClauses, ListPool<int>& occMap, vec<int>& component);
    void computeCellVars(vec<int>& idxClauses);
    void buildOccMapFromCellVars(int nbCells, ListPool<int>& occMap);
    // After computeCellVars.
    void reduceSmall(vec<int>& idxClauses, ListPool<int>& occMap, vec<int>& component);
    void keepReducedNets(vec<int>& useFulVariable, vec<int>& idxClauses, ListPool<int>& occMap,
                         vec<int>& component);
    void mergeEquivalentNets(ListPool<int>& equivVar, vec<int>& vUse, ListPool<int>& occMap);
    bool isNet(Var x) const;
    void extractCutFromClauses(vec<int>& cutVar, vec<int>& vUse, ListPool<int>& occMap);
    void completeCut(ListPool<int>& equivVar, vec<int>& cutVar);

public:
    MultiLevelPartition(Solver& s, CnfOccurrenceManager* om);
    ~MultiLevelPartition() override;
    MultiLevelPartition(const MultiLevelPartition&) = delete;
    MultiLevelPartition& operator=(const MultiLevelPartition&) = delete;

    void computePartition(vec<int>& component, vec<int>& cutSet, vec<int>& cutVar, ScoringMethod* sm) override;
    // Merges every cell whose open variables all occur in another cell into
    // that cell, adding its weight; the entries of merged cells become -1.
    void computeUselessClauses(vec<int>& idxClauses, ListPool<int>& occMap);

    int getLastPreset() const { return lastPreset; }
};

}  // namespace pmc
