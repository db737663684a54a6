#pragma once
// Checks the whole run on one small input: the formula, the projected
// variables and the weights are read by the program's readers, the count
// type is chosen like the program chooses it, and the projected counter
// counts in process. Up to 12 variables the count must equal an exact
// brute-force enumeration (exact rationals; in Float mode within the
// rounding of the double sums of free variables' weights);
// up to 30 variables two counter configurations must agree.
//
// Input layout: CNF text, then optionally "%%" and the projected-variable
// file, then optionally "%%" and the weight file. Without a projected part
// every variable is projected; without a weight part every weight is 1.
#include <unistd.h>
#include <zlib.h>

#include <boost/multiprecision/gmp.hpp>
#include <cstdint>
#include <string>

#include "Check.h"
#include "MemoryFile.h"
#include "Rejection.h"
#include "cli/CountMode.h"
#include "core/CountTypes.h"
#include "counting/CounterHarness.h"
#include "io/Dimacs.h"
#include "io/ParserProblem.h"
#include "io/ProjectedVariables.h"

namespace pmc_fuzz {

typedef boost::multiprecision::mpq_rational Exact;

const int bruteForceVariables = 12;
const int countedVariables = 30;
const int countedClauses = 120;

inline Exact exactValue(const pmc::IntegerCount& c) { return Exact(c); }

inline Exact exactValue(const pmc::FloatCount& c) {
    Exact q;
    mpq_set_f(q.backend().data(), c.backend().data());
    return q;
}

// Brute force on the same instance with every weight made non-negative: a
// bound on the magnitude of every partial sum, hence on rounding errors.
inline Exact magnitudeBound(testutil::Instance in) {
    for (double& w : in.weights) w = w < 0 ? -w : w;
    return testutil::bruteForceCount<Exact>(in);
}

template <class T>
void checkCounts(const testutil::Instance& in, const testutil::Config& other, bool exactMode) {
    auto configs = testutil::allConfigs();
    // Every input is also counted after preprocessing.
    const testutil::Config* pre = &configs[0];
    for (const auto& c : configs)
        if (c.pre) pre = &c;
    Exact first = exactValue(testutil::projectedCount<T>(in, configs[0]));
    Exact second = exactValue(testutil::projectedCount<T>(in, other));
    Exact third = exactValue(testutil::projectedCount<T>(in, *pre));
    // Float mode: the factor of a free variable is the sum of its two literal
    // weights taken in double arithmetic (by design, before any conversion),
    // so each product may be off by a relative 2^-53 per free variable; the
    // float operations themselves carry 427 bits and add far less.
    Exact tolerance =
        exactMode ? Exact(0) : magnitudeBound(in) * Exact(in.nbVar + 2) / Exact(pmc::IntegerCount(1) << 52);
    if (in.nbVar <= bruteForceVariables) {
        Exact expected = testutil::bruteForceCount<Exact>(in);
        FUZZ_CHECK(abs(first - expected) <= tolerance, "count %s, brute force %s\n%s", first.str().c_str(),
                   expected.str().c_str(), testutil::describe(in).c_str());
        FUZZ_CHECK(abs(second - expected) <= tolerance, "count %s with %s, brute force %s\n%s",
                   second.str().c_str(), other.name, expected.str().c_str(), testutil::describe(in).c_str());
        FUZZ_CHECK(abs(third - expected) <= tolerance, "count %s with %s, brute force %s\n%s", third.str().c_str(),
                   pre->name, expected.str().c_str(), testutil::describe(in).c_str());
    } else if (exactMode) {
        FUZZ_CHECK(first == second, "count %s, with %s %s\n%s", first.str().c_str(), other.name,
                   second.str().c_str(), testutil::describe(in).c_str());
        FUZZ_CHECK(first == third, "count %s, with %s %s\n%s", first.str().c_str(), pre->name, third.str().c_str(),
                   testutil::describe(in).c_str());
    }
}

inline void checkPipeline(const uint8_t* data, size_t size) {
    std::string bytes((const char*)data, size);
    size_t cut1 = bytes.find("%%");
    size_t cut2 = cut1 == std::string::npos ? std::string::npos : bytes.find("%%", cut1 + 2);
    std::string cnf = bytes.substr(0, cut1);
    std::string proj = cut1 == std::string::npos ? "" : bytes.substr(cut1 + 2, cut2 - cut1 - 2);
    std::string weights = cut2 == std::string::npos ? "" : bytes.substr(cut2 + 2);

    MemoryFile cnfFile(cnf), projFile(proj), weightFile(weights);
    const char* projName = cut1 == std::string::npos ? "/dev/null" : projFile.path();
    const char* weightName = cut2 == std::string::npos ? "/dev/null" : weightFile.path();

    // The header alone first: a header of millions of variables would make
    // the readers allocate tables far beyond what a fuzzing run allows.
    int nbVar = 0;
    {
        gzFile in = gzdopen(dup(cnfFile.descriptor()), "rb");
        FUZZ_CHECK(in != nullptr, "gzdopen failed");
        pmc::vec<pmc::vec<pmc::Lit> > clauses;
        int status = runReader([&] { nbVar = pmc::parse_DIMACS(in, clauses, cnfFile.path()); });
        gzclose(in);
        if (status != 0 || nbVar > countedVariables || clauses.size() > countedClauses) return;
        lseek(cnfFile.descriptor(), 0, SEEK_SET);
    }

    pmc::vec<pmc::vec<pmc::Lit> > clauses;
    pmc::vec<double> weightLit;
    pmc::vec<bool> projected;
    int status = runReader([&] {
        nbVar = pmc::ParserProblem::parseProblem(cnfFile.path(), weightName, clauses, weightLit, true);
        pmc::parseProjectedVariable(projName, nbVar, projected);
    });
    if (status != 0) {
        FUZZ_CHECK(status == 13 || status == 14, "a readable formula was refused with status %d", status);
        return;
    }
    FUZZ_CHECK(weightLit.size() == 2 * nbVar && projected.size() == nbVar, "tables of the wrong size");

    testutil::Instance in;
    in.nbVar = nbVar;
    for (int i = 0; i < clauses.size(); i++) {
        in.clauses.emplace_back();
        for (int j = 0; j < clauses[i].size(); j++) {
            pmc::Lit p = clauses[i][j];
            in.clauses.back().push_back(pmc::sign(p) ? -(pmc::var(p) + 1) : pmc::var(p) + 1);
        }
    }
    for (int i = 0; i < weightLit.size(); i++) in.weights.push_back(weightLit[i]);
    for (int i = 0; i < projected.size(); i++) in.projected.push_back(projected[i]);

    // A second configuration picked by the input, so that every heuristic
    // and option combination gets inputs.
    auto configs = testutil::allConfigs();
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; i++) hash = (hash ^ data[i]) * 16777619u;
    const testutil::Config& other = configs[1 + hash % (configs.size() - 1)];

    if (pmc::integralWeights(weightLit)) {
        checkCounts<pmc::IntegerCount>(in, other, true);
    } else {
        pmc::FloatCount::default_precision(128);
        checkCounts<pmc::FloatCount>(in, other, false);
    }
}

}  // namespace pmc_fuzz
