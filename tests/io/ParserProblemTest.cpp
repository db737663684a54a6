/*
 * Checks how ParserProblem loads a formula together with its weights, and how it refuses bad
 * input. parseProblem reads the CNF file and the weight file and can print a summary; parseWeight
 * reads the weights alone into a table with two entries per variable, ordered by literal code. A
 * literal that the file does not mention keeps weight 1, and the name /dev/null stands for no
 * weight file. Refusals end the process, so those calls run in a child: status 1 for a missing
 * formula, 12 for an unreadable weight file and 13 for bad contents.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "io/Capture.h"
#include "io/ParserProblem.h"
#include "io/TempFiles.h"

using namespace pmc;
using namespace pmc_test;

// Copies the table through vec's conversion to a pointer to its elements, so that it can be
// compared with a std::vector.
static std::vector<double> weights(const vec<double>& w) { return std::vector<double>((const double*)w, (const double*)w + w.size()); }

// The two clauses have 2 and 3 literals, hence the 5 in the block, and 3 variables give 6 weights.
// The block comes from the reader, before the line that the child prints itself. No "External
// file" line appears, because no weight file is given.
TEST(ParserProblem, BenchmarkBlockAndDefaultWeights) {
    std::string cnf = writeFile("bench.cnf", "p cnf 3 2\n1 -2 0\n2 3 -1 0\n");
    Captured r = runCaptured([&] {
        vec<vec<Lit> > clauses;
        vec<double> w;
        int n = ParserProblem::parseProblem(cnf.c_str(), "/dev/null", clauses, w, true);
        std::printf("%d %d %d\n", n, clauses.size(), w.size());
        for (int i = 0; i < w.size(); i++) std::printf("%g ", w[i]);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "c Benchmark Information\n"
              "c Number of variables: 3\n"
              "c Number of clauses: 2\n"
              "c Number of literals: 5\n"
              "3 2 6\n1 1 1 1 1 1 ");
    EXPECT_EQ(r.err, "");

    // Quiet without verb.
    r = runCaptured([&] {
        vec<vec<Lit> > clauses;
        vec<double> w;
        ParserProblem::parseProblem(cnf.c_str(), "/dev/null", clauses, w, false);
    });
    EXPECT_EQ(r.out, "");
}

TEST(ParserProblem, MissingInputEndsWithStatusOne) {
    std::string missing = tempPath("no-such.cnf");
    // The second name is a null pointer, which must be reported as "(null)" and not crash. The
    // cast gives both elements of the list the same type, without which the loop would not
    // compile.
    for (const char* name : {missing.c_str(), (const char*)nullptr}) {
        Captured r = runCaptured([&] {
            vec<vec<Lit> > clauses;
            vec<double> w;
            ParserProblem::parseProblem(name, "/dev/null", clauses, w, true);
        });
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, std::string("ERROR! Could not open file: ") + (name ? name : "(null)") + "\n");
        EXPECT_EQ(r.err, "");
    }
}

// Reads text as the weight file of nbVar variables in a child; the weights
// are printed on standard output after the reader's own lines.
static Captured readWeights(const std::string& text, int nbVar, std::string& path) {
    // Handed back to the caller because the reader's messages contain the path.
    path = writeFile("weights.w", text);
    return runCaptured([&] {
        vec<double> w;
        ParserProblem::parseWeight(path.c_str(), w, nbVar);
        // Reached only if the reader accepts the file; a refusal ends the child before any weight
        // is printed.
        for (int i = 0; i < w.size(); i++) std::printf("%g ", w[i]);
    });
}

TEST(ParserProblem, WeightFilePairs) {
    struct Case {
        const char* text;
        const char* weights;  // by literal code: 1, -1, 2, -2, ...
    };
    // With 4 variables the table has 8 entries, and literal 3 has code 4, so "3 0.25 -3 0.75"
    // fills the fifth and sixth. In "1 2 1 5 -4 -3" literal 1 first gets 2 and then 5, and -4 gets
    // the negative weight -3 in the last entry. Zero and negative weights are accepted.
    const Case cases[] = {
        {"3 0.25 -3 0.75", "1 1 1 1 0.25 0.75 1 1 "},
        {"3 0.25\n-3\n0.75\n", "1 1 1 1 0.25 0.75 1 1 "},  // lines play no role
        {"1 2 1 5 -4 -3", "5 1 1 1 1 1 1 -3 "},          // a later pair replaces an earlier one
        {"2.0 7 +1 1e1", "10 1 7 1 1 1 1 1 "},            // integral literals written as reals
        {"", "1 1 1 1 1 1 1 1 "},
        {"\n \r\n\t", "1 1 1 1 1 1 1 1 "},
        {"-1 0 4 1e-3", "1 0 1 1 1 1 0.001 1 "},
    };
    for (const Case& c : cases) {
        std::string path;
        Captured r = readWeights(c.text, 4, path);
        EXPECT_EQ(r.status, 0) << c.text;
        EXPECT_EQ(r.out, "c External file to collect weight: " + path + "\n" + c.weights) << c.text;
        EXPECT_EQ(r.err, "") << c.text;
    }
}

// Nothing is refused here, so the calls need no child. Three variables give six ones, and a
// formula without variables gives an empty table.
TEST(ParserProblem, NoWeightFileGivesOnes) {
    vec<double> w;
    ParserProblem::parseWeight("/dev/null", w, 3);
    EXPECT_EQ(weights(w), std::vector<double>(6, 1.0));
    vec<double> none;
    ParserProblem::parseWeight("/dev/null", none, 0);
    EXPECT_EQ(none.size(), 0);
}

TEST(ParserProblem, UnreadableWeightFileEndsWithStatusTwelve) {
    std::string dir = tempPath("weights-dir");
    mkdir(dir.c_str(), 0700);
    // Neither path may pass for an empty weight file, which is valid and would set all weights to
    // 1. The directory matters because it exists, so a check for existence alone would let it
    // through.
    for (const std::string& path : {tempPath("no-such.w"), dir}) {
        Captured r = runCaptured([&] {
            vec<double> w;
            ParserProblem::parseWeight(path.c_str(), w, 2);
        });
        EXPECT_EQ(r.status, 12) << path;
        EXPECT_EQ(r.out, "c External file to collect weight: " + path + "\nERROR: Impossible to open the file of weights " +
                             path + "\n");
    }
}

TEST(ParserProblem, BadWeightFilesEndWithStatusThirteen) {
    struct Case {
        const char* text;
        const char* err;  // after "ERROR! <path>: "
    };
    // The row decides which complaint comes first. Text that does not begin as a number leaves the
    // literal without a weight ("half"), while a number with something behind it is a malformed
    // weight ("0.5x"). "inf" and "-nan" do read as numbers, and 1e999 overflows to infinity, so
    // these are refused as not finite. Messages repeat the text as written: 1e10 and -0 are not
    // reformatted.
    const Case cases[] = {
        {"0 0.5", "literal 0 names no variable.\n"},
        {"1 2 -0 3", "literal -0 names no variable.\n"},
        {"5 0.5", "literal 5 is beyond the 4 variables of the header.\n"},
        {"-5 0.5", "literal -5 is beyond the 4 variables of the header.\n"},
        {"1e10 0.5", "literal 1e10 is beyond the 4 variables of the header.\n"},
        {"1", "literal 1 is followed by no weight.\n"},
        {"1 0.5 2", "literal 2 is followed by no weight.\n"},
        {"1 half", "literal 1 is followed by no weight.\n"},
        {"1 inf", "weight inf of literal 1 is not finite.\n"},
        {"1 -nan", "weight -nan of literal 1 is not finite.\n"},
        {"1 1e999", "weight 1e999 of literal 1 is not finite.\n"},
        {"1 0.5x", "weight 0.5x of literal 1 is not a number.\n"},
        {"1,2 0.5", "literal 1,2 is not an integer.\n"},
        {"1.5 2", "literal 1.5 is not an integer.\n"},
        {"nan 2", "literal nan is not an integer.\n"},
        {"2x 2", "literal 2x is not an integer.\n"},
    };
    for (const Case& c : cases) {
        std::string path;
        Captured r = readWeights(c.text, 4, path);
        EXPECT_EQ(r.status, 13) << c.text;
        EXPECT_EQ(r.err, "ERROR! " + path + ": " + c.err) << c.text;
    }
    std::string path;
    // With no variables even literal 1 is out of range, so a weight file that names a literal
    // cannot go with such a formula.
    Captured r = readWeights("1 0.5", 0, path);  // a header without variables
    EXPECT_EQ(r.status, 13);
    EXPECT_EQ(r.err, "ERROR! " + path + ": literal 1 is beyond the 0 variables of the header.\n");
}

// A word where a literal is expected (a comment line, a stray word) would
// silently drop every weight from there on: refused, with its line.
TEST(ParserProblem, WordWhereALiteralIsExpectedEndsWithStatusThirteen) {
    struct Case {
        std::string text;
        const char* err;  // after "ERROR! <path>, line "
    };
    const Case cases[] = {
        {"c weights\n1 0.5\n", "1: word \"c\" where a literal is expected.\n"},
        {"weights 1 2", "1: word \"weights\" where a literal is expected.\n"},
        {"1 3\n\n2 9 c 2 9\n", "3: word \"c\" where a literal is expected.\n"},
        {"1 0.5\r\n-1 0.5\r\n%\r\n", "3: word \"%\" where a literal is expected.\n"},
        {"1 0.5\n\n\n  x", "4: word \"x\" where a literal is expected.\n"},
        {"1 0.5 # note\n", "1: word \"#\" where a literal is expected.\n"},
        {std::string("\0x 1 2", 6), "1: word \"\" where a literal is expected.\n"},
        {"1 2\n" + std::string(100, 'z'),
         "2: word \"zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz...\" where a literal is expected.\n"},
    };
    for (const Case& c : cases) {
        std::string path;
        Captured r = readWeights(c.text, 4, path);
        EXPECT_EQ(r.status, 13) << c.text;
        EXPECT_EQ(r.err, "ERROR! " + path + ", line " + c.err) << c.text;
    }
}

TEST(ParserProblem, NulByteInsideAWordIsRefused) {
    // The C string of such a word ends at the nul byte; the reader must not
    // take its first part for the whole word (found by fuzzing).
    struct Case {
        std::string text;
        const char* err;  // after "ERROR! <path>: "
    };
    // The lengths 12 and 6 count the nul byte and what follows it; without them the strings would
    // end at the nul and the cases would test ordinary, shorter words.
    const Case cases[] = {
        {std::string("3 0.25\0x 1 2", 12), "weight 0.25 of literal 3 is not a number.\n"},
        {std::string("1\0 0.5", 6), "literal 1 is not an integer.\n"},
    };
    for (const Case& c : cases) {
        std::string path;
        Captured r = readWeights(c.text, 4, path);
        EXPECT_EQ(r.status, 13);
        EXPECT_EQ(r.err, "ERROR! " + path + ": " + c.err);
    }
}
