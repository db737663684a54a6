#include "core/ReportColour.h"
#include "io/ParserProblem.h"

#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ExitStatus.h"
#include "io/Dimacs.h"
#include "io/InputRejection.h"
#include "core/RationalWeight.h"
#include "io/TextTokens.h"

namespace pmc {

int ParserProblem::parseProblem(const char* benchName, const char* fileWeights, vec<vec<Lit> >& clauses,
                                vec<double>& weightLit, bool verb, bool* annotated, ExactWeightList* exact) {
    // "-" reads standard input, plain or gzip, once: a pipe cannot be opened
    // again by name. The descriptor is duplicated so that closing the gz
    // handle leaves standard input itself open.
    bool fromStdin = benchName != nullptr && std::strcmp(benchName, "-") == 0;
    const char* shownName = fromStdin ? "standard input" : benchName;
    gzFile in = nullptr;
    if (fromStdin) {
        int fd = dup(STDIN_FILENO);
        if (fd >= 0 && (in = gzdopen(fd, "rb")) == nullptr) close(fd);
    } else if (benchName != nullptr) {
        in = gzopen(benchName, "rb");
    }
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
        nbVar = parse_DIMACS(in, clauses, shownName, annotated);
    }

    if (verb) {
        long long nbLit = 0;
        for (int i = 0; i < clauses.size(); i++) nbLit += clauses[i].size();
        std::printf("c %sBenchmark Information%s\n", colour(Colour::Yellow), colour(Colour::Reset));
        std::printf("c Number of variables: %d\n", nbVar);
        std::printf("c Number of clauses: %d\n", clauses.size());
        std::printf("c Number of literals: %lld\n", nbLit);
    }

    parseWeight(fileWeights, weightLit, nbVar, exact);
    return nbVar;
}

[[noreturn]] static void badWeights() { rejectInput(EXIT_BAD_WEIGHT); }

void ParserProblem::parseWeight(const char* fileWeights, vec<double>& weightLit, int nbVar, ExactWeightList* exact) {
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
        int v = (int)std::fabs(l);
        int code = l > 0 ? 2 * v - 2 : 2 * v - 1;
        double w = 0;
        bool underflow = false;
        if (hasWeight && (exact != nullptr || std::memchr(in.token(), '/', (size_t)in.length()) != nullptr)) {
            // The exact reading: a fraction, or any weight with exact.
            RationalCount q;
            const char* why = readRationalWeight(in.token(), (size_t)in.length(), q.backend().data());
            if (why != nullptr) {
                std::fprintf(stderr, "ERROR! %s: weight %.40s%s of literal %s %s.\n", fileWeights, in.token(),
                             std::strlen(in.token()) > 40 ? "..." : "", (char*)lit, why);
                badWeights();
            }
            if (exact != nullptr) {
                exact->codes.push_back(code);
                exact->values.push_back(std::move(q));
                weightLit[code] = nearestDouble(exact->values.back().backend().data());
                continue;
            }
            w = nearestDouble(q.backend().data());
            underflow = w == 0 && q != 0;
        } else {
            errno = 0;
            char* end;
            w = hasWeight ? std::strtod(in.token(), &end) : 0;
            underflow = errno == ERANGE && std::fabs(w) < DBL_MIN;
            if (!hasWeight || end == in.token()) {
                std::fprintf(stderr, "ERROR! %s: literal %s is followed by no weight.\n", fileWeights, (char*)lit);
                badWeights();
            }
            if (end != in.token() + in.length()) {
                std::fprintf(stderr, "ERROR! %s: weight %s of literal %s is not a number.\n", fileWeights,
                             in.token(), (char*)lit);
                badWeights();
            }
        }
        if (!std::isfinite(w)) {
            std::fprintf(stderr, "ERROR! %s: weight %s of literal %s is not finite.\n", fileWeights, in.token(),
                         (char*)lit);
            badWeights();
        }
        // A weight beyond the normal range of doubles would be read as 0, or
        // with fewer significant bits than every other weight: a count of
        // another problem.
        if (underflow || (w != 0 && std::fabs(w) < DBL_MIN)) {
            std::fprintf(stderr,
                         "ERROR! %s: weight %s of literal %s is too close to 0 to be represented (smallest magnitude: "
                         "%.17g).\n",
                         fileWeights, in.token(), (char*)lit, DBL_MIN);
            badWeights();
        }

        weightLit[code] = w;
    }
    if (in.failed()) {
        std::printf("ERROR: Impossible to open the file of weights %s\n", fileWeights);
        rejectInput(EXIT_WEIGHT_FILE);
    }
}

}  // namespace pmc
