#pragma once
// Small random CNF instances with a projection and literal weights, and an
// independent brute-force projected counter to check the counters against.
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace testutil {

struct Instance {
    int nbVar = 0;
    std::vector<std::vector<int> > clauses;  // DIMACS literals
    std::vector<bool> projected;             // per variable
    std::vector<double> weights;             // per literal code: 2v positive, 2v+1 negative
};

enum class WeightKind { None, Integer, Fraction };

inline Instance randomInstance(std::mt19937& rng, int maxVar, WeightKind wk, bool allProjected) {
    Instance in;
    in.nbVar = 1 + (int)(rng() % maxVar);
    int nbClause = (int)(rng() % (3 * in.nbVar + 1));
    for (int i = 0; i < nbClause; i++) {
        int len = 1 + (int)(rng() % 4);
        if (len == 1 && rng() % 3) len = 2;  // keep units rare
        std::vector<int> c;
        for (int j = 0; j < len; j++) {
            int v = 1 + (int)(rng() % in.nbVar);
            c.push_back(rng() % 2 ? v : -v);
        }
        in.clauses.push_back(c);
    }
    in.projected.assign(in.nbVar, true);
    if (!allProjected)
        for (int v = 0; v < in.nbVar; v++) in.projected[v] = rng() % 2;
    in.weights.assign(2 * in.nbVar, 1.0);
    for (int l = 0; l < 2 * in.nbVar; l++) {
        if (wk == WeightKind::Integer && rng() % 2) in.weights[l] = (double)((int)(rng() % 5) - 1);
        if (wk == WeightKind::Fraction && rng() % 2) in.weights[l] = (double)(rng() % 9) / 4.0;
    }
    return in;
}

// Projected variables defined from hidden ones, as in circuits and model
// checking encodings: a random formula over hidden (non-projected)
// variables, and each projected variable equivalent to a hidden literal or
// to the AND of two. Long clauses over the hidden variables make the
// selector branches nest.
inline Instance randomDefinedInstance(std::mt19937& rng, int maxHidden, int maxProjected) {
    Instance in;
    int hidden = 2 + (int)(rng() % (maxHidden - 1));
    int projected = 1 + (int)(rng() % maxProjected);
    in.nbVar = hidden + projected;
    auto lit = [&](int v) { return rng() % 2 ? v : -v; };
    int nbClause = (int)(rng() % (2 * hidden + 1));
    for (int i = 0; i < nbClause; i++) {
        int len = 1 + (int)(rng() % 4);
        std::vector<int> c;
        for (int j = 0; j < len; j++) c.push_back(lit(1 + (int)(rng() % hidden)));
        in.clauses.push_back(c);
    }
    for (int k = 0; k < projected; k++) {
        int p = hidden + 1 + k;
        int a = lit(1 + (int)(rng() % hidden));
        if (rng() % 3) {
            in.clauses.push_back({-p, a});
            in.clauses.push_back({p, -a});
        } else {
            int b = lit(1 + (int)(rng() % hidden));
            in.clauses.push_back({-p, a});
            in.clauses.push_back({-p, b});
            in.clauses.push_back({p, -a, -b});
        }
    }
    in.projected.assign(in.nbVar, false);
    for (int k = 0; k < projected; k++) in.projected[hidden + k] = true;
    in.weights.assign(2 * in.nbVar, 1.0);
    return in;
}

// DIMACS text of an instance, with the projection and weights as comments,
// so that a failing random case can be replayed by hand.
inline std::string describe(const Instance& in) {
    std::ostringstream out;
    out << "p cnf " << in.nbVar << " " << in.clauses.size() << "\n";
    for (const auto& c : in.clauses) {
        for (int l : c) out << l << " ";
        out << "0\n";
    }
    out << "c projected:";
    for (int v = 0; v < in.nbVar; v++)
        if (in.projected[v]) out << " " << v + 1;
    out << "\nc weights:";
    for (int v = 0; v < in.nbVar; v++) out << " " << v + 1 << ":" << in.weights[2 * v] << "/" << in.weights[2 * v + 1];
    out << "\n";
    return out.str();
}

// Sum over the projected assignments that extend to a model of the product
// of their literal weights, by enumerating every full assignment.
template <class T>
T bruteForceCount(const Instance& in) {
    std::vector<int> projVars;
    for (int v = 0; v < in.nbVar; v++)
        if (in.projected[v]) projVars.push_back(v);
    std::vector<char> extends(size_t(1) << projVars.size(), 0);
    for (uint64_t a = 0; a < (uint64_t(1) << in.nbVar); a++) {
        bool sat = true;
        for (const auto& c : in.clauses) {
            bool cs = false;
            for (int l : c) {
                int v = (l > 0 ? l : -l) - 1;
                bool val = (a >> v) & 1;
                if (val == (l > 0)) {
                    cs = true;
                    break;
                }
            }
            if (!cs) {
                sat = false;
                break;
            }
        }
        if (!sat) continue;
        uint64_t key = 0;
        for (size_t i = 0; i < projVars.size(); i++) key |= ((a >> projVars[i]) & 1) << i;
        extends[key] = 1;
    }
    T total = 0;
    for (uint64_t key = 0; key < extends.size(); key++) {
        if (!extends[key]) continue;
        T prod = 1;
        for (size_t i = 0; i < projVars.size(); i++) {
            int v = projVars[i];
            prod *= T(((key >> i) & 1) ? in.weights[2 * v] : in.weights[2 * v + 1]);
        }
        total += prod;
    }
    return total;
}

}  // namespace testutil
