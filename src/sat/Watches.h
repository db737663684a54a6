#pragma once
// Watcher lists, one per literal, with lazy deletion: removing a clause only
// marks the lists that hold its watchers ("smudge"); the stale watchers are
// dropped in bulk later ("cleanAll").
#include "mtl/Vec.h"
#include "sat/SolverTypes.h"

namespace pmc {

// A clause to visit, with one of its other literals: when that literal is
// true the clause is satisfied and need not be looked at.
struct Watcher {
    CRef cref;
    Lit blocker;
    Watcher() : cref(CRef_Undef), blocker(lit_Undef) {}
    Watcher(CRef cr, Lit p) : cref(cr), blocker(p) {}
    bool operator==(const Watcher& w) const { return cref == w.cref; }
    bool operator!=(const Watcher& w) const { return cref != w.cref; }
};

template <class Idx, class Vec, class Deleted>
class OccLists {
    vec<Vec> occs;
    vec<char> dirty;
    vec<Idx> dirties;
    Deleted deleted;

public:
    explicit OccLists(const Deleted& d) : deleted(d) {}

    // Room for n indices, made at once rather than grown one index at a time.
    void reserve(int n) {
        occs.capacity(n);
        dirty.capacity(n);
    }
    void init(const Idx& idx) {
        occs.growTo(toInt(idx) + 1);
        dirty.growTo(toInt(idx) + 1, 0);
    }
    Vec& operator[](const Idx& idx) { return occs[toInt(idx)]; }
    const Vec& operator[](const Idx& idx) const { return occs[toInt(idx)]; }
    Vec& lookup(const Idx& idx) {
        if (dirty[toInt(idx)]) clean(idx);
        return occs[toInt(idx)];
    }

    void smudge(const Idx& idx) {
        if (dirty[toInt(idx)] == 0) {
            dirty[toInt(idx)] = 1;
            dirties.push(idx);
        }
    }
    bool isDirty(const Idx& idx) const { return dirty[toInt(idx)] != 0; }
    int nbDirties() const { return dirties.size(); }

    void clean(const Idx& idx) {
        Vec& vs = occs[toInt(idx)];
        int i, j;
        for (i = j = 0; i < vs.size(); i++)
            if (!deleted(vs[i])) vs[j++] = vs[i];
        vs.shrink(i - j);
        dirty[toInt(idx)] = 0;
    }
    void cleanAll() {
        for (int i = 0; i < dirties.size(); i++)
            if (dirty[toInt(dirties[i])]) clean(dirties[i]);
        dirties.clear();
    }

    void clear(bool free = true) {
        occs.clear(free);
        dirty.clear(free);
        dirties.clear(free);
    }
};

}  // namespace pmc
