// Cube-and-conquer against the one-process count: the same exact count for
// every number of threads and every split depth, in Integer mode digit for
// digit, in Float mode within the float tolerance and, for a fixed split,
// identical whatever the number of threads. Also the checkpoint: a resumed
// count skips the recorded cubes and gives the same count, a torn last
// line is ignored, another count's file is refused; and the cube worker of
// pmcount-mpi, which answers the cubes asked for and prints the count.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "counting/CounterHarness.h"
#include "counting/CubeCounter.h"
#include "counting/CubeSplit.h"
#include "core/ExitStatus.h"
#include "io/Capture.h"

using namespace pmc;
using namespace testutil;

namespace {

const Config& plainConfig() {
    static const Config cfg = {"default", true, false, true, true, "VSADS", "TRUE", "YES"};
    return cfg;
}

template <class T>
CubeOutcome cubes(const Instance& in, int threads, int depth, const std::string& checkpoint = "",
                  const std::string& options = "test", const Config& cfg = plainConfig()) {
    CounterInput input(in, cfg);
    ParallelOptions par;
    par.threads = threads;
    par.cubeDepth = depth;
    par.checkpoint = checkpoint;
    return countCubes<T>(input.clauses, input.weights, input.opts, input.projected, nullptr, par, options);
}

// Kinds of instances: random with a random, an empty and a full projection,
// defined projections (circuits), and each with negative and fractional
// weights.
std::vector<Instance> instances(unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<Instance> out;
    for (int r = 0; r < 12; r++) {
        WeightKind wk = r % 3 == 0 ? WeightKind::None : r % 3 == 1 ? WeightKind::Integer : WeightKind::Fraction;
        Instance in = randomInstance(rng, 13, wk, r % 4 == 3);
        if (r % 6 == 5) in.projected.assign(in.nbVar, false);  // empty projection
        if (wk == WeightKind::Fraction)
            for (double& w : in.weights)
                if (rng() % 4 == 0) w = -w;  // negative fractions too
        out.push_back(in);
    }
    for (int r = 0; r < 4; r++) out.push_back(randomDefinedInstance(rng, 8, 8));
    return out;
}

bool integral(const Instance& in) {
    for (double w : in.weights)
        if (w != (double)(long)w) return false;
    return true;
}

}  // namespace

TEST(Cubes, SplitTakesTheProjectedVariablesOfMostClauses) {
    vec<vec<Lit> > clauses;
    auto add = [&](std::vector<int> c) {
        clauses.push();
        for (int l : c) clauses.last().push(mkLit(std::abs(l) - 1, l < 0));
    };
    add({1, 2});
    add({2, 3});
    add({-2, 4});
    add({3, 4, 1});
    add({4, -1});
    add({4});
    vec<bool> projected(5, true);
    projected[3] = false;  // variable 4 occurs most but is hidden
    CubeSplit split = chooseCubeSplit(clauses, projected, 2);
    ASSERT_EQ(split.depth(), 2);
    EXPECT_EQ(split.vars[0], 0);  // variables 1 and 2 occur 3 times each: the lower first
    EXPECT_EQ(split.vars[1], 1);
    // Never more than the projected variables that occur (5 is in no clause).
    EXPECT_EQ(chooseCubeSplit(clauses, projected, 10).depth(), 3);
    EXPECT_EQ(chooseCubeSplit(clauses, vec<bool>(5, false), 4).depth(), 0);
    EXPECT_EQ(automaticCubeDepth(1), 3);
    EXPECT_EQ(automaticCubeDepth(2), 4);
    EXPECT_EQ(automaticCubeDepth(4), 5);
}

TEST(Cubes, ThreadsAndDepthsGiveTheOneProcessCount) {
    int instanceNo = 0;
    for (const Instance& in : instances(401)) {
        instanceNo++;
        if (integral(in)) {
            IntegerCount expected = projectedCount<IntegerCount>(in, plainConfig());
            for (int threads : {1, 2, 4})
                for (int depth : {0, 1, 3, 6}) {
                    CubeOutcome out = cubes<IntegerCount>(in, threads, depth);
                    ASSERT_TRUE(out.complete);
                    ASSERT_EQ(out.sum, ExactCount(expected))
                        << "instance " << instanceNo << " threads " << threads << " depth " << depth << "\n"
                        << describe(in);
                }
            // The cubes counted by the model counter alone, and by the
            // projected counter until a budget of 1 call, then again.
            for (int hidden : {OptionManager::kHiddenDirect, OptionManager::kHiddenAuto}) {
                Config cfg = plainConfig();
                cfg.hidden = hidden;
                cfg.hiddenCalls = 1;
                CubeOutcome out = cubes<IntegerCount>(in, 2, 3, "", "test", cfg);
                ASSERT_TRUE(out.complete);
                ASSERT_EQ(out.sum, ExactCount(expected)) << "hidden " << hidden << "\n" << describe(in);
            }
            // AUTO within its budget and the split left to the counter: the
            // whole formula's count, no split.
            Config automatic = plainConfig();
            automatic.hidden = OptionManager::kHiddenAuto;
            automatic.hiddenCalls = 1000000;
            CubeOutcome whole = cubes<IntegerCount>(in, 2, 0, "", "test", automatic);
            ASSERT_EQ(whole.sum, ExactCount(expected)) << describe(in);
            EXPECT_EQ(whole.cubes, 1);
            EXPECT_EQ(whole.probe, 1);
        } else {
            Exact exact = bruteForceCount<Exact>(in);
            Exact tolerance = floatTolerance(in);
            for (int depth : {1, 3, 6}) {
                CubeOutcome first = cubes<FloatCount>(in, 1, depth);
                ASSERT_TRUE(first.complete);
                ASSERT_LE(abs(first.sum - exact), tolerance) << "depth " << depth << "\n" << describe(in);
                for (int threads : {2, 4})  // the split fixed: the same bits
                    ASSERT_EQ(cubes<FloatCount>(in, threads, depth).sum, first.sum)
                        << "threads " << threads << " depth " << depth << "\n"
                        << describe(in);
            }
        }
    }
}

TEST(Cubes, UnsatisfiableFormulasAndCubesCountZero) {
    // Unsatisfiable as a whole, and a formula where every cube with x1 true
    // is unsatisfiable.
    Instance unsat;
    unsat.nbVar = 3;
    unsat.clauses = {{1, 2}, {-1, 2}, {1, -2}, {-1, -2}, {3}};
    unsat.projected.assign(3, true);
    unsat.weights.assign(6, 1.0);
    CubeOutcome out = cubes<IntegerCount>(unsat, 2, 2);
    ASSERT_TRUE(out.complete);
    EXPECT_EQ(out.sum, 0);
    EXPECT_EQ(out.unsatCubes, out.cubes);

    Instance half = unsat;
    half.clauses = {{-1, 2}, {-1, -2}, {2, 3}, {1, 3, -2}};
    out = cubes<IntegerCount>(half, 2, 3);
    ASSERT_TRUE(out.complete);
    EXPECT_EQ(out.sum, ExactCount(projectedCount<IntegerCount>(half, plainConfig())));
    EXPECT_GT(out.unsatCubes, 0);
    EXPECT_LT(out.unsatCubes, out.cubes);
}

TEST(Cubes, CountsQuietlyAndReportsPerWorker) {
    std::mt19937 rng(7);
    Instance in = randomDefinedInstance(rng, 8, 8);
    std::fflush(stdout);
    FILE* capture = std::tmpfile();
    int saved = dup(1);
    dup2(fileno(capture), 1);
    CubeOutcome out = cubes<IntegerCount>(in, 3, 4);
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    EXPECT_EQ(std::ftell(capture), 0) << "a quiet count wrote on standard output";
    std::fclose(capture);
    ASSERT_EQ(out.busySeconds.size(), 3u);
    long counted = 0;
    for (long c : out.cubesCounted) counted += c;
    EXPECT_EQ(counted, out.cubes);
    EXPECT_EQ((long)out.cubeSeconds.size(), out.cubes);
}

namespace {

std::string tempPath(const char* tag) {
    char buf[] = "/tmp/pmc-checkpoint-XXXXXX";
    int fd = mkstemp(buf);
    close(fd);
    std::remove(buf);
    return std::string(buf) + tag;
}

std::vector<std::string> lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

}  // namespace

TEST(Cubes, CheckpointResumesWithTheSameCount) {
    std::mt19937 rng(9);
    Instance in = randomInstance(rng, 13, WeightKind::Integer, true);
    while (projectedCount<IntegerCount>(in, plainConfig()) == 0) in = randomInstance(rng, 13, WeightKind::Integer, true);
    std::string path = tempPath("-int");
    CubeOutcome full = cubes<IntegerCount>(in, 2, 3, path);
    ASSERT_TRUE(full.complete);
    std::vector<std::string> written = lines(path);
    ASSERT_EQ((long)written.size(), 1 + full.cubes);

    // The header, three finished cubes and a torn fourth line, as a kill
    // part-way leaves it: the torn line is cut off and its cube counted again.
    {
        std::ofstream out(path, std::ios::trunc);
        for (int i = 0; i < 4; i++) out << written[i] << "\n";
        out << written[4].substr(0, written[4].size() / 2);
    }
    CubeOutcome resumed = cubes<IntegerCount>(in, 4, 0, path);  // the depth comes from the file
    ASSERT_TRUE(resumed.complete);
    EXPECT_EQ(resumed.sum, full.sum);
    EXPECT_EQ(resumed.fromCheckpoint, 3);
    EXPECT_EQ(resumed.depth, full.depth);
    EXPECT_EQ((long)lines(path).size(), 1 + full.cubes) << "the torn line must be cut off before appending";

    // Every cube recorded: nothing left to count.
    CubeOutcome again = cubes<IntegerCount>(in, 2, 0, path);
    EXPECT_EQ(again.sum, full.sum);
    EXPECT_EQ(again.fromCheckpoint, full.cubes);
    std::remove(path.c_str());

    // Float mode: the recorded fractions are the cube counts, bit for bit.
    Instance frac = randomInstance(rng, 12, WeightKind::Fraction, false);
    path = tempPath("-float");
    CubeOutcome f1 = cubes<FloatCount>(frac, 2, 3, path);
    std::vector<std::string> fl = lines(path);
    {
        std::ofstream out(path, std::ios::trunc);
        for (size_t i = 0; i + 2 < fl.size(); i++) out << fl[i] << "\n";
    }
    EXPECT_EQ(cubes<FloatCount>(frac, 3, 3, path).sum, f1.sum);
    std::remove(path.c_str());
}

TEST(CubesDeath, CheckpointOfAnotherCountIsRefused) {
    std::mt19937 rng(10);
    Instance in = randomInstance(rng, 10, WeightKind::None, true);
    std::string path = tempPath("-other");
    ASSERT_TRUE(cubes<IntegerCount>(in, 1, 2, path).complete);
    Instance other = in;
    other.weights[0] = 3;  // another weight
    EXPECT_EXIT(cubes<IntegerCount>(other, 1, 2, path), ::testing::ExitedWithCode(EXIT_CHECKPOINT),
                "ERROR! Checkpoint .*: was written for another formula, projection, weights or options");
    EXPECT_EXIT(cubes<IntegerCount>(in, 1, 2, path, "other options"), ::testing::ExitedWithCode(EXIT_CHECKPOINT),
                "was written for another formula");
    EXPECT_EXIT(cubes<IntegerCount>(in, 1, 3, path), ::testing::ExitedWithCode(EXIT_CHECKPOINT),
                "was written with split depth 2, not 3");
    // A damaged line before the last one is no torn line: refused.
    std::vector<std::string> l = lines(path);
    {
        std::ofstream out(path, std::ios::trunc);
        out << l[0] << "\n" << "1 x 7\n" << l[1] << "\n";
    }
    EXPECT_EXIT(cubes<IntegerCount>(in, 1, 2, path), ::testing::ExitedWithCode(EXIT_CHECKPOINT),
                "line 2 is not \"CUBE SECONDS COUNT\"");
    {
        std::ofstream out(path, std::ios::trunc);
        out << "p cnf 1 1\n";
    }
    EXPECT_EXIT(cubes<IntegerCount>(in, 1, 2, path), ::testing::ExitedWithCode(EXIT_CHECKPOINT),
                "is not a pmcount checkpoint");
    std::remove(path.c_str());
}

// The cube worker of pmcount-mpi: the count requests open at once are
// counted side by side and each answered with its cube's exact count, the
// recorded cubes go to its checkpoint, and finish prints the count of the
// recorded cubes (and the report's worker line and unsatisfiable cubes).
TEST(Cubes, WorkerAnswersOpenRequestsAndFinishesWithTheCount) {
    std::mt19937 rng(12);
    Instance in = randomInstance(rng, 13, WeightKind::Integer, true);
    while (projectedCount<IntegerCount>(in, plainConfig()) == 0) in = randomInstance(rng, 13, WeightKind::Integer, true);
    // The cube counts, as the threads record them.
    std::string reference = tempPath("-reference");
    CubeOutcome full = cubes<IntegerCount>(in, 2, 3, reference);
    ASSERT_TRUE(full.complete);
    ASSERT_EQ(full.cubes, 8);
    std::vector<std::string> recorded = lines(reference);
    std::remove(reference.c_str());

    std::string requests = tempPath("-requests"), checkpoint = tempPath("-worker");
    {
        std::ofstream out(requests);
        for (long i = 0; i < full.cubes; i++) out << "count " << i << "\n";
        for (size_t i = 1; i < recorded.size(); i++) out << "record " << recorded[i] << "\n";
        out << "busy 1.5 8 3\nfinish\n";
    }
    pmc_test::Captured r = pmc_test::runCaptured([&] {
        if (std::freopen(requests.c_str(), "r", stdin) == nullptr) _exit(99);
        CounterInput input(in, plainConfig());
        ParallelOptions par;
        par.cubeDepth = 3;
        par.checkpoint = checkpoint;
        par.worker = true;
        int status = serveCubes<IntegerCount>(input.clauses, input.weights, input.opts, input.projected, nullptr,
                                              par, "test");
        std::fflush(stdout);
        _exit(status);
    });
    ASSERT_EQ(r.status, EXIT_OK) << r.err;
    EXPECT_NE(r.out.find("c cube-worker depth=3 cubes=8\n"), std::string::npos) << r.out;
    long unsat = 0;
    for (size_t i = 1; i < recorded.size(); i++) {
        // "I SECONDS COUNT": the answer carries the same index and count,
        // and " unsat" for a cube without model.
        std::string index = recorded[i].substr(0, recorded[i].find(' '));
        std::string count = recorded[i].substr(recorded[i].rfind(' ') + 1);
        size_t at = r.out.find("\ncube " + index + " ");
        ASSERT_NE(at, std::string::npos) << "no answer for cube " << index << "\n" << r.out;
        std::string answer = r.out.substr(at + 1, r.out.find('\n', at + 1) - at - 1);
        const std::string mark = " unsat";
        if (answer.size() > mark.size() && answer.compare(answer.size() - mark.size(), mark.size(), mark) == 0) {
            answer.resize(answer.size() - mark.size());
            unsat++;
        }
        EXPECT_EQ(answer.substr(answer.rfind(' ') + 1), count) << answer;
    }
    EXPECT_EQ(unsat, full.unsatCubes);
    EXPECT_NE(r.out.find("\ns " + numerator(full.sum).str() + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("c Worker 0 busy time: 1.500 s (8 cubes)\n"), std::string::npos) << r.out;
    // The workers' figures, not the worker's own.
    EXPECT_NE(r.out.find("c Number of cubes: 8 (3 unsatisfiable, 0 from the checkpoint)\n"), std::string::npos)
        << r.out;
    EXPECT_EQ((long)lines(checkpoint).size(), 1 + full.cubes);
    std::remove(requests.c_str());
    std::remove(checkpoint.c_str());
}
