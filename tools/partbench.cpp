// Measures the multilevel bisection against two flat baselines on structured
// hypergraphs: (a) a random balanced split refined by FM, (b) a greedy growing
// without refinement. Prints, per instance, cut and time of each method, then
// the mean cut ratio of each baseline to the multilevel result.
//
// Times are processor milliseconds, the best of five runs.
//
// Usage: partbench [formula.cnf ...]
// Every DIMACS file given is added as its dual hypergraph (cells = clauses,
// nets = variables), next to the generated instances. For the files of at
// most 4999 variables (the largest component the counter partitions), a
// second table times the whole cut-set computation on all the variables, as
// at the counter's first decision, without and with the reductions and the
// equivalence merging.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "occurrence/DynamicOccurrenceManager.h"
#include "partition/FmRefiner.h"
#include "partition/HypergraphBisection.h"
#include "partition/MultiLevelPartition.h"
#include "partition/Random.h"
#include "sat/Solver.h"

using namespace pmc;

namespace {

struct Instance {
    std::string name;
    int nbVars = 0;
    std::vector<std::vector<int> > clauses;  // kept for the files read
    int nbCells = 0;
    std::vector<int> weights;
    std::vector<int> xpins{0};
    std::vector<int> pins;
    int nbNets() const { return (int)xpins.size() - 1; }
    void net(const std::vector<int>& cells) {
        pins.insert(pins.end(), cells.begin(), cells.end());
        xpins.push_back((int)pins.size());
    }
};

// Dual hypergraph of a clause list over variables 0..nbVars-1.
Instance dual(const std::string& name, int nbVars, const std::vector<std::vector<int> >& clauses) {
    Instance in;
    in.name = name;
    in.nbCells = (int)clauses.size();
    in.weights.assign(in.nbCells, 1);
    std::vector<std::vector<int> > occ(nbVars);
    for (int c = 0; c < (int)clauses.size(); c++)
        for (int l : clauses[c]) occ[std::abs(l) - 1].push_back(c);
    for (auto& o : occ) in.net(o);
    return in;
}

Instance gridGraph(int k) {
    Instance in;
    in.name = "grid graph " + std::to_string(k) + "x" + std::to_string(k);
    in.nbCells = k * k;
    in.weights.assign(in.nbCells, 1);
    for (int r = 0; r < k; r++)
        for (int c = 0; c < k; c++) {
            if (c + 1 < k) in.net({r * k + c, r * k + c + 1});
            if (r + 1 < k) in.net({r * k + c, (r + 1) * k + c});
        }
    return in;
}

// CNF of a k x k grid of variables with one clause per horizontal and
// vertical neighbour pair and one per 2x2 square (an Ising-like formula).
Instance gridCnf(int k) {
    std::vector<std::vector<int> > cls;
    auto v = [k](int r, int c) { return r * k + c + 1; };
    for (int r = 0; r < k; r++)
        for (int c = 0; c < k; c++) {
            if (c + 1 < k) cls.push_back({v(r, c), -v(r, c + 1)});
            if (r + 1 < k) cls.push_back({-v(r, c), v(r + 1, c)});
            if (r + 1 < k && c + 1 < k) cls.push_back({v(r, c), v(r + 1, c + 1), -v(r, c + 1), v(r + 1, c)});
        }
    return dual("grid cnf dual " + std::to_string(k) + "x" + std::to_string(k), k * k, cls);
}

Instance random3Cnf(int n, double ratio, uint64_t seed) {
    Random rnd(seed);
    std::vector<std::vector<int> > cls;
    int m = (int)(n * ratio);
    for (int i = 0; i < m; i++) {
        int a = rnd.below(n), b, c;
        do b = rnd.below(n); while (b == a);
        do c = rnd.below(n); while (c == a || c == b);
        cls.push_back({a + 1, -(b + 1), c + 1});
    }
    return dual("random 3-cnf dual n=" + std::to_string(n), n, cls);
}

// Tseitin encoding of a chain of random two-input gates whose inputs come
// from the last `window` signals, like a long pipelined circuit.
Instance circuitChain(int gates, int window, uint64_t seed) {
    Random rnd(seed);
    std::vector<std::vector<int> > cls;
    int inputs = window;
    for (int g = 0; g < gates; g++) {
        int out = inputs + g + 1;
        int lo = out - 1 - window > 0 ? out - 1 - window : 1;
        int a = lo + rnd.below(out - lo), b = lo + rnd.below(out - lo);
        if (a == b) b = a > 1 ? a - 1 : a + 1;
        if (rnd.below(2)) {  // and gate
            cls.push_back({-out, a});
            cls.push_back({-out, b});
            cls.push_back({out, -a, -b});
        } else {  // xor gate
            cls.push_back({-out, a, b});
            cls.push_back({-out, -a, -b});
            cls.push_back({out, -a, b});
            cls.push_back({out, a, -b});
        }
    }
    return dual("circuit chain gates=" + std::to_string(gates), inputs + gates, cls);
}

bool readDimacs(const char* path, Instance& out) {
    FILE* f = std::fopen(path, "r");
    if (!f) return false;
    std::vector<std::vector<int> > cls;
    std::vector<int> cur;
    int nbVars = 0, c;
    while ((c = std::fgetc(f)) != EOF) {
        if (c == 'c' || c == 'p') {
            while (c != '\n' && c != EOF) c = std::fgetc(f);
            continue;
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            std::ungetc(c, f);
            int lit;
            if (std::fscanf(f, "%d", &lit) != 1) break;
            if (lit == 0) {
                cls.push_back(cur);
                cur.clear();
            } else {
                cur.push_back(lit);
                if (std::abs(lit) > nbVars) nbVars = std::abs(lit);
            }
        }
    }
    std::fclose(f);
    std::string name = path;
    size_t cut = name.find("corpus/");
    out = dual(cut == std::string::npos ? name : name.substr(cut + 7), nbVars, cls);
    out.nbVars = nbVars;
    out.clauses = cls;
    return true;
}

// Processor time: the machine is shared, and wall time would measure the
// neighbours' load as much as the bisection.
double now() { return (double)std::clock() / CLOCKS_PER_SEC; }

// The caller's preset rule: more effort above 199 nets.
int presetFor(const Instance& in) { return in.nbNets() > 199 ? 2 : 0; }

int cutOf(const Instance& in, const std::vector<int>& part) {
    int cut = 0;
    for (int n = 0; n < in.nbNets(); n++)
        for (int i = in.xpins[n] + 1; i < in.xpins[n + 1]; i++)
            if (part[in.pins[i]] != part[in.pins[in.xpins[n]]]) {
                cut++;
                break;
            }
    return cut;
}

bool balanced(const Instance& in, const std::vector<int>& part) {
    long long w[2] = {0, 0};
    for (int c = 0; c < in.nbCells; c++) w[part[c]] += in.weights[c];
    long long total = w[0] + w[1];
    return std::max(w[0], w[1]) <= std::max(total * 55 / 100, (total + 1) / 2);
}

struct Outcome {
    int cut;
    double ms;
    bool ok;
};

template <class F>
Outcome timed(const Instance& in, F run) {
    std::vector<int> part(in.nbCells + 1);
    int reps = in.nbCells > 20000 ? 1 : 5;
    double best = 1e9;
    for (int r = 0; r < reps; r++) {
        double t0 = now();
        run(part);
        best = std::min(best, (now() - t0) * 1000);
    }
    return {cutOf(in, part), best, balanced(in, part)};
}

// Level-0 hypergraph of an instance for the flat baselines.
void flat(const Instance& in, Hypergraph& h) {
    vec<int> stamp;
    h.build(in.nbCells, in.nbNets(), in.weights.data(), in.xpins.data(), in.pins.data(), nullptr, stamp);
}

long long limitOf(const Hypergraph& h) { return sideWeightLimit(h, BisectionParameters().maxPartPercent); }

// Cells left after the reductions, read from the partitioner's last call.
struct MeasuredPartition : MultiLevelPartition {
    MeasuredPartition(Solver& s, CnfOccurrenceManager* om) : MultiLevelPartition(s, om) {}
};

// One computePartition on every variable of the formula, on a fresh solver
// and manager (probing changes the solver). Returns the cut size and sets ms.
int rootCut(const Instance& in, bool rpg, bool eqs, double& ms) {
    Solver s;
    for (int v = 0; v < in.nbVars; v++) s.newVar();
    vec<vec<Lit> > cls;
    for (const auto& c : in.clauses) {
        cls.push();
        vec<Lit> copy;
        for (int l : c) {
            cls.last().push(mkLit(std::abs(l) - 1, l < 0));
            copy.push(mkLit(std::abs(l) - 1, l < 0));
        }
        s.addClause_(copy);
    }
    DynamicOccurrenceManager om(0, in.nbVars, 0);
    MeasuredPartition pv(s, &om);
    om.initFormula(cls);
    pv.setReduceFormula(rpg);
    pv.setEquivSimp(eqs);
    s.propagate();
    vec<int> component, cutSet, cutVar;
    for (int v = 0; v < in.nbVars; v++)
        if (s.value(v) == l_Undef) component.push(v);
    double t0 = now();
    pv.computePartition(component, cutSet, cutVar, nullptr);
    ms = (now() - t0) * 1000;
    return cutVar.size();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Instance> set;
    for (int k : {10, 30, 70}) set.push_back(gridGraph(k));
    for (int k : {12, 40}) set.push_back(gridCnf(k));
    for (int n : {60, 300, 1200}) set.push_back(random3Cnf(n, 4.2, n));
    set.push_back(random3Cnf(1200, 2.0, 7));
    for (int g : {100, 800, 1600}) set.push_back(circuitChain(g, 12, g));
    for (int i = 1; i < argc; i++) {
        Instance in;
        if (readDimacs(argv[i], in)) set.push_back(in);
        else std::fprintf(stderr, "cannot read %s\n", argv[i]);
    }

    std::printf("%-44s %6s %6s | %9s %8s | %9s %8s | %9s %8s | %9s %8s\n", "instance", "cells", "nets",
                "ML cut", "ms", "ML-p0 cut", "ms", "rand+FM", "ms", "greedy", "ms");
    double sumA = 0, sumB = 0;
    int counted = 0;
    for (const Instance& in : set) {
        int preset = presetFor(in);
        auto ml = [&](int p) {
            return [&, p](std::vector<int>& part) {
                BisectionParameters params;
                initBisectionParameters(params, 1, p);
                params.nbParts = 2;
                params.seed = 0;
                HypergraphBisection b;
                int w[2], cut;
                b.alloc(params, in.nbCells, in.nbNets(), in.weights.data(), in.xpins.data(), in.pins.data());
                b.part(params, in.nbCells, in.nbNets(), in.weights.data(), in.xpins.data(), in.pins.data(), part.data(),
                       w, &cut);
                b.free();
            };
        };
        Outcome m = timed(in, ml(preset));
        Outcome m0 = timed(in, ml(0));
        Outcome a = timed(in, [&](std::vector<int>& part) {
            Hypergraph h;
            flat(in, h);
            FmRefiner fm;
            fm.reserve(h.nbCells, h.nbNets, h.maxDegree);
            Random rnd(1);
            std::vector<int> order(in.nbCells);
            for (int c = 0; c < in.nbCells; c++) order[c] = c;
            for (int i = in.nbCells - 1; i > 0; i--) std::swap(order[i], order[rnd.below(i + 1)]);
            long long half = 0;
            for (int c : order) {
                part[c] = 2 * half < h.totalWeight ? 1 : 0;
                if (part[c]) half += h.cellWeight[c];
            }
            fm.refine(h, part.data(), limitOf(h), 50);
        });
        Outcome b = timed(in, [&](std::vector<int>& part) {
            Hypergraph h;
            flat(in, h);
            FmRefiner fm;
            fm.reserve(h.nbCells, h.nbNets, h.maxDegree);
            fm.grow(h, part.data(), 0, limitOf(h));
        });
        std::printf("%-44s %6d %6d | %7d%s %8.2f | %7d%s %8.2f | %7d%s %8.2f | %7d%s %8.2f\n", in.name.c_str(),
                    in.nbCells, in.nbNets(), m.cut, m.ok ? "  " : " !", m.ms, m0.cut, m0.ok ? "  " : " !", m0.ms,
                    a.cut, a.ok ? "  " : " !", a.ms, b.cut, b.ok ? "  " : " !", b.ms);
        if (m.cut > 0) {
            sumA += (double)a.cut / m.cut;
            sumB += (double)b.cut / m.cut;
            counted++;
        }
    }
    if (counted)
        std::printf("mean cut ratio to multilevel over %d instances: random+FM %.2f, greedy %.2f\n", counted,
                    sumA / counted, sumB / counted);

    bool header = false;
    for (const Instance& in : set) {
        if (in.clauses.empty() || in.nbVars > 4999) continue;
        if (!header) {
            std::printf("\ncut set of the whole formula  %-28s %6s | %9s %8s | %9s %8s | %9s %8s\n", "", "vars",
                        "plain cut", "ms", "rpg cut", "ms", "rpg+eqs", "ms");
            header = true;
        }
        double t[3];
        int c0 = rootCut(in, false, false, t[0]);
        int c1 = rootCut(in, true, false, t[1]);
        int c2 = rootCut(in, true, true, t[2]);
        std::printf("%-58s %6d | %9d %8.2f | %9d %8.2f | %9d %8.2f\n", in.name.c_str(), in.nbVars, c0, t[0], c1, t[1],
                    c2, t[2]);
    }
    return 0;
}
