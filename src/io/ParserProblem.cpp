#include "io/ParserProblem.h"

#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ExitStatus.h"
#include "io/Dimacs.h"
#include "io/InputRejection.h"
#include "io/TextTokens.h"

namespace pmc {

// The tables built per variable before counting: two weights and one
// projection flag. A header whose tables alone exceed the physical memory is
// refused before anything is allocated; otherwise the allocation would
// succeed on paper (overcommit) and the process be killed while filling it.
static void checkTableMemory(const char* benchName, int nbVar) {
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return;
    unsigned long long bytes = (unsigned long long)nbVar * (2 * sizeof(double) + sizeof(bool));
    if (bytes > (unsigned long long)pages * (unsigned long long)pageSize) {
        std::fprintf(stderr, "ERROR! Out of memory: %s announces %d variables.\n", benchName, nbVar);
        rejectInput(EXIT_OUT_OF_MEMORY);
    }
}

int ParserProblem::parseProblem(const char* benchName, const char* fileWeights, vec<vec<Lit> >& clauses,
                                vec<double>& weightLit, bool verb, bool* annotated) {
    gzFile in = benchName != nullptr ? gzopen(benchName, "rb") : nullptr;
    if (in == nullptr) {
        std::printf("ERROR! Could not open file: %s\n", benchName != nullptr ? benchName : "(null)");
        rejectInput(EXIT_USAGE);
    }
    int nbVar;
    {
        // Closed also when a rejection unwinds the reader.
        struct Closer {
            gzFile f;
            ~Closer() { gzclose(f); }
        } closer{in};
        nbVar = parse_DIMACS(in, clauses, benchName, annotated);
    }

    if (verb) {
        long long nbLit = 0;
        for (int i = 0; i < clauses.size(); i++) nbLit += clauses[i].size();
        std::printf("c \033[33mBenchmark Information\033[0m\n");
        std::printf("c Number of variables: %d\n", nbVar);
        std::printf("c Number of clauses: %d\n", clauses.size());
        std::printf("c Number of literals: %lld\n", nbLit);
    }

    checkTableMemory(benchName, nbVar);
    parseWeight(fileWeights, weightLit, nbVar);
    return nbVar;
}

[[noreturn]] static void badWeights() { rejectInput(EXIT_BAD_WEIGHT); }

void ParserProblem::parseWeight(const char* fileWeights, vec<double>& weightLit, int nbVar) {
    weightLit.growTo(weightLit.size() + 2 * nbVar, 1.0);
    if (std::strcmp(fileWeights, "/dev/null") == 0) return;

    std::printf("c External file to collect weight: %s\n", fileWeights);
    TextTokens in(fileWeights);
    if (!in.isOpen()) {
        std::printf("ERROR: Impossible to open the file of weights %s\n", fileWeights);
        rejectInput(EXIT_WEIGHT_FILE);
    }

    // Pairs "literal weight", separated by any white space, up to the end of
    // the file. Everything that is not a literal in range followed by a
    // finite weight is refused: a word where a literal is expected (a
    // comment line, a stray word) would otherwise drop the weights after it.
    vec<char> lit;  // text of the current literal, kept for the messages
    for (;;) {
        if (!in.next()) break;
        char* end;
        double l = std::strtod(in.token(), &end);
        if (end == in.token()) {
            // At most 40 bytes of the word: a binary file given by mistake
            // holds words of any length.
            std::fprintf(stderr, "ERROR! %s, line %d: word \"%.40s%s\" where a literal is expected.\n",
                         fileWeights, in.line(), in.token(), std::strlen(in.token()) > 40 ? "..." : "");
            badWeights();
        }
        lit.clear();
        for (const char* p = in.token(); *p != '\0'; p++) lit.push(*p);
        lit.push('\0');

        if (end != in.token() + in.length() || !std::isfinite(l) || l != std::trunc(l)) {
            std::fprintf(stderr, "ERROR! %s: literal %s is not an integer.\n", fileWeights, (char*)lit);
            badWeights();
        }
        if (l == 0) {
            std::fprintf(stderr, "ERROR! %s: literal %s names no variable.\n", fileWeights, (char*)lit);
            badWeights();
        }
        if (std::fabs(l) > nbVar) {
            std::fprintf(stderr, "ERROR! %s: literal %s is beyond the %d variables of the header.\n", fileWeights,
                         (char*)lit, nbVar);
            badWeights();
        }

        bool hasWeight = in.next();
        double w = hasWeight ? std::strtod(in.token(), &end) : 0;
        if (!hasWeight || end == in.token()) {
            std::fprintf(stderr, "ERROR! %s: literal %s is followed by no weight.\n", fileWeights, (char*)lit);
            badWeights();
        }
        if (end != in.token() + in.length()) {
            std::fprintf(stderr, "ERROR! %s: weight %s of literal %s is not a number.\n", fileWeights, in.token(),
                         (char*)lit);
            badWeights();
        }
        if (!std::isfinite(w)) {
            std::fprintf(stderr, "ERROR! %s: weight %s of literal %s is not finite.\n", fileWeights, in.token(),
                         (char*)lit);
            badWeights();
        }

        int v = (int)std::fabs(l);
        weightLit[l > 0 ? 2 * v - 2 : 2 * v - 1] = w;
    }
    if (in.failed()) {
        std::printf("ERROR: Impossible to open the file of weights %s\n", fileWeights);
        rejectInput(EXIT_WEIGHT_FILE);
    }
}

}  // namespace pmc
