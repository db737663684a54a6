#include "preprocessing/ProjectedEquivalences.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "preprocessing/ExternalLiteral.h"

namespace pmc {

namespace {

// a*b, when it is exactly representable: the exact product minus the rounded
// one, computed with a single rounding, is then zero. That test holds only
// where the difference itself cannot round away: a product that underflows
// to 0 (1e-200 * 1e-200) or near the subnormal range would pass it while
// wrong. Below 2^-968 a non-zero difference, a multiple of the product of
// the two units in the last place, could be smaller than the least
// subnormal, so such products are refused; only a zero factor gives 0.
bool exactProduct(double a, double b, double& product) {
    product = a * b;
    if (a == 0 || b == 0) return true;
    if (!std::isfinite(product)) return false;
    if (std::fabs(product) < std::ldexp(1.0, -968)) return false;
    return std::fma(a, b, -product) == 0;
}

std::pair<int, int> orderedPair(int a, int b) { return a < b ? std::make_pair(a, b) : std::make_pair(b, a); }

// Union-find over variables with a parity: variable v equals its parent
// exclusive-or parity[v].
struct ParityUnionFind {
    vec<int> parent;
    vec<char> parity;

    explicit ParityUnionFind(int n) : parent(n), parity(n, 0) {
        for (int v = 0; v < n; v++) parent[v] = v;
    }

    // The root of v, and in p the parity of v relative to it.
    int find(int v, int& p) {
        p = 0;
        int r = v;
        while (parent[r] != r) {
            p ^= parity[r];
            r = parent[r];
        }
        // Path compression: point every visited variable at the root.
        int q = p;
        while (parent[v] != r && v != r) {
            int next = parent[v];
            int pv = parity[v];
            parent[v] = r;
            parity[v] = (char)q;
            q ^= pv;
            v = next;
        }
        return r;
    }
};

}  // namespace

int mergeProjectedEquivalences(std::vector<std::vector<int> >& clauses, vec<double>& weightLit,
                               const vec<bool>& isProjectedVar, vec<int>& replacement) {
    const int nbVar = isProjectedVar.size();
    replacement.clear();
    replacement.growTo(nbVar, 0);

    // Binary clauses over two projected variables, each as a sorted pair.
    std::vector<std::pair<int, int> > binaries;
    for (const auto& c : clauses)
        if (c.size() == 2 && isProjectedVar[variableOf(c[0])] && isProjectedVar[variableOf(c[1])] &&
            variableOf(c[0]) != variableOf(c[1]))
            binaries.push_back(orderedPair(c[0], c[1]));
    if (binaries.empty()) return 0;
    std::sort(binaries.begin(), binaries.end());

    ParityUnionFind uf(nbVar);
    int merged = 0;
    for (const auto& b : binaries) {
        // (a or b) and (-a or -b): a equals -b.
        if (!std::binary_search(binaries.begin(), binaries.end(), orderedPair(-b.first, -b.second))) continue;
        int pa, pb;
        int ra = uf.find(variableOf(b.first), pa);
        int rb = uf.find(variableOf(b.second), pb);
        if (ra == rb) continue;
        // value(a) = value(ra) ^ pa ^ (a < 0), the same for b, and a = not b,
        // so rb = ra ^ t with:
        int t = pa ^ pb ^ (b.first < 0) ^ (b.second < 0) ^ 1;
        // The literal ra (t = 0) or -ra (t = 1) equals rb.
        double pos, neg;
        if (!exactProduct(weightLit[2 * ra], weightLit[2 * rb + t], pos)) continue;
        if (!exactProduct(weightLit[2 * ra + 1], weightLit[2 * rb + (t ^ 1)], neg)) continue;
        weightLit[2 * ra] = pos;
        weightLit[2 * ra + 1] = neg;
        uf.parent[rb] = ra;
        uf.parity[rb] = (char)t;
        merged++;
    }
    if (merged == 0) return 0;

    for (int v = 0; v < nbVar; v++) {
        int p;
        int r = uf.find(v, p);
        if (r != v) replacement[v] = p ? -(r + 1) : r + 1;
    }

    // Rewrite the clauses; marks are cleared through the clause itself.
    vec<char> seen(2 * nbVar, 0);
    auto code = [](int lit) { return 2 * variableOf(lit) + (lit < 0); };
    size_t kept = 0;
    for (size_t i = 0; i < clauses.size(); i++) {
        std::vector<int>& c = clauses[i];
        bool tautology = false;
        size_t n = 0;
        for (int lit : c) {
            int r = replacement[variableOf(lit)];
            int l = r == 0 ? lit : (lit > 0 ? r : -r);
            if (seen[code(l)]) continue;
            if (seen[code(-l)]) tautology = true;
            seen[code(l)] = 1;
            c[n++] = l;
        }
        c.resize(n);
        for (int l : c) seen[code(l)] = 0;
        if (tautology) continue;
        if (kept != i) clauses[kept] = std::move(c);  // never a move onto itself
        kept++;
    }
    clauses.resize(kept);
    return merged;
}

}  // namespace pmc
