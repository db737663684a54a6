#pragma once
// Builds the cache key of a component from the residual formula seen by an
// occurrence manager, straight into the cache's word arrays.
//
// Info part: a header word (form in bits 0-3, number of following words in
// bits 4-23, formula length in bits 24-63) followed by the component's
// variables, as a packed list of 8/16/32-bit fields or as a bitmap.
// Formula part: the touched clauses (not satisfied, at least one false
// literal) restricted to their unassigned literals, renamed to positions in
// the component, grouped by length, sorted and without duplicates.
//
// The clause order comes from a partition refinement over the occurrence
// lists: clauses are split literal by literal into buckets of clauses that
// hold the same literals so far. That sorts them and finds duplicates in time
// linear in the size of the touched clauses, without a comparison sort.
#include <cstdint>

#include "cache/BucketSortInfo.h"
#include "cache/CacheCNF.h"
#include "mtl/Vec.h"
#include "occurrence/CnfOccurrenceManager.h"
#include "occurrence/OccurrenceManagerInterface.h"
#include "sat/SolverTypes.h"

namespace pmc {

class BucketManager {
    OccurrenceManagerInterface* occManager;  // not owned
    vec<bucketSortInfo> vecBucketSortIntervalle;
    vec<int> refCutBucket;       // per bucket: where its clauses holding the current literal go
    vec<uint64_t> mapVar;        // per variable: position in the component being encoded
    vec<vec<Lit> > distrib;      // rows; only the first nbRow are in use
    vec<bool> markView;          // per clause: has a row in the current encoding
    vec<int> markIdx;            // per clause: its bucket
    int nbClauseCnf, nbVarCnf;
    vec<int> mustUnMark;         // clauses whose markView is set

    int nbRow;                   // rows in use (their storage is kept between encodings)
    int rowCapacity;             // the longest clause: the longest a row can be
    // Each row starts with room for the longest clause, but at most for
    // kRowReserve literals: a row longer than that grows once and keeps its
    // storage, where reserving the longest clause for every row would cost
    // clauses x longest clause (8.6 GB for 16,401 clauses, one of 131,073
    // literals).
    static const int kRowReserve = 16;
    int rowReserve() const { return rowCapacity < kRowReserve ? rowCapacity : kRowReserve; }
    vec<int> cutBuckets;         // buckets split during the current pass
    vec<int> freeBuckets;        // emptied buckets, reused so the bucket list stays within 2 per clause
    vec<uint64_t> lenCursor;     // per row length: row count, then next field of that length group

    BucketManager(const BucketManager&) = delete;
    BucketManager& operator=(const BucketManager&) = delete;

    int openBucket(int start);
    vec<Lit>& newRow();

    // Scratch of storeFormulaOfClauses: the rows as literal codes, back to
    // back, and the rows in key order.
    CnfOccurrenceManager* cnfManager;  // occManager when it is one (for direct reads), else null
    vec<uint32_t> rowCodes;
    vec<int> rowStart;  // per row, then one past the last
    vec<int> rowOrder;
    // Per row: its length and first codes in the high 64 bits, its number
    // in the low ones; sorted as numbers, the rows come in key order but
    // for rows whose prefixes are equal.
    vec<unsigned __int128> rowPrefix;
    vec<uint64_t> packedRows;  // rows packed one per word (short rows, 8-bit fields)
    bool rowBefore(int a, int b) const;
    // Packs the restricted touched clauses into packedRows; false when a row
    // is longer than 7 literals.
    bool packRows(const vec<int>& touchedClauses);
    // Writes the codes of clause cl's unassigned literals, renamed by mapVar,
    // in increasing order into out (room for maxCodes); returns how many, or
    // -1 when there are more than maxCodes.
    int restrictedCodes(const vec<Lit>& cl, uint32_t* out, int maxCodes) const;

    // With touchedClauses the formula part comes from those clauses (when
    // the manager allows direct reads), otherwise from the occurrence lists.
    template <class T>
    int buildKey(vec<int>& component, const vec<int>* touchedClauses, CacheCNF<T>* cache) {
        int idx = cache->giveMeFreeBucket();
        unsigned int refInfo = cache->giveMeEmplacementBufferInfo();
        cacheBucket<T>& cb = cache->getCacheBucket(idx);
        cb.refBufferInfo = refInfo;

        uint64_t szTmpFormula = 0;
        uint64_t* formula = cache->getBufferFormula(cb.refFormula);
        if (touchedClauses != nullptr && cnfManager != nullptr)
            storeFormulaOfClauses(component, *touchedClauses, formula, szTmpFormula);
        else
            storeFormula(component, formula, szTmpFormula);
        cb.szFormula = (unsigned int)szTmpFormula;

        uint64_t* info = cache->getBufferInfo(cb.refBufferInfo);
        cb.szInfo = saveDataInfo(info, component, szTmpFormula);
        cb.hashInfoValue = CacheCNF<T>::hash(info, cb.szInfo) ^ CacheCNF<T>::hash(formula, cb.szFormula);
        return idx;
    }

public:
    BucketManager(OccurrenceManagerInterface* occM, int nbClause, int nbVar, int maxSizeClause);

    void updateOccManager(int nbClause, int nbVar, int maxSizeClause);

    // Builds the key of `component` (its variables in increasing order) into
    // a fresh entry of `cache` and returns the entry number.
    template <class T>
    int collectBuckect(vec<int>& component, CacheCNF<T>* cache) {
        return buildKey(component, nullptr, cache);
    }

    // The same key, with the component's touched clauses given (each once,
    // in any order), as the component split lists them: the rows are made
    // from those clauses and sorted, without walking the occurrence lists.
    template <class T>
    int collectBuckect(vec<int>& component, const vec<int>& touchedClauses, CacheCNF<T>* cache) {
        return buildKey(component, &touchedClauses, cache);
    }

    void storeFormula(vec<int>& component, uint64_t* tmpFormula, uint64_t& szTmpFormula);
    void storeFormulaOfClauses(vec<int>& component, const vec<int>& touchedClauses, uint64_t* tmpFormula,
                               uint64_t& szTmpFormula);
    int saveDataInfo(uint64_t* tab, vec<int>& v, uint64_t szFormula);

    void collectDistrib(vec<int>& component);
    void createDistribWrTLit(Lit l);
    void initSortBucket();
    void resetUnMark();

    // Rows left by the last collectDistrib: row i holds the literals of one
    // touched clause (empty for a duplicate), in processing order.
    int nbRows() const { return nbRow; }
    const vec<Lit>& row(int i) const { return distrib[i]; }
};

}  // namespace pmc
