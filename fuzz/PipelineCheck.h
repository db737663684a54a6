#pragma once
// Checks the whole run on one small input: the formula, the projected
// variables and the weights are read by the program's readers, the count
// type is chosen like the program chooses it, and the projected counter
// counts in process, in its default configuration, in one picked by the
// input, after preprocessing and with caches under a budget of one byte
// (every entry whose count is in is evicted before each key). Up to 30
// variables every count must equal an exact brute-force enumeration (exact
// rationals; in Float mode within the rounding of the double sums of free
// variables' weights); where the enumeration is too long, the
// configurations must agree (Integer mode).
//
// Input layout: CNF text, then optionally "%%" and the projected-variable
// file, then optionally "%%" and the weight file. Without a projected part
// every variable is projected; without a weight part every weight is 1.
// An input that starts with '!' instead drives a generator of structured
// formulas (see checkPipeline).
#include <unistd.h>
#include <zlib.h>

#include <boost/multiprecision/gmp.hpp>
#include <cstdint>
#include <cstdio>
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

using testutil::Exact;
using testutil::exactValue;

const int countedVariables = 30;
const int countedClauses = 120;
// Nodes of the brute-force search; beyond, two configurations must agree.
const uint64_t bruteForceBudget = 1 << 18;

template <class T>
void checkCounts(const testutil::Instance& in, const testutil::Config& other, bool exactMode) {
    auto configs = testutil::allConfigs();
    // Every input is also counted after preprocessing.
    const testutil::Config* pre = &configs[0];
    for (const auto& c : configs)
        if (c.pre) pre = &c;
    // And under a cache budget that makes the caches evict all the time.
    testutil::Config evicting = configs[0];
    evicting.name = "a one-byte cache budget";
    evicting.cacheBudget = 1;
    T first = testutil::projectedCount<T>(in, configs[0]);
    T second = testutil::projectedCount<T>(in, other);
    T third = testutil::projectedCount<T>(in, *pre);
    T fourth = testutil::projectedCount<T>(in, evicting);
    Exact expected;
    if (testutil::BruteForce(in).count(expected, bruteForceBudget)) {
        Exact tolerance = exactMode ? Exact(0) : testutil::floatTolerance(in);
        std::string d1 = testutil::disagreement(first, expected, tolerance);
        std::string d2 = testutil::disagreement(second, expected, tolerance);
        FUZZ_CHECK(d1.empty(), "%s\n%s", d1.c_str(), testutil::describe(in).c_str());
        FUZZ_CHECK(d2.empty(), "with %s: %s\n%s", other.name, d2.c_str(), testutil::describe(in).c_str());
        std::string d3 = testutil::disagreement(third, expected, tolerance);
        FUZZ_CHECK(d3.empty(), "with %s: %s\n%s", pre->name, d3.c_str(), testutil::describe(in).c_str());
        std::string d4 = testutil::disagreement(fourth, expected, tolerance);
        FUZZ_CHECK(d4.empty(), "with %s: %s\n%s", evicting.name, d4.c_str(), testutil::describe(in).c_str());
    } else if (exactMode) {
        FUZZ_CHECK(first == second, "count %s, with %s %s\n%s", exactValue(first).str().c_str(), other.name,
                   exactValue(second).str().c_str(), testutil::describe(in).c_str());
        FUZZ_CHECK(first == third, "count %s, with %s %s\n%s", exactValue(first).str().c_str(), pre->name,
                   exactValue(third).str().c_str(), testutil::describe(in).c_str());
        FUZZ_CHECK(first == fourth, "count %s, with %s %s\n%s", exactValue(first).str().c_str(), evicting.name,
                   exactValue(fourth).str().c_str(), testutil::describe(in).c_str());
    }
}

inline void checkText(const uint8_t* data, size_t size) {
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

// Choices of the structured generator, read from the input bytes one per
// call; past the end every choice is 0.
struct ByteSource {
    const uint8_t* p;
    size_t n;
    unsigned operator()() {
        if (n == 0) return 0;
        n--;
        return *p++;
    }
};

// The input files of an instance, in the layout of checkText.
inline std::string instanceText(const testutil::Instance& in) {
    std::string text = "p cnf " + std::to_string(in.nbVar) + " " + std::to_string(in.clauses.size()) + "\n";
    for (const auto& c : in.clauses) {
        for (int l : c) text += std::to_string(l) + " ";
        text += "0\n";
    }
    text += "%%";
    std::string proj;  // one line; a blank line would be refused
    for (int v = 0; v < in.nbVar; v++)
        if (in.projected[v]) proj += std::to_string(v + 1) + ",";
    text += proj.empty() ? "" : proj + "\n";
    text += "%%";
    char buf[64];
    for (int l = 0; l < 2 * in.nbVar; l++)
        if (in.weights[l] != 1.0) {
            std::snprintf(buf, sizeof buf, "%d %.17g\n", l % 2 ? -(l / 2 + 1) : l / 2 + 1, in.weights[l]);
            text += buf;
        }
    return text;
}

// An input that starts with '!' is not read as text: its other bytes drive
// the structured generator (rings, chains, equivalences and gates in one
// component of 11 to 25 variables, a few hidden ones, weights of every kind),
// and the files of the generated instance go through checkText.
inline void checkPipeline(const uint8_t* data, size_t size) {
    if (size == 0 || data[0] != '!') return checkText(data, size);
    ByteSource src{data + 1, size - 1};
    auto kind = static_cast<testutil::WeightKind>(src() % 3);
    testutil::Instance in = testutil::structuredInstance(src, 11, 25, kind, 4);
    std::string text = instanceText(in);
    checkText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace pmc_fuzz
