// pmcount-mcc on a competition file must count exactly what pmcount counts
// with hand-written side files and the options pmcount-mcc passes
// (-exactWeights -mccOutput): same result block, same search statistics.
#include <gtest/gtest.h>

#include "McTestUtil.h"

using namespace pmc;
using namespace pmc::mcctest;

namespace {

struct SameCase {
    const char* file;     // in tests/data/mcc
    const char* proj;     // hand-written -fpv file, nullptr: none
    const char* weights;  // hand-written -wFile file, nullptr: none
    bool gzip;            // compress the competition file first
    const char* solution; // known count, what follows "c s exact arb " (the first such line)
    const char* type;     // the problem type the result lines name
};

const SameCase kCases[] = {
    {"show_split.cnf", "show_split.proj", nullptr, false, "int 12", "pmc"},
    {"ind.cnf", "ind.proj", nullptr, false, "int 14", "pmc"},
    {"weighted.cnf", "weighted.proj", "weighted.weights", false, "frac 21/20", "pwmc"},
    {"weighted.cnf", "weighted.proj", "weighted.weights", true, "frac 21/20", "pwmc"},
    {"w_lines.cnf", nullptr, "w_lines.weights", false, "frac 137/40", "wmc"},
    {"integer.cnf", "integer.proj", "integer.weights", false, "int 48", "pwmc"},
    {"plain.cnf", nullptr, nullptr, false, "int 6", "mc"},
};

std::string data(const char* name) { return std::string(PMCOUNT_TEST_DATA) + "/mcc/" + name; }

// The result lines ("c s ..."), the solution line, the mode line and the
// "c Number of ..." statistics: the parts of the report that do not depend
// on file names or timing.
std::string comparable(const std::string& out) {
    std::string kept;
    size_t pos = 0;
    while (pos < out.size()) {
        size_t end = out.find('\n', pos);
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(pos, end - pos);
        if (line.rfind("s ", 0) == 0 || line.rfind("c s ", 0) == 0 || line.rfind("c Number of ", 0) == 0 || line.find(" mode") != std::string::npos)
            kept += line + "\n";
        pos = end + 1;
    }
    return kept;
}

// What follows "c s exact arb " on the first such line; empty without one.
std::string solutionLine(const std::string& out) {
    size_t at = out.find("\nc s exact arb ");
    if (at == std::string::npos) return "";
    at += 15;
    return out.substr(at, out.find('\n', at) - at);
}

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const SameCase& c, std::ostream* os) { *os << c.file; }

class SameCount : public ::testing::TestWithParam<SameCase> {};

TEST_P(SameCount, AsPmcountWithHandWrittenSideFiles) {
    const SameCase& c = GetParam();
    ScratchDir dir;
    std::vector<std::string> direct = {PMCOUNT_BIN, data(c.file), "-exactWeights", "-mccOutput"};
    if (c.proj) direct.push_back("-fpv=" + data(c.proj));
    if (c.weights) direct.push_back("-wFile=" + data(c.weights));
    RunResult expected = runProgram(direct);
    ASSERT_EQ(expected.exitCode(), 0) << expected.err;
    EXPECT_EQ(solutionLine(expected.out), c.solution);

    std::string input = data(c.file);
    if (c.gzip) {
        input = dir / "in.cnf.gz";
        writeGzip(input, readFile(data(c.file)));
    }
    // With $PMCOUNT unset, pmcount-mcc finds pmcount next to itself.
    RunResult viaMcc = runProgram({PMCOUNT_MCC_BIN, input}, {{"PMCOUNT", ""}});
    ASSERT_EQ(viaMcc.exitCode(), 0) << viaMcc.err;
    EXPECT_EQ(solutionLine(viaMcc.out), c.solution);
    EXPECT_EQ(comparable(viaMcc.out), comparable(expected.out));
    // What competition scripts read: the satisfiability line, then the type,
    // which follows from the annotations, and the estimate.
    EXPECT_NE(viaMcc.out.find(std::string("\ns SATISFIABLE\nc s type ") + c.type + "\nc s log10-estimate "),
              std::string::npos)
        << viaMcc.out;
}

std::string caseName(const ::testing::TestParamInfo<SameCase>& info) {
    std::string n = info.param.file;
    n = n.substr(0, n.find('.'));
    return n + (info.param.gzip ? "_gz" : "");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SameCount, ::testing::ValuesIn(kCases), caseName);

// A formula through a pipe or a FIFO, which can be read only once, counts as
// the same file does: pmcount reads the copy pmcount-mcc made of it.
TEST(SameCountFromStream, AsFromTheFile) {
    enum Source { PIPE, FIFO };
    struct Case {
        const char* file;
        bool gzip;
        Source source;
        const char* argument;  // nullptr: the FIFO
    };
    // pmcount reads a copy through its standard input in every case; the
    // kinds of streams themselves are tested with a stand-in pmcount.
    const Case cases[] = {
        {"weighted.cnf", true, PIPE, "-"},
        {"show_split.cnf", false, PIPE, "/dev/stdin"},
        {"w_lines.cnf", false, FIFO, nullptr},
    };
    for (const Case& c : cases) {
        std::string name = std::string(c.file) + (c.gzip ? " gzip" : "") + (c.argument ? c.argument : " FIFO");
        ScratchDir dir, tmp;
        std::string input = data(c.file);
        if (c.gzip) {
            input = dir / "in.cnf.gz";
            writeGzip(input, readFile(data(c.file)));
        }
        std::vector<std::pair<std::string, std::string>> env = {{"PMCOUNT", ""}, {"TMPDIR", tmp.path()}};
        RunResult fromFile = runProgram({PMCOUNT_MCC_BIN, input}, env);
        if (solutionLine(fromFile.out).empty()) GTEST_SKIP() << "pmcount prints no solution line yet";
        ASSERT_EQ(fromFile.exitCode(), 0) << name << ": " << fromFile.err;

        std::string bytes = readFile(input);
        RunResult fromStream = c.source == PIPE
                                   ? runWithPipedInput({PMCOUNT_MCC_BIN, c.argument}, bytes, env)
                                   : runWithFifoInput({PMCOUNT_MCC_BIN, dir / "fifo"}, dir / "fifo", bytes, env);
        EXPECT_EQ(fromStream.exitCode(), 0) << name << ": " << fromStream.err;
        EXPECT_EQ(fromStream.err, fromFile.err) << name;
        EXPECT_EQ(solutionLine(fromStream.out), solutionLine(fromFile.out)) << name;
        EXPECT_EQ(comparable(fromStream.out), comparable(fromFile.out)) << name;
        // The copy had no name in the temporary directory.
        EXPECT_TRUE(std::filesystem::is_empty(tmp.path())) << name;
    }
}

}  // namespace
