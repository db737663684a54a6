// pmcount: exact projected model counter for CNF formulas.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "cache/CacheMemoryExhausted.h"
#include "cli/CountMode.h"
#include "cli/Interruption.h"
#include "cli/OutOfMemory.h"
#include "cli/PrecisionOption.h"
#include "core/ExitStatus.h"
#include "core/MemoryLimit.h"
#include "core/OptionManager.h"
#include "counting/CountPipeline.h"
#include "counting/ProgressMeter.h"
#include "counting/ResultLines.h"
#include "io/ParserProblem.h"
#include "io/ProjectedVariables.h"
#include "mtl/Vec.h"
#include "mtl/XAlloc.h"
#include "options/Options.h"
#include "sat/SolverTypes.h"

using namespace pmc;

// Whether an argument sets the string option name, whatever the value
// ("-name=/dev/null" included). Looked at before the parser removes options.
static bool optionGiven(int argc, char** argv, const char* name) {
    size_t n = std::strlen(name);
    for (int i = 1; i < argc; i++)
        if (argv[i][0] == '-' && std::strncmp(argv[i] + 1, name, n) == 0 && argv[i][1 + n] == '=') return true;
    return false;
}

// A run stopped by its time limit or a signal: the reason, and a status of
// its own that no script takes for a count or for a death by signal.
[[noreturn]] static void stopWithoutCount(int signal, int timeoutSeconds) {
    printStopReason(signal, timeoutSeconds);
    if (std::ferror(stdout)) outputFailed(0);
    std::exit(EXIT_INTERRUPTED);
}

// Ends the process itself: what was built for the run is not torn down, the
// exit releases it at once.
[[noreturn]] static void run(int argc, char** argv) {
    setUsageHelp("USAGE: %s <input-file> [options]\n\n  where input may be either in plain or gzipped DIMACS.\n");

    // The counting options, registered after the solver's, in this order.
    const char* cat = "MAIN";
    BoolOption optCache("optCache", "Cache activate\n", cat, true);
    BoolOption optAnd("optAnd", "And decomposition activate\n", cat, true);
    BoolOption rp("rp", "Reverse the polarity heuristic in the compiler\n", cat, false);
    BoolOption rpg("rpg", "Try to reduce the primal graph before running the partitioner\n", cat, true);
    BoolOption eqs("eqs", "Compute literal equivalence to simplify the primal graph\n", cat, true);
    // Registered here, among the switches, so the sorted help listing keeps
    // the order of the other options.
    IntOption pvmin("pvmin", "Smallest component (in variables) given a cut set by the partitioner\n", cat,
                    OptionManager::kDefaultPartitionMinVars, IntRange(1, INT32_MAX));
    IntOption timeout("timeout", "Wall-clock seconds before the count stops without a result (0: none)\n", cat, 0,
                      IntRange(0, INT32_MAX));
    IntOption cacheMB("cacheMB",
                      "Most memory in MB the component caches may hold before they evict entries (0: half of what "
                      "the memory limit leaves when the count starts)\n",
                      cat, 0, IntRange(0, INT32_MAX));
    BoolOption phaseModel("phaseModel",
                          "Skip the model counter's SAT search where the saved phases satisfy the component\n", cat,
                          false);
    BoolOption pre("pre", "Shrink the formula before counting, keeping the count exact\n", cat, true);
    BoolOption exactWeights("exactWeights", "Read every weight as the exact rational it writes and count exactly\n",
                            cat, false);
    BoolOption mccOutput("mccOutput", "End with the model counting competition's result block (s SATISFIABLE ...)\n",
                         cat, false);
    // On for a person watching the terminal; scripts stay quiet.
    BoolOption progress("progress", "A progress line on standard error every 5 seconds of counting\n", cat,
                        isatty(STDERR_FILENO) == 1);
    StringOption vh("vh", "Heuristic implemented: VSADS, VSIDS, DLCS, JW-TS, MOM\n", cat, "VSADS");
    StringOption ph("ph", "Heuristic implemented: TRUE, FALSE, POLARITY, OCCURRENCE\n", cat, "TRUE");
    StringOption pv("pv", "Partition Variable Heuristic implemented: NO, YES\n", cat, "YES");
    StringOption hidden("hidden", "Hidden variables: SELECTORS, DIRECT, AUTO (SELECTORS, then DIRECT)\n", cat, "AUTO");
    IntOption hiddenCalls("hiddenCalls", "Recursive calls of the projected counter before AUTO turns to DIRECT\n",
                          cat, OptionManager::kDefaultHiddenAutoCalls, IntRange(1, INT32_MAX));
    StringOption wFile("wFile", "File where we can find for some literals a weight", cat, "/dev/null");
    StringOption fpv("fpv", "File where we can find the projected variables", cat, "/dev/null");
    PrecisionOption precision("precision", "The precision used for the mpf_class", cat, 128);
    IntOption threads("threads", "Threads counting cubes of the projected variables side by side\n", cat, 1,
                      IntRange(1, 4096));
    IntOption cubeDepth("cubeDepth", "Projected variables the count is split on (0: from -threads)\n", cat, 0,
                        IntRange(0, 20));
    StringOption checkpoint("checkpoint", "File that records every finished cube, to resume a killed run\n", cat);
    BoolOption cubeWorker("cubeWorker", "Count the cubes asked for on standard input (pmcount-mpi's workers)\n", cat,
                          false);

    // Competition annotations are warned about only when the user has said
    // nothing about side files (pmcount-mcc says -wFile=/dev/null when the
    // weight lines it read leave every weight 1).
    bool sideFilesGiven = optionGiven(argc, argv, "fpv") || optionGiven(argc, argv, "wFile");
    parseOptions(argc, argv, true);
    precision.check();
    // Any other value used to switch the partitioner on while the report
    // printed the value as given ("-pv=no" ran with cut sets).
    if (std::strcmp(pv, "NO") != 0 && std::strcmp(pv, "YES") != 0) {
        std::fprintf(stderr, "ERROR! value <%s> is not one of NO, YES for option \"pv\".\n", (const char*)pv);
        std::exit(EXIT_USAGE);
    }

    static const char* const hiddenNames[] = {"SELECTORS", "DIRECT", "AUTO"};
    int hiddenSearch = -1;
    for (int i = 0; i < 3; i++)
        if (std::strcmp(hidden, hiddenNames[i]) == 0) hiddenSearch = i;
    if (hiddenSearch < 0) {
        std::fprintf(stderr, "ERROR! value <%s> is not one of SELECTORS, DIRECT, AUTO for option \"hidden\".\n",
                     (const char*)hidden);
        std::exit(EXIT_USAGE);
    }

    const char* input = argc > 1 ? argv[1] : nullptr;
    for (int i = 2; i < argc; i++) std::fprintf(stderr, "WARNING! Extra argument ignored: %s\n", argv[i]);

    OptionManager optList(optCache, optAnd, rp, rpg, eqs, vh, ph, pv);
    // "/dev/null", the default, stands for no file.
    optList.projectedFile = std::strcmp(fpv, "/dev/null") != 0;
    optList.weightFile = std::strcmp(wFile, "/dev/null") != 0;
    optList.partitionMinVars = pvmin;
    optList.phaseModel = phaseModel;
    optList.solver = solverOptionsFromCommandLine();
    optList.hiddenSearch = hiddenSearch;
    optList.hiddenAutoCalls = hiddenCalls;
    optList.stopRequested = installStopHandlers(timeout);
    ProgressMeter meter(5.0);
    if (progress) optList.progress = &meter;

    vec<vec<Lit> > clauses;
    vec<double> weightLit;
    vec<bool> isProjectedVar;
    bool annotated = false;
    ExactWeightList exactList;
    int nbVar = ParserProblem::parseProblem(input, wFile, clauses, weightLit, true, &annotated,
                                            exactWeights ? &exactList : nullptr);
    // A competition file counted without its side files: the count goes on
    // (scripts rely on it), but the user learns it ignores the annotations.
    if (annotated && !sideFilesGiven)
        std::fprintf(stderr,
                     "WARNING! %s holds competition annotations (c p show, c p weight, c ind, w), which pmcount "
                     "does not read: the count ignores them; to count with them run pmcount-mcc %s\n",
                     input, input);
    parseProjectedVariable(fpv, nbVar, isProjectedVar);

    ExactScale scale;
    bool integerMode = chooseCountMode(exactWeights ? &exactList : nullptr, wFile, isProjectedVar, weightLit,
                                       precision, scale);
    if (exactWeights) optList.exactScale = &scale;
    exactList = ExactWeightList();  // now in weightLit and scale
    optList.competitionResult = mccOutput;
    CountSettings settings;
    settings.integerMode = integerMode;
    settings.precision = precision;
    settings.preprocess = pre;
    settings.cacheBudgetBytes = cacheMB > 0 ? (unsigned long long)cacheMB << 20 : 0;
    settings.parallel.threads = threads;
    settings.parallel.cubeDepth = cubeDepth;
    if (checkpoint != nullptr) settings.parallel.checkpoint = (const char*)checkpoint;
    settings.parallel.worker = cubeWorker;
    settings.report = true;
    CountOutcome out = countFormula(clauses, weightLit, isProjectedVar, optList, settings);
    if (out.workerStatus >= 0) std::exit(out.workerStatus);
    if (out.stopped) stopWithoutCount(*optList.stopRequested, timeout);
    std::exit(EXIT_OK);
}

int main(int argc, char** argv) {
    // A reader that went away (`pmcount f | head`) makes the write fail with
    // EPIPE, reported with its own status, instead of a silent death by signal.
    signal(SIGPIPE, SIG_IGN);
    checkStandardOutput();
    installGmpAllocators();
    capAddressSpace();
    try {
        run(argc, argv);
    } catch (const CacheMemoryExhausted& e) {
        std::printf("%s\n", e.message());
        std::fflush(stdout);
        std::exit(EXIT_CACHE_MEMORY);
    } catch (const OutOfMemoryException&) {
    } catch (const std::bad_alloc&) {
    }
    // No solution line: a count cut short must not pass for a result.
    outOfMemory();
}
