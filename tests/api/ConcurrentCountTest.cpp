// Two counts at once through the library, on two threads, give the counts
// of one at a time: nothing of a count is shared with another. test.sh
// runs this under ThreadSanitizer, which also reports any access to shared
// state that is not synchronised.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "pmcount/pmcount.hpp"

namespace {

// A random 3-CNF of 50 variables and 120 clauses projected on its first
// 35: tens of milliseconds of counting (a second under ThreadSanitizer), so
// that two counts overlap; with weighted, every projected literal weighs a
// fraction.
pmcount::Problem randomProblem(std::mt19937& rng, bool weighted) {
    const int n = 50;
    pmcount::Problem p(n);
    for (int i = 0; i < 120; i++) {
        std::vector<int> c;
        while (c.size() < 3) {
            int v = 1 + (int)(rng() % n);
            if (std::find(c.begin(), c.end(), v) == c.end() && std::find(c.begin(), c.end(), -v) == c.end())
                c.push_back(rng() % 2 ? v : -v);
        }
        p.addClause(c);
    }
    std::vector<int> projected;
    for (int v = 1; v <= 35; v++) projected.push_back(v);
    p.setProjection(projected);
    for (int v = 1; weighted && v <= 35; v++) {
        unsigned num = 1 + rng() % 7, den = 2 + rng() % 5;  // drawn in this order by every compiler
        p.setWeight(v, std::to_string(num) + "/" + std::to_string(den));
        p.setWeight(-v, "0." + std::to_string(1 + rng() % 9));
    }
    return p;
}

TEST(ConcurrentCounts, TwoThreadsGiveTheCountsOfOneAtATime) {
    std::mt19937 rng(2);
    // Two different formulas, one weighted, each in an option set of its
    // own: preprocessing on one thread, or cubes on two threads of the
    // count's own without preprocessing.
    pmcount::Problem problems[2] = {randomProblem(rng, true), randomProblem(rng, false)};
    pmcount::Options options[2];
    options[1].preprocessing = false;
    options[1].threads = 2;
    options[1].partitionMinVariables = 11;
    mpq_class alone[2];
    for (int i = 0; i < 2; i++) {
        alone[i] = pmcount::count(problems[i], options[i]).count;
        ASSERT_NE(alone[i], 0) << "formula " << i;  // a count the counters work for
    }
    for (int round = 0; round < 2; round++) {
        mpq_class together[2];
        std::vector<std::thread> threads;
        for (int i = 0; i < 2; i++)
            threads.emplace_back([&, i] { together[i] = pmcount::count(problems[i], options[i]).count; });
        for (std::thread& t : threads) t.join();
        for (int i = 0; i < 2; i++) EXPECT_EQ(together[i], alone[i]) << "round " << round << ", formula " << i;
    }
}

// A stop asked for by another thread while the count runs (a time limit of
// the caller's own, a user's cancel button) ends it with Interrupted, in one
// piece or on the count's own cube threads. The formula, without cache or
// preprocessing, would take far longer than the test.
TEST(ConcurrentCounts, AStopFromAnotherThreadEndsTheCount) {
    std::mt19937 rng(5);
    pmcount::Problem p(300);
    for (int i = 0; i < 600; i++) {
        std::vector<int> c;
        for (int k = 0; k < 3; k++) c.push_back((1 + (int)(rng() % 300)) * (rng() % 2 ? 1 : -1));
        p.addClause(c);
    }
    for (int threads : {1, 2}) {
        pmcount::StopFlag stop;
        pmcount::Options o;
        o.preprocessing = false;
        o.cache = false;
        o.threads = threads;
        o.stop = &stop;
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            stop.request();
        });
        pmcount::ErrorCode code = pmcount::ErrorCode::Usage;
        try {
            pmcount::count(p, o);
        } catch (const pmcount::Error& e) {
            code = e.code();
        }
        stopper.join();
        EXPECT_EQ(code, pmcount::ErrorCode::Interrupted) << threads << " threads";
    }
}

}  // namespace
