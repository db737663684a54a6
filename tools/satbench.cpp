// Loads a DIMACS CNF file (plain or gzip) into the project's SAT solver,
// solves it once and prints the answer and the solve time.
// Usage: satbench FILE [--check]
//   --check  verifies the model against the clauses on a satisfiable answer
#include <sys/time.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mtl/Vec.h"
#include "sat/Solver.h"

using namespace pmc;

namespace {

double now() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return tv.tv_sec + tv.tv_usec * 1e-6;
}

// Buffered character stream over a gz file.
class GzStream {
    gzFile in;
    unsigned char buf[1 << 20];
    int pos = 0, size = 0;

    void fill() {
        size = gzread(in, buf, sizeof(buf));
        pos = 0;
    }

public:
    explicit GzStream(gzFile f) : in(f) { fill(); }
    int peek() { return pos < size ? buf[pos] : EOF; }
    void next() {
        if (++pos >= size) fill();
    }
};

bool readInt(GzStream& in, long& out) {
    while (in.peek() == ' ' || in.peek() == '\t' || in.peek() == '\n' || in.peek() == '\r') in.next();
    bool neg = false;
    if (in.peek() == '-') neg = true, in.next();
    else if (in.peek() == '+') in.next();
    if (in.peek() < '0' || in.peek() > '9') return false;
    long v = 0;
    while (in.peek() >= '0' && in.peek() <= '9') {
        v = v * 10 + (in.peek() - '0');
        in.next();
    }
    out = neg ? -v : v;
    return true;
}

void skipLine(GzStream& in) {
    while (in.peek() != EOF && in.peek() != '\n') in.next();
    if (in.peek() == '\n') in.next();
}

// Reads the clauses; returns the declared variable count (or the largest
// variable seen, if larger).
int readDimacs(gzFile f, vec<vec<Lit> >& clauses) {
    GzStream* stream = new GzStream(f);  // 1 MiB buffer: not on the stack
    GzStream& in = *stream;
    int nbVars = 0;
    vec<Lit> cur;
    for (;;) {
        while (in.peek() == ' ' || in.peek() == '\t' || in.peek() == '\n' || in.peek() == '\r') in.next();
        int c = in.peek();
        if (c == EOF) break;
        if (c == 'c' || c == '%') {
            skipLine(in);
            continue;
        }
        if (c == 'p') {
            in.next();
            while (in.peek() == ' ') in.next();
            for (const char* s = "cnf"; *s; s++) in.next();
            long nv, nc;
            if (!readInt(in, nv) || !readInt(in, nc)) {
                std::fprintf(stderr, "bad header\n");
                std::exit(3);
            }
            nbVars = (int)nv;
            skipLine(in);
            continue;
        }
        long lit;
        if (!readInt(in, lit)) {
            std::fprintf(stderr, "unexpected character '%c'\n", c);
            std::exit(3);
        }
        if (lit == 0) {
            clauses.push();
            cur.copyTo(clauses.last());
            cur.clear();
        } else {
            int v = (int)(lit < 0 ? -lit : lit);
            if (v > nbVars) nbVars = v;
            cur.push(mkLit(v - 1, lit < 0));
        }
    }
    if (cur.size() > 0) {
        clauses.push();
        cur.copyTo(clauses.last());
    }
    delete stream;
    return nbVars;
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
    int nbVars = readDimacs(f, cls);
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
