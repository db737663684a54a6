#pragma once
// Helpers shared by the SAT engine tests: small formulas given as lists of
// DIMACS-style integers, brute-force model enumeration, and loading into a
// solver.
#include <cstdint>
#include <random>
#include <vector>

#include "mtl/Vec.h"
#include "sat/Solver.h"

namespace sattest {

using Formula = std::vector<std::vector<int> >;  // literals as +-(var + 1)

inline pmc::Lit lit(int d) { return pmc::mkLit((d > 0 ? d : -d) - 1, d < 0); }
inline int dimacs(pmc::Lit p) { return (pmc::var(p) + 1) * (pmc::sign(p) ? -1 : 1); }

inline bool litTrue(uint32_t a, int d) {
    bool v = (a >> ((d > 0 ? d : -d) - 1)) & 1;
    return d > 0 ? v : !v;
}

inline bool satisfies(uint32_t a, const std::vector<int>& clause) {
    for (int d : clause)
        if (litTrue(a, d)) return true;
    return false;
}

// Every model of f over n variables (bit i = value of variable i). Each
// clause becomes the mask of its variables and the one pattern of those bits
// that falsifies it.
inline std::vector<uint32_t> allModels(int n, const Formula& f) {
    std::vector<uint32_t> mask, falsifying;
    for (const auto& c : f) {
        uint32_t m = 0, p = 0;
        for (int d : c) {
            uint32_t bit = 1u << ((d > 0 ? d : -d) - 1);
            m |= bit;
            if (d < 0) p |= bit;
        }
        mask.push_back(m);
        falsifying.push_back(p);
    }
    std::vector<uint32_t> models;
    const size_t m = mask.size();
    const uint32_t* mk = mask.data();
    const uint32_t* fp = falsifying.data();
    for (uint32_t a = 0; a < (1u << n); a++) {
        size_t i = 0;
        while (i < m && (a & mk[i]) != fp[i]) i++;
        if (i == m) models.push_back(a);
    }
    return models;
}

inline bool someModelSatisfies(const std::vector<uint32_t>& models, const std::vector<int>& units) {
    for (uint32_t a : models) {
        bool ok = true;
        for (int d : units) ok = ok && litTrue(a, d);
        if (ok) return true;
    }
    return false;
}

// A clause over solver literals is implied when every model satisfies it.
template <class Lits>
bool implied(const std::vector<uint32_t>& models, const Lits& c, int size) {
    std::vector<int> cl;
    for (int i = 0; i < size; i++) cl.push_back(dimacs(c[i]));
    for (uint32_t a : models)
        if (!satisfies(a, cl)) return false;
    return true;
}

inline Formula random3Sat(std::mt19937& rng, int n, int m) {
    Formula f;
    std::uniform_int_distribution<int> pick(1, n);
    for (int i = 0; i < m; i++) {
        std::vector<int> c;
        while (c.size() < 3) {
            int v = pick(rng);
            bool fresh = true;
            for (int d : c) fresh = fresh && (d != v && d != -v);
            if (fresh) c.push_back(rng() & 1 ? v : -v);
        }
        f.push_back(c);
    }
    return f;
}

// Creates n variables and adds the clauses; returns addClause_'s last answer.
inline bool load(pmc::Solver& s, int n, const Formula& f) {
    while (s.nVars() < n) s.newVar(true, true);
    bool ok = true;
    pmc::vec<pmc::Lit> ps;
    for (const auto& c : f) {
        ps.clear();
        for (int d : c) ps.push(lit(d));
        ok = s.addClause_(ps);
    }
    return ok;
}

inline void add(pmc::Solver& s, std::initializer_list<int> c) {
    pmc::vec<pmc::Lit> ps;
    for (int d : c) ps.push(lit(d));
    s.addClause_(ps);
}

}  // namespace sattest
