// The side files that --write produces for small competition-format files,
// compared byte for byte.
#include <gtest/gtest.h>

#include "McTestUtil.h"

using namespace pmc;
using namespace pmc::mcctest;

namespace {

// One input text with the exact bytes expected back. For proj and weights, nullptr and an empty
// string differ: nullptr means the file must not exist, while "" means it must exist with no
// bytes, as in the row for an empty show line.
struct WriteCase {
    const char* name;
    const char* cnf;
    bool gzip;
    const char* proj;     // expected proj.txt, nullptr: not written
    const char* weights;  // expected weights.txt, nullptr: not written
};

// Complements are expected in exact decimal: a weight of 0.7 on 2 must give "-2 0.3", so a rounded
// binary result printed as 0.30000000000000004 would fail the comparison.
const WriteCase kCases[] = {
    {"show lines add up, sorted without repeats",
     "p cnf 8 1\nc p show 5 3 0\nc p show 1 0\nc p show 7 3 0\n1 -2 0\n", false, "1,3,5,7\n", nullptr},
    {"ind lines and show lines together", "c ind 2 4 0\np cnf 6 1\nc ind 6 0\nc p show 1 0\n1 2 0\n", false,
     "1,2,4,6\n", nullptr},
    {"an empty show line projects nothing", "p cnf 3 1\nc p show 0\n1 2 0\n", false, "", nullptr},
    {"no annotation at all", "c a comment\np cnf 3 1\n1 2 0\n", false, nullptr, nullptr},
    {"one-sided positive weight gets the exact complement", "p cnf 3 1\nc p weight 2 0.7 0\n1 2 0\n", false, nullptr,
     "2 0.7\n-2 0.3\n"},
    {"one-sided negative weight", "p cnf 3 1\nc p weight -2 0.25 0\n1 2 0\n", false, nullptr, "2 0.75\n-2 0.25\n"},
    {"both polarities kept as given, any value",
     "p cnf 3 1\nc p show 3 0\nc p weight 3 2 0\nc p weight -3 -1.5 0\n1 2 0\n", false, "3\n", "3 2\n-3 -1.5\n"},
    {"w lines, -1 unweighted, 0 and 1 allowed, optional 0",
     "p cnf 4 1\nw 1 0.4\nw 2 -1\nw 3 0\nw 4 1 0\n1 2 0\n", false, nullptr, "1 0.4\n-1 0.6\n3 0\n-3 1\n4 1\n-4 0\n"},
    {"weights of 1 on both literals need no weight file", "p cnf 2 1\nc p weight 1 1 0\nc p weight -1 1 0\n1 2 0\n",
     false, nullptr, nullptr},
    {"weights sorted by variable, repeats that agree accepted",
     "p cnf 5 1\nc p weight 5 0.5 0\nw 2 0.3\nc p weight -2 0.7 0\nc p weight 5 0.5 0\n1 2 0\n", false, nullptr,
     "2 0.3\n-2 0.7\n5 0.5\n-5 0.5\n"},
    {"tabs, leading blanks and CRLF line ends",
     "p cnf 4 1\r\n  c\tp  show 4\t2 0\r\n\tc p weight\t-4 0.5 0\r\n w 2 0.5\r\n1 2 0\r\n", false, "2,4\n",
     "2 0.5\n-2 0.5\n4 0.5\n-4 0.5\n"},
    {"look-alike comments are not annotations",
     "p cnf 3 1\nc p showx 1 0\nc pshow 2 0\nc weight 1 0.5 0\nc individual 3 0\nc show 1 0\nwx 1 0.5\n1 2 0\n", false,
     nullptr, nullptr},
    {"annotations before the header, last line without line end", "c p show 9 0\nc p weight -9 0.5 0\np cnf 9 1\n1 2 0",
     false, "9\n", "9 0.5\n-9 0.5\n"},
    {"gzip input", "p cnf 6 1\nc p show 6 1 0\nc p weight 1 0.125 0\n1 2 0\n", true, "1,6\n", "1 0.125\n-1 0.875\n"},
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class WriteSideFiles : public ::testing::TestWithParam<WriteCase> {};

// Each case runs in its own scratch directory, so a file left by one row cannot satisfy or spoil
// the existence checks of another.
TEST_P(WriteSideFiles, ProducesExactFiles) {
    const WriteCase& c = GetParam();
    ScratchDir dir;
    std::string cnf = dir / (c.gzip ? "in.cnf.gz" : "in.cnf");
    if (c.gzip) {
        writeGzip(cnf, c.cnf);
    } else {
        writeFile(cnf, c.cnf);
    }
    RunResult r = runProgram({PMCOUNT_MCC_BIN, cnf, "--write", dir.path()});
    ASSERT_EQ(r.exitCode(), 0) << r.err;
    EXPECT_EQ(r.err, "");

    // Standard output must be the pmcount options naming the files written, the projection first,
    // one per line; a row with neither file expects no output at all.
    std::string printed;
    if (c.proj) printed += "-fpv=" + (dir / "proj.txt") + "\n";
    if (c.weights) printed += "-wFile=" + (dir / "weights.txt") + "\n";
    EXPECT_EQ(r.out, printed);

    // The pointer is compared, not the text, so an expected empty file still counts as present. A
    // mismatch ends the test here, before a file that is not there would be read.
    ASSERT_EQ(fileExists(dir / "proj.txt"), c.proj != nullptr);
    if (c.proj) {
        EXPECT_EQ(readFile(dir / "proj.txt"), c.proj);
    }
    ASSERT_EQ(fileExists(dir / "weights.txt"), c.weights != nullptr);
    if (c.weights) {
        EXPECT_EQ(readFile(dir / "weights.txt"), c.weights);
    }
}

// GoogleTest accepts only letters, digits and underscores in these names, so every other character
// becomes an underscore: "w lines, -1" turns into "w_lines___1". Names must also be unique, so two
// rows may not differ in punctuation alone.
std::string caseName(const ::testing::TestParamInfo<WriteCase>& info) {
    std::string n;
    // The cast matters because isalnum is undefined for negative values other than EOF, which a
    // plain char can hold.
    for (const char* p = info.param.name; *p; p++) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Table, WriteSideFiles, ::testing::ValuesIn(kCases), caseName);

}  // namespace
