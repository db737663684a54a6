// Bad competition files and bad command lines: one line on standard error
// naming the file and the offending item, a status of pmcount-mcc's own, and
// no side file left behind.
#include <gtest/gtest.h>

#include "McTestUtil.h"

using namespace pmc;
using namespace pmc::mcctest;

namespace {

// One faulty formula with the exit status and the complete message it must produce; rewording a
// message in the program means changing its row here.
struct BadInput {
    const char* cnf;
    int status;
    const char* message;  // after "pmcount-mcc: "; {file} stands for the input path
};

const BadInput kBadInputs[] = {
    {"p cnf 3 1\nc p weight 1 abc 0\n", 40, "{file}:2: weight 'abc' is not a number"},
    {"p cnf 3 1\nw 1 0,5\n", 40, "{file}:2: weight '0,5' is not a number"},
    {"p cnf 3 1\nc p weight 1 1e999 0\n", 40, "{file}:2: weight '1e999' is not a number"},
    {"p cnf 3 1\nc p show 1 4 0\n", 40, "{file}:2: projected variable 4 is beyond the 3 variables of the header"},
    {"c ind 7 0\np cnf 3 1\n", 40, "{file}:1: projected variable 7 is beyond the 3 variables of the header"},
    {"p cnf 3 1\nc p weight -5 0.5 0\n", 40, "{file}:2: weighted variable 5 is beyond the 3 variables of the header"},
    {"p cnf 3 1\nw 4 0.5\n", 40, "{file}:2: weighted variable 4 is beyond the 3 variables of the header"},
    {"p cnf 3 1\nc p weight 0 0.5 0\n", 40, "{file}:2: literal 0 in a weight line"},
    {"p cnf 3 1\nw 0 0.5\n", 40, "{file}:2: literal 0 in a weight line"},
    {"p cnf 3 1\nc p show 1 2\n3 0\n", 40, "{file}:2: 'c p show' line without its closing 0"},
    {"p cnf 3 1\nc ind 1\n", 40, "{file}:2: 'c ind' line without its closing 0"},
    {"p cnf 3 1\nc p show 1 0 2\n", 40, "{file}:2: text after the closing 0 of a 'c p show' line"},
    {"p cnf 3 1\nc p show 1 x 0\n", 40, "{file}:2: 'c p show' entry 'x' is not a variable number"},
    {"p cnf 3 1\nc ind -1 0\n", 40, "{file}:2: 'c ind' entry '-1' is not a variable number"},
    {"p cnf 3 1\nc p weight 1 1.5 0\n", 40,
     "{file}:2: weight 1.5 of literal 1 is given for one literal only and lies outside (0, 1)"},
    {"p cnf 3 1\nc p weight -2 1 0\n", 40,
     "{file}:2: weight 1 of literal -2 is given for one literal only and lies outside (0, 1)"},
    {"p cnf 3 1\nc p weight 3 0 0\n", 40,
     "{file}:2: weight 0 of literal 3 is given for one literal only and lies outside (0, 1)"},
    {"p cnf 3 1\nw 1 1.5\n", 40, "{file}:2: 'w' weight 1.5 is neither in [0, 1] nor -1"},
    {"p cnf 3 1\nw 1 -0.5\n", 40, "{file}:2: 'w' weight -0.5 is neither in [0, 1] nor -1"},
    {"p cnf 3 1\nw -1 0.5\n", 40, "{file}:2: 'w' line names the negative literal -1 instead of a variable"},
    {"p cnf 3 1\nc p weight 1 0.3 0\nc p weight 1 0.4 0\n", 40,
     "{file}:3: literal 1 weighs 0.4 here but 0.3 on line 2"},
    {"p cnf 3 1\nw 1 0.3\nc p weight -1 0.6 0\n", 40, "{file}:3: literal -1 weighs 0.6 here but 1-0.3 on line 2"},
    {"p cnf 3 1\nc p weight 1\n", 40, "{file}:2: 'c p weight' line must read 'c p weight LITERAL WEIGHT 0'"},
    {"p cnf 3 1\nc p weight 1 0.5 7\n", 40, "{file}:2: 'c p weight' line ends with '7' instead of 0"},
    {"p cnf 3 1\nw 1\n", 40, "{file}:2: 'w' line must read 'w VARIABLE WEIGHT'"},
    {"c p show 1 0\n1 2 0\n", 40, "{file}: no 'p cnf' header"},
    {"p cnf 3\n1 2 0\n", 40, "{file}:1: malformed header (expected 'p cnf VARIABLES CLAUSES')"},
    {"p cnf 3 3 0\n1 2 0\n", 40, "{file}:1: malformed header (expected 'p cnf VARIABLES CLAUSES')"},
    {"p cnf 3 -1\n1 2 0\n", 40, "{file}:1: malformed header (expected 'p cnf VARIABLES CLAUSES')"},
    {"p\n1 2 0\n", 40, "{file}:1: malformed header (expected 'p cnf VARIABLES CLAUSES')"},
    {"p cnf 3 1\nc p show 1 000000000000000000000000000000000000002 0\n", 40,
     "{file}:2: 'c p show' entry '00000000000000000000000000000000...' is not a variable number"},
    {"p wcnf 3 1\n1 2 0\n", 40, "{file}:1: malformed header (expected 'p cnf VARIABLES CLAUSES')"},
};

std::string expand(const std::string& pattern, const std::string& file) {
    std::string out = pattern;
    size_t at = out.find("{file}");
    if (at != std::string::npos) out.replace(at, 6, file);
    return "pmcount-mcc: " + out + "\n";
}

TEST(McErrors, BadAnnotationsAndHeaders) {
    for (const BadInput& c : kBadInputs) {
        // A new directory for each row, so a side file left by one row cannot be blamed on the
        // next.
        ScratchDir dir;
        std::string cnf = dir / "in.cnf";
        writeFile(cnf, c.cnf);
        // With --write the side files would go into the scratch directory, which is where their
        // absence is checked below.
        RunResult r = runProgram({PMCOUNT_MCC_BIN, cnf, "--write", dir.path()});
        EXPECT_EQ(r.exitCode(), c.status) << c.cnf;
        EXPECT_EQ(r.err, expand(c.message, cnf)) << c.cnf;
        EXPECT_EQ(r.out, "") << c.cnf;
        EXPECT_FALSE(fileExists(dir / "proj.txt") || fileExists(dir / "weights.txt")) << c.cnf;
    }
}

// Input that cannot be opened or read to its end gives status 42, apart from the 40 for a file
// that is read but malformed.
TEST(McErrors, UnreadableInput) {
    ScratchDir dir;
    RunResult missing = runProgram({PMCOUNT_MCC_BIN, dir / "absent.cnf"});
    EXPECT_EQ(missing.exitCode(), 42);
    EXPECT_EQ(missing.err, "pmcount-mcc: " + (dir / "absent.cnf") + ": No such file or directory\n");

    // A gzip stream cut in the middle must not read as a shorter formula.
    std::string text = "p cnf 3 1\nc p show 1 0\n";
    // About 56 KB of text, so that half of the compressed file still holds a good part of the
    // stream. The weight lines repeat one value and therefore do not conflict, which leaves the
    // cut as the error to report.
    for (int i = 0; i < 2000; i++) text += "c p weight 1 0.5 0\n1 -2 3 0\n";
    writeGzip(dir / "full.gz", text);
    std::string gz = readFile(dir / "full.gz");
    writeFile(dir / "cut.gz", gz.substr(0, gz.size() / 2));
    RunResult cut = runProgram({PMCOUNT_MCC_BIN, dir / "cut.gz", "--write", dir.path()});
    EXPECT_EQ(cut.exitCode(), 42) << cut.err;
    EXPECT_EQ(cut.err, "pmcount-mcc: " + (dir / "cut.gz") + ": read error: unexpected end of file\n");
    // The "c p show" line stands at the very start, well before the cut, yet it must not lead to a
    // side file.
    EXPECT_FALSE(fileExists(dir / "proj.txt"));

    RunResult directory = runProgram({PMCOUNT_MCC_BIN, dir.path()});
    EXPECT_EQ(directory.exitCode(), 42);
    EXPECT_EQ(directory.err, "pmcount-mcc: " + dir.path() + ": Is a directory\n");
}

// Failures around the standard streams and the copy of a piped formula, in
// both modes: a message naming the stream, and the status of its kind.
TEST(McErrors, StreamsThatFail) {
    ScratchDir dir;
    std::string cnf = dir / "in.cnf";
    // The rows below keep a pointer into this string, so it has to outlive them and stay
    // unchanged.
    std::string good = "p cnf 2 1\nc p show 1 0\n1 2 0\n";
    writeFile(cnf, good);
    writeGzip(dir / "full.gz", good);
    std::string gz = readFile(dir / "full.gz");
    struct Case {
        std::vector<std::string> args;
        const char* input;  // piped into standard input; nullptr: standard input closed, "": ours
        std::string out;    // standard output, as in Streams
        std::vector<std::pair<std::string, std::string>> env;
        int status;
        std::string message;
    };
    // Status 41 is for output that cannot be written, 42 for input that cannot be read, 40 for bad
    // content. Messages call "-" "standard input" but repeat "/dev/stdin" as given. The TMPDIR
    // entry is set in the child alone, so this process's own scratch directories are still
    // created.
    const Case cases[] = {
        {{cnf, "--write", dir.path()}, "", "/dev/full", {}, 41,
         "cannot write to standard output: No space left on device"},
        {{cnf, "--write", dir.path()}, "", "closed", {}, 41, "cannot write to standard output: Bad file descriptor"},
        {{"--help"}, "", "/dev/full", {}, 41, "cannot write to standard output: No space left on device"},
        {{"-", "--write", dir.path()}, nullptr, "", {}, 42, "standard input: read error: Bad file descriptor"},
        {{"-"}, nullptr, "", {}, 42, "standard input: read error: Bad file descriptor"},
        {{"-"}, good.c_str(), "", {{"TMPDIR", dir / "absent"}}, 41,
         "cannot create a temporary file in " + (dir / "absent") + ": No such file or directory"},
        {{"-", "--write", dir.path()}, "p cnf 2 1\nw 1 0,5\n", "", {}, 40,
         "standard input:2: weight '0,5' is not a number"},
        {{"-"}, "p cnf 2 1\nw 1 0,5\n", "", {}, 40, "standard input:2: weight '0,5' is not a number"},
        {{"/dev/stdin"}, "p cnf 3 3 0\n", "", {}, 40,
         "/dev/stdin:1: malformed header (expected 'p cnf VARIABLES CLAUSES')"},
        {{"-"}, "truncated gzip", "", {}, 42, "standard input: read error: unexpected end of file"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {PMCOUNT_MCC_BIN};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::vector<std::pair<std::string, std::string>> env = c.env;
        // Names a path that does not exist, so a row's expected error has to appear without a
        // pmcount to run. Being last in the list, it would also override a PMCOUNT set by the row.
        env.push_back({"PMCOUNT", dir / "no-pmcount-needed"});
        RunResult r;
        // A null or empty input needs no pipe: null maps to -2, which closes the child's standard
        // input, and "" to -1, which lets it inherit ours. The null test comes first because the
        // second one dereferences the pointer.
        if (c.input == nullptr || *c.input == '\0') {
            r = runProgram(args, env, Streams{c.input == nullptr ? -2 : -1, c.out});
        } else {
            // "truncated gzip" is a marker, not the bytes sent: compressed data may contain zero
            // bytes, which a C string in the table could not carry. This branch does not pass on
            // the row's out, so piped rows leave it empty.
            std::string input = std::string(c.input) == "truncated gzip" ? gz.substr(0, gz.size() / 2) : c.input;
            r = runWithPipedInput(args, input, env);
        }
        EXPECT_EQ(r.exitCode(), c.status) << c.message;
        EXPECT_EQ(r.err, "pmcount-mcc: " + c.message + "\n");
    }
}

TEST(McErrors, BadCommandLines) {
    ScratchDir dir;
    std::string cnf = dir / "in.cnf";
    writeFile(cnf, "p cnf 2 1\nc p show 1 0\n1 2 0\n");
    // An existing regular file, so that --write is tried on a path of the wrong kind as well as on
    // an absent one; both get the same message.
    writeFile(dir / "plain", "");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // The formula itself is valid, so each error comes from the arguments. An option such as
    // -vh=DLCS does not count as an input file. Misused arguments give 43, but a --write target
    // that is not a directory gives 41, the status for output failures.
    const Case cases[] = {
        {{}, 43, "no input file (see --help)"},
        {{"-vh=DLCS"}, 43, "no input file (see --help)"},
        {{cnf, cnf}, 43, "more than one input file ('" + cnf + "' and '" + cnf + "')"},
        {{cnf, "-fpv=/dev/null"}, 43, "-fpv comes from the file's annotations; run pmcount itself to give your own"},
        {{cnf, "-wFile=w.txt"}, 43, "-wFile comes from the file's annotations; run pmcount itself to give your own"},
        {{cnf, "--write"}, 43, "--write needs a directory"},
        {{cnf, "--write="}, 43, "--write needs a directory"},
        {{cnf, "--write", dir.path(), "-no-optCache"}, 43,
         "--write runs no count, so it takes no pmcount option such as -no-optCache"},
        {{cnf, "--write", dir / "plain"}, 41, dir / "plain" + " is not a directory"},
        {{cnf, "--write", dir / "absent"}, 41, dir / "absent" + " is not a directory"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {PMCOUNT_MCC_BIN};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult r = runProgram(args);
        EXPECT_EQ(r.exitCode(), c.status) << c.message;
        EXPECT_EQ(r.err, "pmcount-mcc: " + c.message + "\n");
    }
    // The rows share one directory, so a single check after the loop covers them all; the formula
    // has a "c p show" line, so a run that went ahead would have a projection to write.
    EXPECT_FALSE(fileExists(dir / "proj.txt"));

    // Help that was asked for is a success: status 0 and the usage on standard output, not
    // standard error.
    RunResult help = runProgram({PMCOUNT_MCC_BIN, "--help"});
    EXPECT_EQ(help.exitCode(), 0);
    EXPECT_NE(help.out.find("usage: pmcount-mcc FILE"), std::string::npos);
}

}  // namespace
