// Loads a DIMACS CNF file (plain or gzip) into the project's SAT solver,
// solves it once and prints the answer and the solve time.
// Usage: satbench FILE [--check]
//   --check  verifies the model against the clauses on a satisfiable answer
#include <sys/time.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>

#include "io/Dimacs.h"
#include "mtl/Vec.h"
#include "sat/Solver.h"

using namespace pmc;

namespace {

double now() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return tv.tv_sec + tv.tv_usec * 1e-6;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [--check]\n", argv[0]);
        return 1;
    }
    bool check = argc > 2 && std::strcmp(argv[2], "--check") == 0;
    gzFile f = gzopen(argv[1], "rb");
    if (f == nullptr) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    double t0 = now();
    vec<vec<Lit> > cls;
    int nbVars = parse_DIMACS(f, cls, argv[1]);
    gzclose(f);

    Solver s;
    s.setNeedModel(check);
    for (int i = 0; i < nbVars; i++) s.newVar(true, true);
    vec<Lit> tmp;
    for (int i = 0; i < cls.size(); i++) {
        cls[i].copyTo(tmp);
        if (!s.addClause_(tmp)) break;
    }
    double t1 = now();
    bool sat = s.solveWithAssumptions();
    double t2 = now();

    std::printf("c variables: %d clauses: %d\n", nbVars, cls.size());
    std::printf("c parse time: %.3f s\n", t1 - t0);
    std::printf("c conflicts: %llu propagations: %llu\n", (unsigned long long)s.conflicts,
                (unsigned long long)s.propagations);
    std::printf("c solve time: %.3f s\n", t2 - t1);
    std::printf("s %s\n", sat ? "SATISFIABLE" : "UNSATISFIABLE");
    if (check && sat) {
        for (int i = 0; i < cls.size(); i++) {
            bool okc = false;
            for (int j = 0; j < cls[i].size() && !okc; j++) okc = (s.model[var(cls[i][j])] ^ sign(cls[i][j])) == l_True;
            if (!okc) {
                std::printf("c MODEL CHECK FAILED on clause %d\n", i);
                return 2;
            }
        }
        std::printf("c model checked\n");
    }
    return sat ? 10 : 20;
}
