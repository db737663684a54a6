#include <gtest/gtest.h>

#include "common/Sanitizer.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "cli/RunProgram.h"
#include "common/CacheBeyondIndexRange.h"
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
        {"random bytes", {noise}, {{3, Err, "PARSE ERROR! Unexpected char: '#' at " + noise + ", line 1 (expected the \"p cnf\" header).\n", false}}, 0},
        {"random bytes, gzip-compressed",
         {gzNoise},
         {{3, Err, "PARSE ERROR! Unexpected char: '#' at " + gzNoise + ", line 1 (expected the \"p cnf\" header).\n", false}},
         0},
        {"header of 2^31 variables",
         {hugeHeader},
         {{3, Err, "PARSE ERROR! " + hugeHeader + ", line 1: number 2147483648 does not fit in 32 bits.\n", false}},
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

// Careless and hostile inputs that were once counted as another formula,
// refused without naming the place, or allowed to take the machine: each
// ends with its status and one message naming the file and the line.
TEST(Errors, CarelessAndHostileInputs) {
    const std::string header = "the header must be one line \"p cnf VARIABLES CLAUSES\" with exactly two numbers.\n";
    const std::string noClauseCount = writeFile("no-count.cnf", "p cnf 3\n2 1 -2 0\n2 3 -1 0\n");
    const std::string extraZero = writeFile("extra-zero.cnf", "p cnf 3 3 0\n1 2 0\n1 3 0\n2 3 0\n");
    const std::string splitHeader = writeFile("split.cnf", "c a\np cnf 3\n1\n1 2 0\n");
    const std::string wordAfter = writeFile("word-after.cnf", "p cnf 3 1 clauses\n1 2 0\n");
    const std::string twoBlanks = writeFile("two-blanks.cnf", "c a\nc b\np  cnf 3 1\n1 0\n");
    const std::string trailer = writeFile("trailer.cnf", "p cnf 2 1\n1 2 0\n%\n0\n");
    const std::string controlByte = writeFile("control.cnf", "p cnf 2 1\n1 \x01 0\n");
    const std::string open = writeFile("open.cnf", "p cnf 2 1\n1 2");
    const std::string beyond = writeFile("beyond.cnf", "p cnf 2 1\n\n1 3 0\n");
    const std::string early = writeFile("early.cnf", "c x\n1 2 0\np cnf 2 1\n");
    const std::string tooLong = writeFile("too-long.cnf", "p cnf 2 1\n1 99999999999 0\n");
    const std::string tiny = writeFile("tiny.cnf", "p cnf 100000000 1\n1 2 0\n");
    const std::string widest = writeFile("widest.cnf", "p cnf 1073741823 1\n1 2 0\n");
    const std::string cnf = writeFile("two.cnf", "p cnf 2 1\n1 2 0\n");
    const std::string underflow = writeFile("underflow.w", "1 0.5\n-1 1e-400\n");
    const std::string subnormal = writeFile("subnormal.w", "2 1e-310\n");
    const char* memory = "ERROR! Out of memory: ";
    const char* near0 = " is too close to 0 to be represented (smallest magnitude: 2.2250738585072014e-308).\n";

    std::vector<Case> cases = {
        {"header without its clause count", {noClauseCount}, {{3, Err, "PARSE ERROR! " + noClauseCount + ", line 1: " + header, false}}, 0},
        {"header with a third number", {extraZero}, {{3, Err, "PARSE ERROR! " + extraZero + ", line 1: " + header, false}}, 0},
        {"header split over two lines", {splitHeader}, {{3, Err, "PARSE ERROR! " + splitHeader + ", line 2: " + header, false}}, 0},
        {"header followed by a word", {wordAfter}, {{3, Err, "PARSE ERROR! " + wordAfter + ", line 1: " + header, false}}, 0},
        {"two blanks between p and cnf",
         {twoBlanks},
         {{3, Err, "PARSE ERROR! Unexpected char: ' ' at " + twoBlanks + ", line 3 (expected \"p cnf\").\n", false}},
         0},
        {"a % trailer line",
         {trailer},
         {{3, Err, "PARSE ERROR! Unexpected char: '%' at " + trailer + ", line 3 (expected a literal or the 0 that ends the clause).\n", false}},
         0},
        {"a control byte inside a clause",
         {controlByte},
         {{3, Err, "PARSE ERROR! Unexpected char: '\\x01' at " + controlByte + ", line 2 (expected a literal or the 0 that ends the clause).\n", false}},
         0},
        {"a clause still open at the end of the file",
         {open},
         {{3, Err, "PARSE ERROR! Unexpected end of file at " + open + ", line 2 (expected a literal or the 0 that ends the clause).\n", false}},
         0},
        {"a literal beyond the header",
         {beyond},
         {{3, Err, "PARSE ERROR! " + beyond + ", line 3: literal 3 is beyond the 2 variables of the header.\n", false}},
         0},
        {"a clause before the header",
         {early},
         {{3, Err, "PARSE ERROR! " + early + ", line 2: value 1 before the \"p cnf\" header.\n", false}},
         0},
        {"a literal beyond 32 bits",
         {tooLong},
         {{3, Err, "PARSE ERROR! " + tooLong + ", line 2: number 99999999999 does not fit in 32 bits.\n", false}},
         0},
        {"2^30-1 variables in 24 bytes",
         {widest},
         {{20, Err, memory + widest + " announces 1073741823 variables (line 1), which need about 491519 MB; ", true}},
         0},
        {"a weight that underflows to 0",
         {cnf, "-wFile=" + underflow},
         {{13, Err, "ERROR! " + underflow + ": weight 1e-400 of literal -1" + near0, false}},
         0},
        {"a subnormal weight",
         {cnf, "-wFile=" + subnormal},
         {{13, Err, "ERROR! " + subnormal + ": weight 1e-310 of literal 2" + near0, false}},
         0},
        {"a partitioning heuristic in lower case",
         {cnf, "-pv=no"},
         {{1, Err, "ERROR! value <no> is not one of NO, YES for option \"pv\".\n", false}},
         0},
        {"a way of counting hidden variables in lower case",
         {cnf, "-hidden=direct"},
         {{1, Err, "ERROR! value <direct> is not one of SELECTORS, DIRECT, AUTO for option \"hidden\".\n", false}},
         0},
    };
#ifndef PMC_ASAN
    // Under a cap of 4 GB the 23-byte file needs 45776 MB by the declared
    // count alone: refused at once, before any table is made.
    cases.push_back({"10^8 variables in 23 bytes",
                     {tiny},
                     {{20, Err, memory + tiny + " announces 100000000 variables (line 1), which need about 45776 MB; 4096 MB are available.\n", false}},
                     4096L << 20});
#endif
    for (const Case& c : cases) expectEnding(c);
}

// A cache array that cannot grow ends the run with status 30 and its line
// on standard output, in the projected counter's cache and in the model
// counter's (-hidden=DIRECT), on a cube's thread, and in the cube worker of
// pmcount-mpi. The run needs about 100 MB, on any machine: under a 1 GB
// cap of address space it still ends there (the bucket manager once
// reserved clauses x longest clause for its rows, 8.6 GB here, and the run
// ended out of memory first).
TEST(Errors, CacheArrayThatCannotGrowEndsWithStatusThirty) {
    const std::string cnf = writeFile("beyond-index-range.cnf", testutil::beyondIndexRangeDimacs());
    const Ending cacheFull = {30, Out, std::string(testutil::kBeyondIndexRangeMessage) + "\n", false};
    const Case cases[] = {
        {"projected counter", {cnf, "-no-pre", "-hidden=SELECTORS"}, {cacheFull}, 0},
#ifndef PMC_ASAN  // whose runtime reserves more address space than any cap leaves
        {"model counter alone, 1 GB of address space", {cnf, "-no-pre", "-hidden=DIRECT"}, {cacheFull}, 1L << 30},
#endif
        {"model counter alone", {cnf, "-no-pre", "-hidden=DIRECT"}, {cacheFull}, 0},
        // Thrown on a cube's thread, carried to the program once the other
        // thread is done.
        {"cube threads", {cnf, "-no-pre", "-hidden=DIRECT", "-threads=2", "-cubeDepth=1"}, {cacheBufferFormula}, 0},
    };
    for (const Case& c : cases) expectEnding(c);
    // The cube worker, asked for both cubes of a split on one variable:
    // the first whose cache cannot grow ends the process.
    Outcome r = runPmcountAfter({cnf, "-no-pre", "-hidden=DIRECT", "-cubeDepth=1", "-cubeWorker"}, [] {
        int p[2];
        if (pipe(p) != 0 || write(p[1], "count 0\ncount 1\n", 16) != 16) _exit(99);
        close(p[1]);
        dup2(p[0], 0);
    });
    EXPECT_EQ(r.status, 30) << r.out << r.err;
    EXPECT_NE(r.out.find("\nMemory out bufferFormula "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("\ncube "), std::string::npos) << r.out;
}

// Output that cannot be written ends with its own status and a message,
// never with status 0 and the result lost, nor with a death by SIGPIPE.
TEST(Errors, OutputThatCannotBeWritten) {
    const std::string cnf = writeFile("out.cnf", "p cnf 2 1\n1 2 0\n");
    struct Sink {
        const char* what;
        void (*redirect)();
        const char* reason;
    } sinks[] = {
        {"a full device", [] { dup2(::open("/dev/full", O_WRONLY), 1); }, "No space left on device"},
        {"a closed standard output", [] { close(1); }, "Bad file descriptor"},
        {"a pipe whose reader has gone",
         [] {
             int p[2];
             if (pipe(p) != 0) _exit(99);
             close(p[0]);
             dup2(p[1], 1);
         },
         "Broken pipe"},
    };
    for (const Sink& sink : sinks) {
        Outcome r = runPmcountAfter({cnf}, sink.redirect);
        EXPECT_EQ(r.status, 4) << sink.what << "\n" << r.err;
        EXPECT_EQ(r.err, std::string("ERROR! Cannot write the result to standard output: ") + sink.reason + "\n")
            << sink.what;
    }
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
// solver, the occurrence lists or the count arithmetic. Each run either
// counts (status 0) or ends with status 20 or 30 and its message; never a
// signal, never a solution line after a failure. The caches' budget comes
// from the cap, so their word arrays never end a run: caps from 22 to 46 MB
// ended with status 30 before the caches had a budget, and count now.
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
    // The sweep must cover both sides of the boundary; the runs that fail,
    // fail in the early allocations (status 20), none in the cache's word
    // arrays (status 30), the largest single requests of a small run.
    EXPECT_GT(counted, 0);
    EXPECT_GT(failed, 0);
    EXPECT_GT(byStatus[0], 0) << "no cap ended in status 20";
    EXPECT_EQ(byStatus[1], 0) << "the cache grew past the cap";
    EXPECT_GE(counted, 10) << "caps of 22 MB and more count";
#endif
}
