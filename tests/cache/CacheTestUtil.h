#pragma once
// Helpers shared by the cache tests: formulas from DIMACS-style integers,
// and keys read back out of a cache.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "cache/BucketManager.h"
#include "cache/CacheCNF.h"
#include "core/CountTypes.h"
#include "mtl/Vec.h"
#include "sat/SolverTypes.h"

namespace pmc {
namespace cachetest {

inline Lit dimacsLit(int d) { return mkLit((d > 0 ? d : -d) - 1, d < 0); }

inline void addClause(vec<vec<Lit> >& cls, std::initializer_list<int> lits) {
    cls.push();
    for (int d : lits) cls.last().push(dimacsLit(d));
}

inline void setVec(vec<Lit>& out, std::initializer_list<int> lits) {
    out.clear();
    for (int d : lits) out.push(dimacsLit(d));
}

inline void setVars(vec<int>& out, const std::vector<int>& vars) {
    out.clear();
    for (int v : vars) out.push(v);
}

struct Key {
    std::vector<uint64_t> info;
    std::vector<uint64_t> formula;
    unsigned int hash;
    bool operator==(const Key& o) const { return info == o.info && formula == o.formula; }
};

// The words of the fresh entry idx.
template <class T>
Key readKey(CacheCNF<T>& cache, int idx) {
    cacheBucket<T>& cb = cache.getCacheBucket(idx);
    Key k;
    uint64_t* info = cache.getBufferInfo(cb.refBufferInfo);
    uint64_t* formula = cache.getBufferFormula(cb.refFormula);
    k.info.assign(info, info + cb.szInfo);
    k.formula.assign(formula, formula + cb.szFormula);
    k.hash = cb.hashInfoValue;
    return k;
}

// Builds the key of comp and gives the entry back, leaving the cache as it was.
template <class T>
Key buildKey(BucketManager& bm, CacheCNF<T>& cache, vec<int>& comp) {
    int idx = bm.collectBuckect(comp, &cache);
    Key k = readKey(cache, idx);
    cache.removeBucket(idx);
    return k;
}

}  // namespace cachetest
}  // namespace pmc
