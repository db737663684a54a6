#include <gtest/gtest.h>

#include "common/Sanitizer.h"
#include <sys/stat.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "cli/RunProgram.h"
#include "io/TempFiles.h"

using namespace pmc_test;


namespace {

enum Stream { Out, Err };

// One way a failing run may end: its status and the one line it prints.
struct Ending {
    int status;
    Stream stream;
    std::string line;  // the whole message line, line end included; a prefix when prefixOnly
    bool prefixOnly;
};

struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<Ending> endings;  // any one of them
    long addressSpace;           // bytes; 0: no cap
};

bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// The report's comment lines ("c ...") and the benchmark block are the only
// other output a failing run may have printed before its message.
std::string withoutComments(const std::string& out) {
    std::string kept;
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        end = end == std::string::npos ? out.size() : end + 1;
        std::string line = out.substr(at, end - at);
        if (!startsWith(line, "c ") && line != "c\n") kept += line;
        at = end;
    }
    return kept;
}

bool matches(const Outcome& r, const Ending& e) {
    if (r.status != e.status) return false;
    std::string msg = e.stream == Out ? withoutComments(r.out) : r.err;
    std::string other = e.stream == Out ? r.err : withoutComments(r.out);
    if (!other.empty()) return false;
    // Exactly one line.
    if (msg.empty() || msg.find('\n') != msg.size() - 1) return false;
    return e.prefixOnly ? startsWith(msg, e.line) : msg == e.line;
}

void expectEnding(const Case& c) {
    Outcome r = runPmcount(c.args, c.addressSpace);
    bool ok = false;
    for (const Ending& e : c.endings) ok = ok || matches(r, e);
    EXPECT_TRUE(ok) << c.what << ": status " << r.status << "\nstdout:\n"
                    << r.out.substr(0, 2000) << "\nstderr:\n"
                    << r.err.substr(0, 2000);
    EXPECT_LT(r.status, 128) << c.what << ": ended by a signal";
    EXPECT_EQ(r.out.find("\ns "), std::string::npos) << c.what << ": a failing run printed a solution line";
    EXPECT_EQ(r.out.find("\nc s "), std::string::npos) << c.what << ": a failing run printed a result line";
}

std::string randomBytes(unsigned seed, size_t n) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& ch : s) ch = (char)(rng() & 0xff);
    return s;
}

const Ending outOfMemory = {20, Err, "ERROR! Out of memory.\n", false};
const Ending cacheBufferInfo = {30, Out, "Memory out bufferInfo ", true};
const Ending cacheBufferFormula = {30, Out, "Memory out bufferFormula ", true};

}  // namespace

// Inputs the program cannot read or must refuse: each ends with its status
// and one message line, never a signal and never a solution line.
TEST(Errors, UnreadableAndMalformedInputs) {
    const std::string cnf = writeFile("ok.cnf", "p cnf 2 1\n1 2 0\n");
    const std::string dir = tempPath("input-dir");
    mkdir(dir.c_str(), 0700);
    // Reading /proc/self/mem at offset 0 fails with an I/O error: a file
    // that opens but cannot be read, even by root.
    const std::string unreadable = "/proc/self/mem";

    std::string text = "p cnf 3 2\n1 2 0\n";
    for (int i = 0; i < 3000; i++) text += "-1 3 0\n";
    std::string gz = readAll(writeGzFile("whole.cnf.gz", text).c_str());
    const std::string truncated = writeFile("truncated.cnf.gz", gz.substr(0, gz.size() / 2));
    const std::string corrupt = writeFile("corrupt.cnf.gz", gz.substr(0, 10) + randomBytes(7, 400));
    // Random bytes; the first is '#', so that the message is known.
    const std::string noise = writeFile("noise.cnf", "#" + randomBytes(1, 4000));
    const std::string gzNoise = writeGzFile("noise.gz", "#" + randomBytes(2, 4000));
    const std::string hugeHeader = writeFile("h31.cnf", "p cnf 2147483648 1\n1 0\n");
    const std::string noiseProj = writeFile("noise.proj", "#" + randomBytes(3, 500));

    const Case cases[] = {
        {"formula is a directory", {dir}, {{3, Err, "PARSE ERROR! " + dir + ": read error: Is a directory\n", false}}, 0},
        {"formula cannot be read",
         {unreadable},
         {{3, Err, "PARSE ERROR! " + unreadable + ": read error: Input/output error\n", false}},
         0},
        {"truncated gzip", {truncated}, {{3, Err, "PARSE ERROR! " + truncated + ": read error: ", true}}, 0},
        {"gzip header, then noise", {corrupt}, {{3, Err, "PARSE ERROR! " + corrupt + ": read error: ", true}}, 0},
        {"random bytes", {noise}, {{3, Err, "PARSE ERROR! Unexpected char: #\n", false}}, 0},
        {"random bytes, gzip-compressed", {gzNoise}, {{3, Err, "PARSE ERROR! Unexpected char: #\n", false}}, 0},
        {"header of 2^31 variables",
         {hugeHeader},
         {{3, Err, "PARSE ERROR! " + hugeHeader + ": number 2147483648 does not fit in 32 bits.\n", false}},
         0},
        {"weight file is a directory",
         {cnf, "-wFile=" + dir},
         {{12, Out, "ERROR: Impossible to open the file of weights " + dir + "\n", false}},
         0},
        {"weight file cannot be read",
         {cnf, "-wFile=" + unreadable},
         {{12, Out, "ERROR: Impossible to open the file of weights " + unreadable + "\n", false}},
         0},
        {"projected file of random bytes",
         {cnf, "-fpv=" + noiseProj},
         {{14, Err, "ERROR! " + noiseProj + ", line 1: \"", true}},
         0},
        {"unknown phase heuristic", {cnf, "-ph=SOMETIMES"}, {{31, Err, "SOMETIMES: this phase heuristic is unknow\n", false}}, 0},
        {"unknown variable heuristic", {cnf, "-vh=vsads"}, {{32, Err, "vsads: this variable heuristic is unknow\n", false}}, 0},
        {"both unknown: the variable heuristic is checked first",
         {cnf, "-vh=X", "-ph=Y"},
         {{32, Err, "X: this variable heuristic is unknow\n", false}},
         0},
    };
    for (const Case& c : cases) expectEnding(c);
}

// Inputs that were once read as something else and counted without a word:
// each now ends with its own message and status.
TEST(Errors, InputsThatMustNotBeMisread) {
    const std::string cnf = writeFile("three.cnf", "p cnf 3 1\n1 2 0\n");
    const std::string dir = tempPath("proj-dir");
    mkdir(dir.c_str(), 0700);
    const std::string typo = tempPath("typo.txt");
    const std::string blankSeparated = writeFile("blanks.proj", "1 2 3\n");
    const std::string letter = writeFile("letter.proj", "1,3x\n");
    const std::string commentFirst = writeFile("comment.w", "c weights\n1 0.5\n-1 0.5\n");
    const std::string wordInside = writeFile("word.w", "1 0.5\n-1 0.5\nnext\n2 0.25\n");
    const std::string empty = writeFile("empty.cnf", "");
    const std::string commentsOnly = writeFile("comments.cnf", "c p cnf 3 1\nc 1 2 0\n");
    const std::string noProj = "ERROR! Impossible to read the file of projected variables ";
    const std::string commas = "is not one variable number: variables are separated by commas.\n";

    const Case cases[] = {
        {"projected file missing", {cnf, "-fpv=" + typo}, {{15, Err, noProj + typo + ": No such file or directory\n", false}}, 0},
        {"projected file is a directory", {cnf, "-fpv=" + dir}, {{15, Err, noProj + dir + ": Is a directory\n", false}}, 0},
        {"projected file cannot be read",
         {cnf, "-fpv=/proc/self/mem"},
         {{15, Err, noProj + "/proc/self/mem: Input/output error\n", false}},
         0},
        {"projected numbers separated by blanks",
         {cnf, "-fpv=" + blankSeparated},
         {{14, Err, "ERROR! " + blankSeparated + ", line 1: \"1 2 3\" " + commas, false}},
         0},
        {"projected piece with a letter", {cnf, "-fpv=" + letter}, {{14, Err, "ERROR! " + letter + ", line 1: \"3x\" " + commas, false}}, 0},
        {"weight file starting with a comment",
         {cnf, "-wFile=" + commentFirst},
         {{13, Err, "ERROR! " + commentFirst + ", line 1: word \"c\" where a literal is expected.\n", false}},
         0},
        {"weight file with a word inside",
         {cnf, "-wFile=" + wordInside},
         {{13, Err, "ERROR! " + wordInside + ", line 3: word \"next\" where a literal is expected.\n", false}},
         0},
        {"empty formula file", {empty}, {{3, Err, "PARSE ERROR! " + empty + ": no \"p cnf\" header.\n", false}}, 0},
        {"formula file of comments",
         {commentsOnly},
         {{3, Err, "PARSE ERROR! " + commentsOnly + ": no \"p cnf\" header.\n", false}},
         0},
        {"integer option that is a word",
         {cnf, "-ccmin-mode=x"},
         {{1, Err, "ERROR! value <x> is not a number for option \"ccmin-mode\".\n", false}},
         0},
        {"integer option that is a word (phase saving)",
         {cnf, "-phase-saving=x"},
         {{1, Err, "ERROR! value <x> is not a number for option \"phase-saving\".\n", false}},
         0},
        {"real option NaN", {cnf, "-rinc=nan"}, {{1, Err, "ERROR! value <nan> is not a number for option \"rinc\".\n", false}}, 0},
        {"real option NaN (decay)",
         {cnf, "-var-decay=NaN"},
         {{1, Err, "ERROR! value <NaN> is not a number for option \"var-decay\".\n", false}},
         0},
        {"real option NaN (gc)", {cnf, "-gc-frac=nan"}, {{1, Err, "ERROR! value <nan> is not a number for option \"gc-frac\".\n", false}}, 0},
    };
    for (const Case& c : cases) expectEnding(c);
}

// A competition-format file given to pmcount itself: its projection and
// weights are comments to pmcount. The count goes on as before (stored
// command lines keep working), with one warning that names the way to count
// the annotations; with a side file given, the user has chosen, and nothing
// is said.
TEST(Errors, CompetitionAnnotationsWithoutSideFilesWarn) {
    const std::string text = "p cnf 3 1\nc p show 1 0\nc p weight 2 0.5 0\n1 2 0\n";
    const std::string cnf = writeFile("annotated.cnf", text);
    const std::string gz = writeGzFile("annotated.cnf.gz", text);
    const std::string proj = writeFile("annotated.proj", "1\n");
    for (const std::string& file : {cnf, gz}) {
        Outcome r = runPmcount({file});
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("\ns 6\n"), std::string::npos) << r.out;  // as before: every variable, weight 1
        EXPECT_EQ(r.err, "WARNING! " + file +
                             " holds competition annotations (c p show, c p weight, c ind, w), which pmcount does "
                             "not read: the count ignores them; to count with them run pmcount-mcc " +
                             file + "\n");
    }
    Outcome r = runPmcount({cnf, "-fpv=" + proj});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\ns 2\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
    r = runPmcount({cnf, "-wFile=/dev/null"});  // "no weight file", said explicitly
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\ns 6\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
    r = runPmcount({writeFile("plain.cnf", "p cnf 3 1\nc a comment\n1 2 0 c p show 1 0\n")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

// Exhausted memory at every stage of a run: the address space is capped at
// sizes from below what the program needs to start up to what it needs to
// finish, so that the first failing allocation falls in the readers, the
// solver, the occurrence lists, the cache's word arrays or the count
// arithmetic. Each run either counts (status 0) or ends with status 20 or
// 30 and its message; never a signal, never a solution line after a failure.
TEST(Errors, MemoryExhaustedAtEveryStage) {
#ifdef PMC_ASAN
    GTEST_SKIP() << "the sanitizer runtime reserves more address space than any cap leaves";
#else
    const std::string cnf = writeFile("sweep.cnf", "p cnf 2000 4\n1 -2 0\n2 3 0\n-3 4 5 0\n1999 -2000 0\n");
    int counted = 0, failed = 0, byStatus[2] = {0, 0};
    // Below 10 MB the dynamic loader itself cannot map the libraries.
    for (long mb = 10; mb <= 100; mb += 6) {
        Outcome r = runPmcount({cnf}, mb << 20);
        if (r.status == 0) {
            counted++;
            EXPECT_NE(r.out.find("\ns "), std::string::npos) << mb << " MB";
            EXPECT_EQ(r.err, "") << mb << " MB";
            continue;
        }
        failed++;
        if (r.status == 20 || r.status == 30) byStatus[r.status == 30]++;
        Case c = {"capped run", {cnf}, {outOfMemory, cacheBufferInfo, cacheBufferFormula}, mb << 20};
        EXPECT_TRUE(matches(r, c.endings[0]) || matches(r, c.endings[1]) || matches(r, c.endings[2]))
            << mb << " MB: status " << r.status << "\nstdout tail:\n"
            << r.out.substr(r.out.size() > 500 ? r.out.size() - 500 : 0) << "\nstderr:\n"
            << r.err;
        EXPECT_EQ(r.out.find("\ns "), std::string::npos) << mb << " MB";
        EXPECT_EQ(r.out.find("\nc s "), std::string::npos) << mb << " MB: a result line without its count";
    }
    // The sweep must cover both sides of the boundary, and both ways of
    // failing: the early allocations (status 20) and the cache's 8 MB word
    // arrays (status 30), the largest single requests of a small run.
    EXPECT_GT(counted, 0);
    EXPECT_GT(failed, 0);
    EXPECT_GT(byStatus[0], 0) << "no cap ended in status 20";
    EXPECT_GT(byStatus[1], 0) << "no cap ended in status 30";
#endif
}
