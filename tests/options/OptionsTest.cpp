/*
 * Checks command-line parsing from end to end: the help listings, the message and exit status for
 * each kind of bad argument, the values accepted and the arguments left over. The options are
 * globals that parseOptions finds and sets without being handed them, so their values outlive a
 * single parse. Tests that go on after parsing call parse directly and read the globals; those
 * that expect the process to end go through parseInChild and compare its captured output. The
 * fixture resets the globals the direct tests change.
 */
#include <gtest/gtest.h>

#include "common/HelpListing.h"

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "io/Capture.h"
#include "options/Options.h"

using namespace pmc;
using pmc_test::Captured;
using pmc_test::runCaptured;

// The program's option set, registered in the program's order: the solver's
// options first (they are globals of the solver), then the counting options.
static DoubleOption var_decay("var-decay", "The variable activity decay factor", "CORE", 0.95,
                              DoubleRange(0, false, 1, false));
// The flags in a DoubleRange tell whether each bound belongs to the range. Here neither does,
// which the help shows with round brackets, and the values 0 and 1 are themselves rejected.
static DoubleOption cla_decay("cla-decay", "The clause activity decay factor", "CORE", 0.999,
                              DoubleRange(0, false, 1, false));
// Both bounds are included, shown as square brackets in the help, so 0 and 1 are valid values
// here.
static DoubleOption rnd_freq("rnd-freq",
                             "The frequency with which the decision heuristic tries to choose a random variable",
                             "CORE", 0, DoubleRange(0, true, 1, true));
// The help prints doubles with six significant digits, so this default appears as 9.16483e+07, and
// the HUGE_VAL bound appears as inf.
static DoubleOption rnd_seed("rnd-seed", "Used by the random variable selection", "CORE", 91648253,
                             DoubleRange(0, false, HUGE_VAL, false));
// An IntRange includes both ends: 2 is accepted and 3 is too large.
static IntOption ccmin_mode("ccmin-mode", "Controls conflict clause minimization (0=none, 1=basic, 2=deep)", "CORE",
                            2, IntRange(0, 2));
static IntOption phase_saving("phase-saving", "Controls the level of phase saving (0=none, 1=limited, 2=full)",
                              "CORE", 2, IntRange(0, 2));
static BoolOption rnd_init("rnd-init", "Randomize the initial activity", "CORE", false);
static BoolOption luby("luby", "Use the Luby restart sequence", "CORE", true);
// A bound of INT32_MAX is printed as imax in the help, not as a number.
static IntOption rfirst("rfirst", "The base restart interval", "CORE", 100, IntRange(1, INT32_MAX));
// The lower bound is excluded, so an increase factor of exactly 1 is refused and 1.5 passes.
static DoubleOption rinc("rinc", "Restart interval increase factor", "CORE", 2, DoubleRange(1, false, HUGE_VAL, false));
static DoubleOption gc_frac("gc-frac",
                            "The fraction of wasted memory allowed before a garbage collection is triggered", "CORE",
                            0.2, DoubleRange(0, false, HUGE_VAL, false));

// The line break ending this description is printed as it stands, which gives the entry one more
// blank line in the verbose help than the CORE options have. Removing it here breaks the
// comparison with kVerboseHelp.
static BoolOption optCache("optCache", "Cache activate\n", "MAIN", true);
static BoolOption optAnd("optAnd", "And decomposition activate\n", "MAIN", true);
static BoolOption rp("rp", "Reverse the polarity heuristic in the compiler\n", "MAIN", false);
static BoolOption rpg("rpg", "Try to reduce the primal graph before running the partitioner\n", "MAIN", true);
static BoolOption eqs("eqs", "Compute literal equivalence to simplify the primal graph\n", "MAIN", true);
static IntOption pvmin("pvmin", "Smallest component (in variables) given a cut set by the partitioner\n", "MAIN", 30,
                       IntRange(1, INT32_MAX));
static IntOption timeout("timeout", "Wall-clock seconds before the count stops without a result (0: none)\n", "MAIN",
                         0, IntRange(0, INT32_MAX));
// The adjacent literals join into one text without line breaks, so the verbose help shows the
// description as a single long line.
static IntOption cacheMB("cacheMB",
                         "Most memory in MB the component caches may hold before they evict entries (0: half of what "
                         "the memory limit leaves when the count starts)\n",
                         "MAIN", 0, IntRange(0, INT32_MAX));
static BoolOption phaseModel("phaseModel",
                             "Skip the model counter's SAT search where the saved phases satisfy the component\n",
                             "MAIN", false);
static BoolOption pre("pre", "Shrink the formula before counting, keeping the count exact\n", "MAIN", true);
static BoolOption exactWeights("exactWeights", "Read every weight as the exact rational it writes and count exactly\n",
                               "MAIN", false);
static BoolOption mccOutput("mccOutput",
                            "End with the model counting competition's result block (s SATISFIABLE ...)\n", "MAIN",
                            false);
static BoolOption progress("progress", "A progress line on standard error every 5 seconds of counting\n", "MAIN",
                           false);
// The help lists a string option as <string> without its default, so changing a default here
// leaves the expected listings as they are.
static StringOption vh("vh", "Heuristic implemented: VSADS, VSIDS, DLCS, JW-TS, MOM\n", "MAIN", "VSADS");
static StringOption ph("ph", "Heuristic implemented: TRUE, FALSE, POLARITY, OCCURRENCE\n", "MAIN", "TRUE");
static StringOption pv("pv", "Partition Variable Heuristic implemented: NO, YES\n", "MAIN", "YES");
static StringOption hidden("hidden", "Hidden variables: SELECTORS, DIRECT, AUTO (SELECTORS, then DIRECT)\n", "MAIN",
                           "AUTO");
static IntOption hiddenCalls("hiddenCalls", "Recursive calls of the projected counter before AUTO turns to DIRECT\n",
                             "MAIN", 10000, IntRange(1, INT32_MAX));
static StringOption wFile("wFile", "File where we can find for some literals a weight", "MAIN", "/dev/null");
static StringOption fpv("fpv", "File where we can find the projected variables", "MAIN", "/dev/null");
// No range is given, so the whole int range is open: the help shows [imin .. imax], and negative
// values pass the parser.
static IntOption precision("precision", "The precision used for the mpf_class", "MAIN", 128);
static IntOption threads("threads", "Threads counting cubes of the projected variables side by side\n", "MAIN", 1,
                         IntRange(1, 4096));
static IntOption cubeDepth("cubeDepth", "Projected variables the count is split on (0: from -threads)\n", "MAIN", 0,
                           IntRange(0, 20));
// Unlike the other string options, this one is declared without a default value.
static StringOption checkpoint("checkpoint", "File that records every finished cube, to resume a killed run\n",
                               "MAIN");
static BoolOption cubeWorker("cubeWorker", "Count the cubes asked for on standard input (pmcount-mpi's workers)\n",
                             "MAIN", false);

// The %s is filled with the program name, which is why the expected help starts with "USAGE:
// prog", the name that parse puts first.
static const char* kUsage = "USAGE: %s <input-file> [options]\n\n  where input may be either in plain or gzipped DIMACS.\n";

// The short listing comes from a shared header, so adding or renaming an option means changing it
// there as well as in kVerboseHelp.
static const std::string kShortHelp = testutil::kShortHelpListing;

// Compared character for character, blank lines included. Options are grouped by category and then
// by type, in the order flags, doubles, integers, strings, with a blank line between types. Within
// a type the order is neither alphabetical nor that of the declarations: rnd-freq is declared
// third among the CORE doubles and listed first.
static const std::string kVerboseHelp = R"(USAGE: prog <input-file> [options]

  where input may be either in plain or gzipped DIMACS.

CORE OPTIONS:

  -rnd-init, -no-rnd-init                 (default: off)

        Randomize the initial activity

  -luby, -no-luby                         (default: on)

        Use the Luby restart sequence


  -rnd-freq     = <double> [   0 ..    1] (default: 0)

        The frequency with which the decision heuristic tries to choose a random variable

  -rnd-seed     = <double> (   0 ..  inf) (default: 9.16483e+07)

        Used by the random variable selection

  -gc-frac      = <double> (   0 ..  inf) (default: 0.2)

        The fraction of wasted memory allowed before a garbage collection is triggered

  -rinc         = <double> (   1 ..  inf) (default: 2)

        Restart interval increase factor

  -var-decay    = <double> (   0 ..    1) (default: 0.95)

        The variable activity decay factor

  -cla-decay    = <double> (   0 ..    1) (default: 0.999)

        The clause activity decay factor


  -rfirst       = <int32>  [   1 .. imax] (default: 100)

        The base restart interval

  -phase-saving = <int32>  [   0 ..    2] (default: 2)

        Controls the level of phase saving (0=none, 1=limited, 2=full)

  -ccmin-mode   = <int32>  [   0 ..    2] (default: 2)

        Controls conflict clause minimization (0=none, 1=basic, 2=deep)


MAIN OPTIONS:

  -progress, -no-progress                 (default: off)

        A progress line on standard error every 5 seconds of counting


  -mccOutput, -no-mccOutput               (default: off)

        End with the model counting competition's result block (s SATISFIABLE ...)


  -exactWeights, -no-exactWeights         (default: off)

        Read every weight as the exact rational it writes and count exactly


  -pre, -no-pre                           (default: on)

        Shrink the formula before counting, keeping the count exact


  -phaseModel, -no-phaseModel             (default: off)

        Skip the model counter's SAT search where the saved phases satisfy the component


  -cubeWorker, -no-cubeWorker             (default: off)

        Count the cubes asked for on standard input (pmcount-mpi's workers)


  -eqs, -no-eqs                           (default: on)

        Compute literal equivalence to simplify the primal graph


  -rpg, -no-rpg                           (default: on)

        Try to reduce the primal graph before running the partitioner


  -rp, -no-rp                             (default: off)

        Reverse the polarity heuristic in the compiler


  -optAnd, -no-optAnd                     (default: on)

        And decomposition activate


  -optCache, -no-optCache                 (default: on)

        Cache activate



  -threads      = <int32>  [   1 .. 4096] (default: 1)

        Threads counting cubes of the projected variables side by side


  -cubeDepth    = <int32>  [   0 ..   20] (default: 0)

        Projected variables the count is split on (0: from -threads)


  -precision    = <int32>  [imin .. imax] (default: 128)

        The precision used for the mpf_class

  -hiddenCalls  = <int32>  [   1 .. imax] (default: 10000)

        Recursive calls of the projected counter before AUTO turns to DIRECT


  -cacheMB      = <int32>  [   0 .. imax] (default: 0)

        Most memory in MB the component caches may hold before they evict entries (0: half of what the memory limit leaves when the count starts)


  -timeout      = <int32>  [   0 .. imax] (default: 0)

        Wall-clock seconds before the count stops without a result (0: none)


  -pvmin        = <int32>  [   1 .. imax] (default: 30)

        Smallest component (in variables) given a cut set by the partitioner



  -wFile      = <string>

        File where we can find for some literals a weight

  -fpv        = <string>

        File where we can find the projected variables

  -vh         = <string>

        Heuristic implemented: VSADS, VSIDS, DLCS, JW-TS, MOM


  -pv         = <string>

        Partition Variable Heuristic implemented: NO, YES


  -hidden     = <string>

        Hidden variables: SELECTORS, DIRECT, AUTO (SELECTORS, then DIRECT)


  -checkpoint = <string>

        File that records every finished cube, to resume a killed run


  -ph         = <string>

        Heuristic implemented: TRUE, FALSE, POLARITY, OCCURRENCE



HELP OPTIONS:

  --help        Print help message.
  --help-verb   Print verbose help message.

)";

// Parses args (the program name is added in front) strictly; returns the
// arguments kept, the program name first.
static std::vector<std::string> parse(std::vector<std::string> args, bool strict = true) {
    // A string option keeps a pointer into its argument, as it would into the
    // program's argv: the texts must outlive the test.
    static std::deque<std::string> storage;
    std::vector<char*> argv;
    // The deque is static and never cleared. Adding at its end leaves references to its elements
    // valid, so pointers from earlier calls stay good; a vector could move its strings when it
    // grows.
    storage.push_back("prog");
    argv.push_back(&storage.back()[0]);
    for (const std::string& a : args) {
        storage.push_back(a);
        argv.push_back(&storage.back()[0]);
    }
    // The count is taken before the null pointer is added, so argv ends as it does in main, with
    // the terminator not counted.
    int argc = (int)argv.size();
    argv.push_back(nullptr);
    setUsageHelp(kUsage);
    parseOptions(argc, argv.data(), strict);
    std::vector<std::string> kept;
    // parseOptions has by now lowered argc to the number of arguments kept and moved those to the
    // front, so the loop stops before the leftover entries.
    for (int i = 0; i < argc; i++) kept.push_back(argv[i]);
    return kept;
}

// For command lines that end the process, such as a rejected value with its exit status 1: called
// directly, parse would take the test program down with it. The result carries the exit status and
// the text of both output streams.
static Captured parseInChild(std::vector<std::string> args) {
    return runCaptured([&] { parse(args); });
}

class Options : public ::testing::Test {
protected:
    // Options are process-wide: every test starts from the defaults.
    void SetUp() override {
        // These values have to match the declarations above, because the help prints an option's
        // current value as its default. Only some options are listed: a test that sets another one
        // through parse needs a line for it here, or the value leaks into the tests that run later
        // in the same process.
        var_decay = 0.95;
        rnd_freq = 0;
        rinc = 2;
        ccmin_mode = 2;
        rfirst = 100;
        optCache = true;
        rp = false;
        vh = "VSADS";
        precision = 128;
    }
};

TEST_F(Options, HelpListsEveryOptionByCategoryAndType) {
    Captured r = parseInChild({"--help"});
    EXPECT_EQ(r.status, 0);
    // The help goes to standard error, so standard output must stay empty.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, kShortHelp);
}

TEST_F(Options, VerboseHelpAddsTheDescriptions) {
    // Both spellings of the flag have to give the same listing.
    for (const char* flag : {"--help-verb", "--help-verbose"}) {
        Captured r = parseInChild({flag});
        EXPECT_EQ(r.status, 0) << flag;
        EXPECT_EQ(r.err, kVerboseHelp) << flag;
    }
}

TEST_F(Options, HelpShowsValuesParsedBeforeIt) {
    // Arguments are handled from left to right, so --help already sees the two settings before it:
    // the default column shows 7 instead of 128, and off instead of on.
    Captured r = parseInChild({"-precision=7", "-no-optCache", "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("  -precision    = <int32>  [imin .. imax] (default: 7)\n"), std::string::npos);
    EXPECT_NE(r.err.find("  -optCache, -no-optCache                 (default: off)\n"), std::string::npos);
}

TEST_F(Options, RejectedArgumentsEndWithStatusOne) {
    struct Case {
        const char* arg;
        // The full text expected on standard error, so a second message or a missing line break
        // would fail the comparison.
        const char* err;
    };
    // One leading dash is stripped before a flag is reported, so --vh=VSIDS is named as -vh=VSIDS.
    // On/off options take no value, and the no- prefix works for them alone, hence -rp=1 and
    // -no-vh are unknown. The messages quote a value as typed, blanks included. The option
    // precision has no narrower range to catch a wrapped number: the low 32 bits of -4294967295
    // are 1, which would otherwise pass as a valid value.
    const Case cases[] = {
        {"-optCache=0", "ERROR! Unknown flag \"optCache=0\". Use '--help' for help.\n"},
        {"--vh=VSIDS", "ERROR! Unknown flag \"-vh=VSIDS\". Use '--help' for help.\n"},
        {"-no-vh", "ERROR! Unknown flag \"no-vh\". Use '--help' for help.\n"},
        {"-rp=1", "ERROR! Unknown flag \"rp=1\". Use '--help' for help.\n"},
        {"-optCaches", "ERROR! Unknown flag \"optCaches\". Use '--help' for help.\n"},
        {"--", "ERROR! Unknown flag \"-\". Use '--help' for help.\n"},
        {"-rinc=1", "ERROR! value <1> is too small for option \"rinc\".\n"},
        {"-var-decay=1", "ERROR! value <1> is too large for option \"var-decay\".\n"},
        {"-var-decay=0", "ERROR! value <0> is too small for option \"var-decay\".\n"},
        // No number at all, or NaN: never read as a value in range.
        {"-gc-frac=abc", "ERROR! value <abc> is not a number for option \"gc-frac\".\n"},
        {"-gc-frac=nan", "ERROR! value <nan> is not a number for option \"gc-frac\".\n"},
        {"-var-decay=-NAN", "ERROR! value <-NAN> is not a number for option \"var-decay\".\n"},
        {"-rinc=nan(1)", "ERROR! value <nan(1)> is not a number for option \"rinc\".\n"},
        {"-rinc=", "ERROR! value <> is not a number for option \"rinc\".\n"},
        {"-ccmin-mode=x", "ERROR! value <x> is not a number for option \"ccmin-mode\".\n"},
        {"-phase-saving=+", "ERROR! value <+> is not a number for option \"phase-saving\".\n"},
        {"-phase-saving= -x1", "ERROR! value < -x1> is not a number for option \"phase-saving\".\n"},
        {"-precision=", "ERROR! value <> is not a number for option \"precision\".\n"},
        {"-rnd-freq=1.5", "ERROR! value <1.5> is too large for option \"rnd-freq\".\n"},
        {"-ccmin-mode=3", "ERROR! value <3> is too large for option \"ccmin-mode\".\n"},
        {"-ccmin-mode=-1", "ERROR! value <-1> is too small for option \"ccmin-mode\".\n"},
        {"-rfirst=0", "ERROR! value <0> is too small for option \"rfirst\".\n"},
        // Beyond 32 bits: too large, never the low bits (2^32 + 1 is not 1).
        {"-ccmin-mode=4294967299", "ERROR! value <4294967299> is too large for option \"ccmin-mode\".\n"},
        {"-ccmin-mode=18446744073709551619",
         "ERROR! value <18446744073709551619> is too large for option \"ccmin-mode\".\n"},
        {"-precision=4294967297", "ERROR! value <4294967297> is too large for option \"precision\".\n"},
        {"-precision=-4294967295", "ERROR! value <-4294967295> is too small for option \"precision\".\n"},
        // Text after the number is a typo, not a value to drop.
        {"-ccmin-mode=1x", "ERROR! value <1x> is not a number for option \"ccmin-mode\".\n"},
        {"-rfirst=5x", "ERROR! value <5x> is not a number for option \"rfirst\".\n"},
        {"-rinc=1.5.2", "ERROR! value <1.5.2> is not a number for option \"rinc\".\n"},
    };
    for (const Case& c : cases) {
        // The file name in front is an ordinary argument that raises no error, so the message must
        // come from the second one.
        Captured r = parseInChild({"file.cnf", c.arg});
        EXPECT_EQ(r.status, 1) << c.arg;
        EXPECT_EQ(r.err, c.err) << c.arg;
        EXPECT_EQ(r.out, "") << c.arg;
    }
}

TEST_F(Options, AcceptedValues) {
    // A sign and blanks on either side of a number are accepted, in contrast to the trailing
    // letters refused above. The value -0 reads as plain 0.
    parse({"-no-optCache", "-rp", "-rnd-freq=1", "-precision=-0", "-vh=", "-rinc=1.5 ", "-ccmin-mode=  +1 "});
    EXPECT_FALSE(optCache);
    EXPECT_TRUE(rp);
    EXPECT_EQ((double)rnd_freq, 1.0);  // inclusive upper bound
    EXPECT_EQ((int)precision, 0);      // checked only before counting
    EXPECT_STREQ((const char*)vh, "");
    EXPECT_EQ((double)rinc, 1.5);
    EXPECT_EQ((int)ccmin_mode, 1);  // blanks around the number and a sign

    // This parse starts from what the previous one left. It turns optCache back on and moves
    // rnd_freq from one included bound to the other.
    parse({"-optCache", "-rnd-freq=0", "-precision=2147483647", "-var-decay=0.5"});
    EXPECT_TRUE(optCache);
    EXPECT_EQ((double)rnd_freq, 0.0);  // inclusive lower bound
    EXPECT_EQ((int)precision, 2147483647);
    // The lowest int is the other end of the unrestricted range. The argument list does not name
    // var-decay, so the 0.5 checked below shows that a value stays set across later parses.
    parse({"-precision=-2147483648", "-ccmin-mode=-0"});
    EXPECT_EQ((int)precision, -2147483648);
    EXPECT_EQ((int)ccmin_mode, 0);
    EXPECT_EQ((double)var_decay, 0.5);
}

TEST_F(Options, KeptArgumentsMoveToTheFrontInOrder) {
    // Options and plain arguments are mixed: the recognized options are applied and removed, and
    // the rest close up behind the program name without changing order.
    std::vector<std::string> kept = parse({"-vh=DLCS", "file.cnf", "-rp", "extra"});
    EXPECT_EQ(kept, (std::vector<std::string>{"prog", "file.cnf", "extra"}));
    EXPECT_STREQ((const char*)vh, "DLCS");
    EXPECT_TRUE(rp);

    // A later occurrence wins; --help followed by another word is dropped.
    kept = parse({"-vh=MOM", "--helpme", "-vh=JW-TS", "--help-", "x"});
    // Although parsing is strict, --helpme and --help- neither raise an unknown-flag error nor
    // show up among the kept arguments.
    EXPECT_EQ(kept, (std::vector<std::string>{"prog", "x"}));
    EXPECT_STREQ((const char*)vh, "JW-TS");
}

TEST_F(Options, LenientParsingKeepsUnknownFlags) {
    // With strict off, the two arguments that would end a strict run stay in the list in their
    // order, for the caller to deal with. The option -rp between them is still recognized, applied
    // and removed.
    std::vector<std::string> kept = parse({"-unknown", "-rp", "-optCache=0"}, false);
    EXPECT_EQ(kept, (std::vector<std::string>{"prog", "-unknown", "-optCache=0"}));
    EXPECT_TRUE(rp);
}
