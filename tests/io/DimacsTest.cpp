/*
 * Writes DIMACS texts to temporary files, reads them with parse_DIMACS and compares the result
 * with clauses written out by hand as signed integers. Accepted texts mostly go straight through
 * parseFile, which opens the file, parses it and translates the literals back. Texts that must be
 * refused go through parseInChild, since the reader ends the process and would take the test
 * program with it; there the exit status and the printed messages are compared. Status 3 stands
 * for a malformed or unreadable file, status 20 for a formula too large for the memory.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "io/Capture.h"
#include "io/Dimacs.h"
#include "io/TempFiles.h"

using namespace pmc;
using namespace pmc_test;

// Standard vectors instead of vec, so that == compares clause order, literal order, duplicates and
// empty clauses in one step.
typedef std::vector<std::vector<int> > Clauses;  // DIMACS literals

// Parses path, returns the header's variable count and the clauses as
// DIMACS literals.
static int parseFile(const std::string& path, Clauses& out, bool* annotated = nullptr) {
    // gzopen also reads files that are not compressed, so plain and gzip inputs take the same path
    // from here on.
    gzFile in = gzopen(path.c_str(), "rb");
    EXPECT_NE(in, nullptr) << path;
    vec<vec<Lit> > clauses;
    int nbVar = parse_DIMACS(in, clauses, path.c_str(), annotated);
    gzclose(in);
    // Emptied first, so a caller may pass a vector that still holds an earlier result.
    out.clear();
    for (int i = 0; i < clauses.size(); i++) {
        out.emplace_back();
        for (int j = 0; j < clauses[i].size(); j++) {
            Lit p = clauses[i][j];
            // var counts from 0 and DIMACS from 1, hence the + 1 before the sign is applied: the
            // literal with var 1 and sign set becomes -2.
            out.back().push_back(sign(p) ? -(var(p) + 1) : var(p) + 1);
        }
    }
    return nbVar;
}

// The clauses are dropped: they live in the child's copy of the memory and cannot reach the
// parent. What comes back is the status and the text of both streams.
static Captured parseInChild(const std::string& path) {
    return runCaptured([&] {
        Clauses c;
        parseFile(path, c);
    });
}

TEST(Dimacs, AcceptedLayoutsPlainAndGzip) {
    // Comments (c or w) wherever a clause may begin, blank lines, CR line
    // ends, tabs, clauses over several lines and several on one line,
    // duplicates kept as written, the empty clause, a '+' sign.
    const std::string text =
        "c a comment\r\n"
        "\n"
        "p cnf 5 7\r\n"
        "1 -2 0 c comment after a clause\n"
        "w 1 0.5\n"
        "3\n"
        "  -4\t5\r\n"
        "0 2 0 -1 -1 0\n"
        "0\n"
        "+4 -5 0\n"
        "c\n"
        "5 0";  // no final line end
    // The literal 3 stands on one line, -4 and 5 on the next, and their closing 0 on the one
    // after, which gives {3, -4, 5}; that same line goes on with {2} and {-1, -1}. The 0 alone on
    // its line is the empty clause. There are seven clauses, as the header says, so this input
    // raises no mismatch warning.
    const Clauses expected = {{1, -2}, {3, -4, 5}, {2}, {-1, -1}, {}, {4, -5}, {5}};
    Clauses plain, gz;
    EXPECT_EQ(parseFile(writeFile("layout.cnf", text), plain), 5);
    EXPECT_EQ(parseFile(writeGzFile("layout.cnf.gz", text), gz), 5);
    EXPECT_EQ(plain, expected);
    EXPECT_EQ(gz, expected);
}

// Pins the integer code of a literal: twice the variable counted from 0, plus 1 if negated.
// Literal 6 is variable 5, so 6 gives 10 and -6 gives 11. Tables indexed by literal depend on this
// order. The clause also holds 1 together with -1, and the size of 4 shows that the reader keeps
// such a pair.
TEST(Dimacs, LiteralCodes) {
    vec<vec<Lit> > clauses;
    gzFile in = gzopen(writeFile("codes.cnf", "p cnf 6 1\n1 -1 6 -6 0\n").c_str(), "rb");
    parse_DIMACS(in, clauses);
    gzclose(in);
    ASSERT_EQ(clauses.size(), 1);
    ASSERT_EQ(clauses[0].size(), 4);
    EXPECT_EQ(toInt(clauses[0][0]), 0);
    EXPECT_EQ(toInt(clauses[0][1]), 1);
    EXPECT_EQ(toInt(clauses[0][2]), 10);
    EXPECT_EQ(toInt(clauses[0][3]), 11);
}

TEST(Dimacs, LargeInputAcrossTheChunkBoundary) {
    // Clauses up to just below 1 MiB, then a comment that pads the text so
    // that a literal straddles the end of the first chunk.
    std::string text = "p cnf 100000 0\n";
    Clauses expected;
    // A line takes at most 17 characters ("100000 -100000 0" and its line end), so the text ends
    // below 1048017 and leaves more than 500 characters for the padding comment. Without that room
    // the length computed for the padding would wrap around.
    for (int i = 0; text.size() < 1048000; i++) {
        // Both numbers stay within 1 to 100000, the variables of the header. The loop makes
        // roughly 70000 rounds, so i * 7919 stays well inside an int.
        int a = i % 100000 + 1, b = (i * 7919) % 100000 + 1;
        expected.push_back({a, -b});
        text += std::to_string(a) + " -" + std::to_string(b) + " 0\n";
    }
    // The 2 taken off stands for the "c" and the line end, so the text is now 1048573 long. The
    // next literal, 99999, then has its first three digits in the last three bytes of the first
    // MiB and the other two after it. A reader that lost its state there would see 999 and 99.
    text += "c" + std::string(1048576 - 3 - text.size() - 2, 'x') + "\n";
    ASSERT_EQ(text.size(), 1048576u - 3);
    text += "99999 -99998 0\n";
    expected.push_back({99999, -99998});
    Clauses plain, gz;
    // Run in a child for the sake of its standard error: the header announces 0 clauses, so each
    // of the two reads prints a warning, which is checked below. The comparison has to happen in
    // the child as well, because plain and gz stay empty in the parent.
    Captured r = runCaptured([&] {
        parseFile(writeFile("large.cnf", text), plain);
        parseFile(writeGzFile("large.cnf.gz", text), gz);
        std::printf("%d", plain == expected && gz == expected);
    });
    EXPECT_EQ(r.out, "1");
    EXPECT_EQ(r.err, "WARNING! DIMACS header mismatch: wrong number of clauses.\n"
                     "WARNING! DIMACS header mismatch: wrong number of clauses.\n");
}

// A header that states zero variables is a valid formula, unlike a text with no header at all,
// which RejectedInputsEndWithStatusThree expects to be refused.
TEST(Dimacs, HeaderWithoutVariablesOrClauses) {
    Clauses c;
    EXPECT_EQ(parseFile(writeFile("empty.cnf", "c nothing\np cnf 0 0\n"), c), 0);
    EXPECT_TRUE(c.empty());
}

// Lines of the competition format are read as comments; the reader tells
// whether there were any, so that the count is not taken for one with the
// projection and weights they state.
TEST(Dimacs, CompetitionAnnotationsAreNoticed) {
    struct Case {
        // A std::string because one case contains nul bytes. That case passes its length, 39,
        // since a string built from the bare literal would end at the first nul.
        std::string text;
        bool annotated;
    };
    // The words must match whole: "shows", "weights", "index" and "pshow" do not count, nor does
    // "c p" alone. Position matters too: in the last case the annotation behind the clause is
    // passed over, and the one that starts the next line sets the flag.
    const Case cases[] = {
        {"p cnf 2 1\nc p show 1 0\n1 2 0\n", true},
        {"p cnf 2 1\n1 2 0\nc p weight -1 0.5 0", true},  // last line, no line end
        {"c ind 2 0\np cnf 2 1\n1 2 0\n", true},
        {"p cnf 2 1\nw 1 0.3\n1 2 0\n", true},
        {"p cnf 2 1\n  c\tp   show 1 0\r\n1 2 0\n", true},  // any blanks between the words
        {"p cnf 2 1\n1 2 0\n", false},
        {"c a comment\nc p\nc\np cnf 2 1\n1 2 0\n", false},
        {"p cnf 2 1\nc p shows 1 0\nc pshow\nc p weights\nweight 1\nc index\ncp show 1 0\n1 2 0\n", false},
        {"p cnf 2 1\nc c p show 1 0\nc the p show line\n1 2 0\n", false},
        {"p cnf 2 1\n1 2 0 c p show 1 0\n", false},  // after a clause: not the start of a line
        {std::string("p cnf 2 1\nc\0 p show 1 0\nw\0 1 0.5\n1 2 0\n", 39), false},  // nul bytes inside words
        {"p cnf 2 2\n1 2 0 c p show 1 0\nc p show 2 0\n-1 0\n", true},
    };
    for (const Case& c : cases) {
        for (const std::string& path : {writeFile("ann.cnf", c.text), writeGzFile("ann.cnf.gz", c.text)}) {
            Clauses clauses;
            // Starts as the opposite of the expected value, so the test also fails if the reader
            // leaves the flag unset in either direction.
            bool annotated = !c.annotated;
            parseFile(path, clauses, &annotated);
            EXPECT_EQ(annotated, c.annotated) << c.text;
        }
    }
}

// One text announces more clauses than it has, the other fewer. Both must still deliver the one
// clause and the 3 variables of the header, with status 0.
TEST(Dimacs, HeaderMismatchOnlyWarns) {
    for (const char* text : {"p cnf 3 3\n1 0\n", "p cnf 3 0\n1 0\n"}) {
        std::string path = writeFile("mismatch.cnf", text);
        Captured r = runCaptured([&] {
            Clauses c;
            int n = parseFile(path, c);
            std::printf("%d %zu\n", n, c.size());
        });
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "3 1\n");
        EXPECT_EQ(r.err, "WARNING! DIMACS header mismatch: wrong number of clauses.\n");
    }
}

TEST(Dimacs, RejectedInputsEndWithStatusThree) {
    struct Case {
        const char* text;
        // Null here or in err means that the stream must stay empty.
        const char* out;  // message on standard output, or null
        const char* err;  // message on standard error; %s is the path
    };
    // Several rows sit on a numeric edge. 4294967297 is 2^32 + 1 and would turn into literal 1 if
    // cut to 32 bits. -2147483648 is an int, but its variable 2147483648 is not. A count of
    // 1073741824 would need 2147483648 literal codes, one more than the largest int; one variable
    // fewer passes this check, as DeclaredVariablesAreBoundedByTheMemory shows. A second header is
    // measured against the clauses already read: 4 variables are too few after literal -5.
    const Case cases[] = {
        {"p  cnf 1 1\n1 0\n", nullptr, "PARSE ERROR! Unexpected char: ' ' at %s, line 1 (expected \"p cnf\").\n"},
        {"c x\np cnx 1 1\n1 0\n", nullptr, "PARSE ERROR! Unexpected char: 'x' at %s, line 2 (expected \"p cnf\").\n"},
        {"p", nullptr, "PARSE ERROR! Unexpected end of file at %s, line 1 (expected \"p cnf\").\n"},
        {"p cnf 2 1\n1 2 0\n%\n0\n", nullptr, "PARSE ERROR! Unexpected char: '%' at %s, line 3 (expected a literal or the 0 that ends the clause).\n"},
        {"p cnf 2 1\n1 2", nullptr, "PARSE ERROR! Unexpected end of file at %s, line 2 (expected a literal or the 0 that ends the clause).\n"},
        {"p cnf 2 1\n1 -", nullptr, "PARSE ERROR! Unexpected end of file at %s, line 2 (expected a literal or the 0 that ends the clause).\n"},
        {"p cnf 2 1\n1 c 0\n", nullptr, "PARSE ERROR! Unexpected char: 'c' at %s, line 2 (expected a literal or the 0 that ends the clause).\n"},
        {"p cnf 2 1\n1 --2 0\n", nullptr, "PARSE ERROR! Unexpected char: '-' at %s, line 2 (expected a literal or the 0 that ends the clause).\n"},
        {"p cnf 2 1\n\xff 0\n", nullptr, "PARSE ERROR! Unexpected char: '\\xff' at %s, line 2 (expected a literal or the 0 that ends the clause).\n"},
        {"p cnf x 1\n", nullptr, "PARSE ERROR! %s, line 1: the header must be one line \"p cnf VARIABLES CLAUSES\" with exactly two numbers.\n"},
        {"p cnf 3\n1 2 0\n", nullptr, "PARSE ERROR! %s, line 1: the header must be one line \"p cnf VARIABLES CLAUSES\" with exactly two numbers.\n"},
        {"p cnf 3 1 0\n1 2 0\n", nullptr, "PARSE ERROR! %s, line 1: the header must be one line \"p cnf VARIABLES CLAUSES\" with exactly two numbers.\n"},
        {"p cnf 3 1x\n1 2 0\n", nullptr, "PARSE ERROR! %s, line 1: the header must be one line \"p cnf VARIABLES CLAUSES\" with exactly two numbers.\n"},
        {"p cnf3 1\n1 2 0\n", nullptr, "PARSE ERROR! %s, line 1: the header must be one line \"p cnf VARIABLES CLAUSES\" with exactly two numbers.\n"},
        {"p cnf - 1\n", nullptr, "PARSE ERROR! Unexpected char: ' ' at %s, line 1 (expected a count of the header).\n"},
        {"p cnf 2 1\n1 -3 0\n", nullptr, "PARSE ERROR! %s, line 2: literal -3 is beyond the 2 variables of the header.\n"},
        {"p cnf 0 1\n1 0\n", nullptr, "PARSE ERROR! %s, line 2: literal 1 is beyond the 0 variables of the header.\n"},
        {"1 2 0\np cnf 2 1\n", nullptr, "PARSE ERROR! %s, line 1: value 1 before the \"p cnf\" header.\n"},
        {"0\n", nullptr, "PARSE ERROR! %s, line 1: value 0 before the \"p cnf\" header.\n"},
        {"p cnf 2 1\n1 4294967297 0\n", nullptr, "PARSE ERROR! %s, line 2: number 4294967297 does not fit in 32 bits.\n"},
        {"p cnf 2 1\n-2147483648 0\n", nullptr, "PARSE ERROR! %s, line 2: number -2147483648 does not fit in 32 bits.\n"},
        {"p cnf 99999999999 1\n", nullptr, "PARSE ERROR! %s, line 1: number 99999999999 does not fit in 32 bits.\n"},
        {"p cnf -3 1\n", nullptr, "PARSE ERROR! %s, line 1: negative variable count -3 in the \"p cnf\" header.\n"},
        {"p cnf 3 -1\n", nullptr, "PARSE ERROR! %s, line 1: negative clause count -1 in the \"p cnf\" header.\n"},
        {"p cnf 2147483647 0\n", nullptr,
         "PARSE ERROR! %s, line 1: too large variable count 2147483647 in the \"p cnf\" header.\n"},
        {"p cnf 1073741824 0\n", nullptr,
         "PARSE ERROR! %s, line 1: too large variable count 1073741824 in the \"p cnf\" header.\n"},
        {"p cnf 5 2\n1 -5 0\np cnf 4 2\n2 0\n", nullptr,
         "PARSE ERROR! %s, line 3: header of 4 variables after a clause on variable 5.\n"},
        // No formula at all: not a formula without variables.
        {"", nullptr, "PARSE ERROR! %s: no \"p cnf\" header.\n"},
        {"\n\r\n\t", nullptr, "PARSE ERROR! %s: no \"p cnf\" header.\n"},
        {"c only a comment\nc p show 1 0\nw 1 0.5", nullptr, "PARSE ERROR! %s: no \"p cnf\" header.\n"},
    };
    for (const Case& c : cases) {
        std::string path = writeFile("bad.cnf", c.text);
        Captured r = parseInChild(path);
        EXPECT_EQ(r.status, 3) << c.text;
        std::string err;
        if (c.err != nullptr) {
            err = c.err;
            size_t at = err.find("%s");
            // The path is known only at run time. It is put in by search and not by printf,
            // because one expected message also quotes a bare '%' from the input, which printf
            // would take for a conversion.
            if (at != std::string::npos) err.replace(at, 2, path);
        }
        EXPECT_EQ(r.out, c.out != nullptr ? c.out : "") << c.text;
        EXPECT_EQ(r.err, err) << c.text;
    }
}

TEST(Dimacs, DeclaredVariablesAreBoundedByTheMemory) {
    // The largest count the literal codes allow passes the syntax, and is
    // refused for the memory its variables would take (about 480 bytes
    // each), before any table is made.
    std::string path = writeFile("maxvar.cnf", "p cnf 1073741823 1\n-1073741823 0\n");
    Captured r = parseInChild(path);
    EXPECT_EQ(r.status, 20);
    // rfind with position 0 tests for a prefix; the rest of the message is left open. The size
    // follows from 480 bytes times 1073741823, which is 480 bytes short of 491520 MB and is
    // rounded down to 491519.
    EXPECT_EQ(r.err.rfind("ERROR! Out of memory: " + path + " announces 1073741823 variables (line 1), which need about "
                          "491519 MB; ",
                          0),
              0u)
        << r.err;
    // A count the memory allows is read, and no table is made for it yet.
    Clauses c;
    // Read in the test process itself, so a refusal here would end the whole test program.
    EXPECT_EQ(parseFile(writeFile("manyvar.cnf", "p cnf 1000000 1\n-1000000 0\n"), c), 1000000);
    EXPECT_EQ(c, (Clauses{{-1000000}}));
}

TEST(Dimacs, ReadErrorsAreNotTakenForTheEndOfTheFile) {
    std::string text = "p cnf 3 2\n1 2 0\n";
    // Makes the text long enough that half of its compressed form breaks off amid the clauses. The
    // header's count of 2 no longer fits, but the read error has to be reported first.
    for (int i = 0; i < 2000; i++) text += "-1 3 0\n";
    std::string gz = writeGzFile("whole.cnf.gz", text);
    std::string compressed = slurp(gz.c_str());
    // The first half of a gzip stream can still unpack to complete clauses. If its break were
    // taken for the end of the file, a shorter formula would be accepted without notice.
    std::string truncated = writeFile("truncated.cnf.gz", compressed.substr(0, compressed.size() / 2));
    std::string dir = tempPath("dir.cnf");
    mkdir(dir.c_str(), 0700);
    // The directory covers the other kind of failure: it can be opened for reading, and the error
    // comes with the first read.
    for (const std::string& path : {truncated, dir}) {
        Captured r = parseInChild(path);
        EXPECT_EQ(r.status, 3) << path;
        EXPECT_EQ(r.err.rfind("PARSE ERROR! " + path + ": read error: ", 0), 0u) << r.err;
    }
}
