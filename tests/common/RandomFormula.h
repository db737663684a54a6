#pragma once
// Small random CNF instances with a projection and literal weights, and an
// independent brute-force projected counter to check the counters against.
#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

namespace testutil {

struct Instance {
    int nbVar = 0;
    std::vector<std::vector<int> > clauses;  // DIMACS literals
    std::vector<bool> projected;             // per variable
    std::vector<double> weights;             // per literal code: 2v positive, 2v+1 negative
    // WeightKind::Rational: per literal code, the weight as a weight file
    // writes it (a decimal or a fraction) and its exact value, "P/Q" in
    // lowest terms, worked out here independently of pmcount's reader; the
    // brute force counts with the exact values. weights holds the doubles
    // nearest to them.
    std::vector<std::string> weightTexts, exactWeights;
};

// Rational: decimals ("0.125", "-2.5", "37e-1", "0.3E+1") and fractions
// ("5/7", "-2/3"), which only -exactWeights counts exactly.
enum class WeightKind { None, Integer, Fraction, Rational };

// Draws a weight for WeightKind::Rational from pick(n) (a number below n):
// its text, its exact value "P/Q" in lowest terms and its nearest double.
template <class Pick>
void drawRationalWeight(Pick pick, std::string& text, std::string& exact, double& value) {
    long long num, den;
    if (pick(3) == 0) {
        num = pick(13) - 3;
        den = 1 + pick(9);
        text = std::to_string(num) + "/" + std::to_string(den);
    } else {
        // m / 10^k, times 10^e for a written exponent e.
        long long m = pick(1000), k = pick(4), e = pick(4) == 0 ? (pick(2) ? 1 : -1) : 0;
        bool negative = pick(5) == 0;
        std::string digits = std::to_string(m);
        if ((long long)digits.size() <= k) digits.insert(0, (size_t)(k + 1 - digits.size()), '0');
        text = (negative ? "-" : "") + digits.substr(0, digits.size() - (size_t)k);
        if (k > 0) text += "." + digits.substr(digits.size() - (size_t)k);
        if (e != 0) text += e > 0 ? (pick(2) ? "e+1" : "E1") : "e-1";
        num = negative ? -m : m;
        den = 1;
        for (long long i = 0; i < k; i++) den *= 10;
        if (e > 0) num *= 10;
        if (e < 0) den *= 10;
    }
    long long a = num < 0 ? -num : num, b = den;
    while (b != 0) {
        long long t = a % b;
        a = b;
        b = t;
    }
    if (a == 0) a = den;
    exact = std::to_string(num / a) + "/" + std::to_string(den / a);
    value = std::strtod(text.c_str(), nullptr);
    if (text.find('/') != std::string::npos) value = (double)num / (double)den;
}

inline void setRationalWeights(Instance& in) {
    in.weightTexts.assign(2 * in.nbVar, "1");
    in.exactWeights.assign(2 * in.nbVar, "1/1");
}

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
    if (wk == WeightKind::Rational) setRationalWeights(in);
    for (int l = 0; l < 2 * in.nbVar; l++) {
        if (wk == WeightKind::Integer && rng() % 2) in.weights[l] = (double)((int)(rng() % 5) - 1);
        if (wk == WeightKind::Fraction && rng() % 2) in.weights[l] = (double)(rng() % 9) / 4.0;
        if (wk == WeightKind::Rational && rng() % 2)
            drawRationalWeight([&](int n) { return (long long)(rng() % (unsigned)n); }, in.weightTexts[l],
                               in.exactWeights[l], in.weights[l]);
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
    for (int v = 0; v < in.nbVar; v++) {
        if (in.weightTexts.empty()) out << " " << v + 1 << ":" << in.weights[2 * v] << "/" << in.weights[2 * v + 1];
        else out << " " << v + 1 << ":" << in.weightTexts[2 * v] << "|" << in.weightTexts[2 * v + 1];
    }
    out << "\n";
    return out.str();
}

// Exact projected count by enumeration: a depth-first search over the
// projected variables, then, at each complete projected assignment, a search
// for one extension over the hidden variables. A clause is evaluated as soon
// as its last variable (in search order) is assigned, and a falsified clause
// cuts the branch, so formulas with few models are cheap even over 25
// variables. The search order puts next the variable sharing the most clauses
// with those already placed, so that clauses close early.
class BruteForce {
public:
    explicit BruteForce(const Instance& in) : in_(in) {
        std::vector<bool> placed(in.nbVar, false);
        std::vector<int> shared(in.nbVar, 0);
        std::vector<std::vector<int> > occurs(in.nbVar);
        for (size_t c = 0; c < in.clauses.size(); c++)
            for (int l : in.clauses[c]) occurs[varOf(l)].push_back((int)c);
        for (int pass = 0; pass < 2; pass++) {  // projected variables first
            for (;;) {
                int best = -1;
                for (int v = 0; v < in.nbVar; v++)
                    if (!placed[v] && in.projected[v] == (pass == 0) && (best < 0 || shared[v] > shared[best]))
                        best = v;
                if (best < 0) break;
                placed[best] = true;
                order_.push_back(best);
                for (int c : occurs[best])
                    for (int l : in.clauses[c]) shared[varOf(l)]++;
            }
            if (pass == 0) nbProjected_ = (int)order_.size();
        }
        std::vector<int> pos(in.nbVar);
        for (int i = 0; i < in.nbVar; i++) pos[order_[i]] = i;
        closing_.resize(in.nbVar);
        for (size_t c = 0; c < in.clauses.size(); c++) {
            int last = -1;
            for (int l : in.clauses[c]) last = std::max(last, pos[varOf(l)]);
            if (last < 0) emptyClause_ = true;
            else closing_[last].push_back((int)c);
        }
        value_.assign(in.nbVar, false);
    }

    // Sum over the projected assignments that extend to a model of the
    // product of their literal weights. False when the search would visit
    // more than budget nodes (result is then unset).
    template <class T>
    bool count(T& result, uint64_t budget = UINT64_MAX) {
        budget_ = budget;
        nodes_ = 0;
        T total = 0;
        if (!emptyClause_) {
            std::vector<T> prefix(nbProjected_ + 1, T(1));
            if (!countFrom<T>(0, prefix, total)) return false;
        }
        result = total;
        return true;
    }

    // One model of the whole formula, in values (per variable); false when
    // there is none or the search would visit more than budget nodes.
    bool model(std::vector<bool>& values, uint64_t budget) {
        budget_ = budget;
        nodes_ = 0;
        bool found = false;
        if (emptyClause_ || !extends(0, found) || !found) return false;
        values = value_;
        return true;
    }

private:
    const Instance& in_;
    std::vector<int> order_;
    int nbProjected_ = 0;
    std::vector<std::vector<int> > closing_;  // per search depth: clauses whose last variable is placed there
    bool emptyClause_ = false;
    std::vector<bool> value_;
    uint64_t budget_ = 0, nodes_ = 0;

    static int varOf(int l) { return (l > 0 ? l : -l) - 1; }

    // The weight of a literal code: its exact value when the instance has
    // one and T can hold it (a rational built from "P/Q"), else its double.
    template <class T>
    T weightOf(int code) const {
        if constexpr (std::is_constructible<T, std::string>::value) {
            if (!in_.exactWeights.empty()) return T(in_.exactWeights[code]);
        }
        return T(in_.weights[code]);
    }

    bool closedClausesHold(int depth) const {
        for (int c : closing_[depth]) {
            bool sat = false;
            for (int l : in_.clauses[c])
                if (value_[varOf(l)] == (l > 0)) {
                    sat = true;
                    break;
                }
            if (!sat) return false;
        }
        return true;
    }

    // prefix[d] is the weight of the projected literals placed above depth d.
    template <class T>
    bool countFrom(int depth, std::vector<T>& prefix, T& total) {
        if (++nodes_ > budget_) return false;
        if (depth == nbProjected_) {
            bool ext = false;
            if (!extends(depth, ext)) return false;
            if (ext) total += prefix[depth];
            return true;
        }
        int v = order_[depth];
        for (int val = 0; val < 2; val++) {
            value_[v] = val;
            if (!closedClausesHold(depth)) continue;
            prefix[depth + 1] = prefix[depth] * weightOf<T>(2 * v + (val ? 0 : 1));
            if (!countFrom<T>(depth + 1, prefix, total)) return false;
        }
        return true;
    }

    bool extends(int depth, bool& found) {
        if (depth == in_.nbVar) {
            found = true;
            return true;
        }
        if (++nodes_ > budget_) return false;
        int v = order_[depth];
        for (int val = 0; val < 2 && !found; val++) {
            value_[v] = val;
            if (closedClausesHold(depth) && !extends(depth + 1, found)) return false;
        }
        return true;
    }
};

template <class T>
T bruteForceCount(const Instance& in) {
    T result;
    BruteForce(in).count(result);
    return result;
}

// Structured formulas of the kinds that real encodings are made of and that
// only probing, learning or equivalence reasoning see through: rings and
// chains of implications, rings whose clauses force every variable (each
// variable i is in clauses (¬i ∨ j) and (¬i ∨ ¬j)), chains of equivalences,
// and AND, OR and XOR gates defining variables from earlier ones. The blocks
// are linked into one component of minVar..maxVar variables (so that the
// cut-set partitioner, which only sees components of 11 variables or more,
// runs on it), every variable's polarity is flipped at random, the variables
// are renumbered at random, a few random clauses are added, up to maxHidden
// variables are hidden and the weights are drawn by kind. Rng is any source
// whose call returns a random unsigned number (std::mt19937, or a byte
// source in the fuzz target).
template <class Rng>
Instance structuredInstance(Rng& rng, int minVar, int maxVar, WeightKind wk, int maxHidden) {
    auto pick = [&](int n) { return n <= 1 ? 0 : (int)(rng() % (unsigned)n); };
    Instance in;
    in.nbVar = minVar + pick(maxVar - minVar + 1);
    int n = in.nbVar;
    auto& cl = in.clauses;
    auto imp = [&](int a, int b) { cl.push_back({-a, b}); };  // a → b, DIMACS literals
    auto lit = [&](int v) { return pick(2) ? v : -v; };

    // Seed variables 1..used, free unless a block constrains them. A closed
    // instance has one seed and only forcing rings: every variable is fixed,
    // but unit propagation alone fixes none.
    bool closed = pick(4) == 0;
    int used = closed ? 1 : std::min(n, 2 + pick(3));
    while (used < n) {
        int left = n - used;
        int kind = closed ? pick(2) : pick(5);
        int first = used + 1;
        if (kind <= 2) {
            int len = std::min(left, 3 + pick(8));
            int last = used + len;
            int anchor = 1 + pick(used);
            if (kind == 0) {  // ring of implications, all equivalent; maybe one clash forces them all
                for (int v = first; v <= last; v++) imp(v, v == last ? first : v + 1);
                if (closed || pick(3) == 0) imp(first + pick(len), -(first + pick(len)));
                imp(lit(anchor), first);
            } else if (kind == 1) {  // every variable forced by a pair of clauses
                for (int v = first; v <= last; v++) {
                    int w = v == last ? first : v + 1;
                    cl.push_back({-v, w});
                    cl.push_back({-v, -w});
                }
                if (closed) imp(lit(anchor), first);
                else cl.push_back({lit(anchor), first, -last});
            } else {  // chain of implications or of equivalences
                bool equiv = pick(2);
                imp(lit(anchor), first);
                for (int v = first; v < last; v++) {
                    imp(v, v + 1);
                    if (equiv) imp(v + 1, v);
                }
            }
            used = last;
        } else {  // gates over earlier variables
            int gates = std::min(left, 1 + pick(4));
            for (int g = 0; g < gates; g++) {
                int y = ++used;
                int a = 1 + pick(y - 1), b = 1 + pick(y - 2);
                if (b >= a) b++;  // two distinct inputs (y - 1 >= 2 here)
                a = pick(2) ? a : -a;
                b = pick(2) ? b : -b;
                switch (pick(3)) {
                    case 0:  // y = a ∧ b
                        cl.push_back({-y, a});
                        cl.push_back({-y, b});
                        cl.push_back({y, -a, -b});
                        break;
                    case 1:  // y = a ∨ b
                        cl.push_back({y, -a});
                        cl.push_back({y, -b});
                        cl.push_back({-y, a, b});
                        break;
                    default:  // y = a ⊕ b
                        cl.push_back({-y, a, b});
                        cl.push_back({-y, -a, -b});
                        cl.push_back({y, -a, b});
                        cl.push_back({y, a, -b});
                }
            }
        }
    }
    // Tie the seed variables in and add a few constraints across blocks:
    // random clauses, mostly kept satisfiable by turning a literal that a
    // model of the blocks falsifies.
    in.projected.assign(n, false);
    std::vector<bool> model;
    bool satisfiable = BruteForce(in).model(model, 1 << 16);
    auto constrain = [&](std::vector<int> c) {
        bool sat = !satisfiable;
        for (int l : c) sat = sat || model[(l > 0 ? l : -l) - 1] == (l > 0);
        if (!sat && pick(8)) c[pick((int)c.size())] *= -1;
        cl.push_back(c);
    };
    for (int v = 2; v <= std::min(n, 5); v++) constrain({lit(v - 1), lit(v), lit(1 + pick(n))});
    int extra = pick(n / 4 + 1);
    for (int i = 0; i < extra; i++) {
        std::vector<int> c;
        int len = 2 + pick(2);
        for (int j = 0; j < len; j++) c.push_back(lit(1 + pick(n)));
        constrain(c);
    }

    // Random numbering, and on half of the instances random polarity (the
    // solver tries false first: unflipped, the forced rings are not found by
    // its search but only by probing).
    std::vector<int> rename(n + 1);
    for (int v = 1; v <= n; v++) rename[v] = v;
    for (int v = n; v > 1; v--) std::swap(rename[v], rename[1 + pick(v)]);
    std::vector<bool> flip(n + 1, false);
    if (pick(2))
        for (int v = 1; v <= n; v++) flip[v] = pick(2);
    for (auto& c : cl)
        for (int& l : c) {
            int v = l > 0 ? l : -l;
            l = (l > 0) != flip[v] ? rename[v] : -rename[v];
        }

    in.projected.assign(n, true);
    int hidden = pick(maxHidden + 1);
    for (int i = 0; i < hidden; i++) in.projected[pick(n)] = false;
    in.weights.assign(2 * n, 1.0);
    // Zero weights are rare: one on a forced literal zeroes the whole count.
    static const double integers[] = {2, 3, -1, 5, -2, 7, 1, 4};
    static const double fractions[] = {0.5, 0.25, 1.5, -0.75, 0.125, 3, 0.1, 0.3, -2, 2.5};
    if (wk == WeightKind::Rational) setRationalWeights(in);
    for (int l = 0; wk != WeightKind::None && l < 2 * n; l++) {
        if (pick(4) == 0) continue;
        if (pick(64) == 0) {
            in.weights[l] = 0;
            if (wk == WeightKind::Rational) in.weightTexts[l] = "0", in.exactWeights[l] = "0/1";
        } else if (wk == WeightKind::Integer) {
            in.weights[l] = integers[pick(8)];
        } else if (wk == WeightKind::Rational) {
            drawRationalWeight([&](int k) { return (long long)pick(k); }, in.weightTexts[l], in.exactWeights[l],
                               in.weights[l]);
        } else {
            in.weights[l] = fractions[pick(10)];
        }
    }
    return in;
}

}  // namespace testutil
