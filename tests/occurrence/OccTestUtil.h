#pragma once
// Small builders shared by the occurrence tests: clauses written as DIMACS
// integers, and conversions of vec to std::vector for readable assertions.
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "mtl/Vec.h"
#include "sat/SolverTypes.h"

namespace pmc {
namespace test {

inline Lit lit(int dimacs) { return mkLit(std::abs(dimacs) - 1, dimacs < 0); }

inline void makeClauses(vec<vec<Lit> >& out, std::initializer_list<std::initializer_list<int> > cls) {
    for (auto& c : cls) {
        out.push();
        for (int d : c) out.last().push(lit(d));
    }
}

inline void makeLits(vec<Lit>& out, std::initializer_list<int> lits) {
    out.clear();
    for (int d : lits) out.push(lit(d));
}

inline void makeInts(vec<int>& out, std::initializer_list<int> xs) {
    out.clear();
    for (int x : xs) out.push(x);
}

inline std::vector<int> toStd(const vec<int>& v) {
    std::vector<int> r;
    for (int i = 0; i < v.size(); i++) r.push_back(v[i]);
    return r;
}

inline std::vector<int> sorted(const vec<int>& v) {
    std::vector<int> r = toStd(v);
    std::sort(r.begin(), r.end());
    return r;
}

}  // namespace test
}  // namespace pmc
