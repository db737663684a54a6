#pragma once
// Where the projected search goes: counters compiled in only with
// -DPMC_SEARCH_STATS (never in a default build, whose hot paths stay as they
// are). The projected counter owns one object and prints it after its
// statistics:
// - time and calls of the projected counter's SAT checks (its solver holds
//   the hidden variables), of the model counter's counts of its components,
//   and of the rest;
// - per depth of the projected recursion: calls, unsatisfiable calls, cache
//   lookups and hits, components handed to the model counter;
// - the sizes of those components (variables, projected ones);
// - how often a SAT check is asked again about the same component under
//   the same assumptions on its variables (the same hidden part), by an
//   exact set of the keys seen.
#ifdef PMC_SEARCH_STATS
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <set>
#include <vector>

namespace pmc {

class SearchStats {
public:
    struct Level {
        uint64_t calls = 0, unsat = 0, lookups = 0, hits = 0, counted = 0;
    };
    std::vector<Level> levels;
    double satSeconds = 0, mcSeconds = 0;
    uint64_t satChecks = 0, mcCounts = 0;
    uint64_t mcCalls = 0, mcDecisions = 0;  // of the model counter, summed over its counts
    std::vector<uint64_t> sizeBins, projBins;  // by powers of two
    uint64_t repeatedChecks = 0;
    std::set<std::vector<int> > checksSeen;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

    Level& at(int depth) {
        if ((int)levels.size() <= depth) levels.resize(depth + 1);
        return levels[depth];
    }
    static int bin(int n) {
        int b = 0;
        while ((1 << b) < n + 1) b++;
        return b;
    }
    void componentCounted(int vars, int projected) {
        int b = bin(vars), p = bin(projected);
        if ((int)sizeBins.size() <= b) sizeBins.resize(b + 1);
        if ((int)projBins.size() <= p) projBins.resize(p + 1);
        sizeBins[b]++;
        projBins[p]++;
    }
    // key: the component's variables, then a separator, then the
    // assumptions on them, as literal codes, sorted.
    void check(std::vector<int>& key) {
        if (!checksSeen.insert(key).second) repeatedChecks++;
    }

    struct Timer {
        double& acc;
        std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now();
        explicit Timer(double& a) : acc(a) {}
        ~Timer() { acc += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(); }
    };

    void print() const {
        double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("c search-stats total %.3f s; projected SAT checks %llu in %.3f s; model counter counts %llu in "
                    "%.3f s (%llu calls, %llu decisions); rest %.3f s\n",
                    total, (unsigned long long)satChecks, satSeconds, (unsigned long long)mcCounts, mcSeconds,
                    (unsigned long long)mcCalls, (unsigned long long)mcDecisions, total - satSeconds - mcSeconds);
        std::printf("c search-stats checks asked again on the same component and assumptions: %llu of %llu "
                    "(%zu distinct)\n",
                    (unsigned long long)repeatedChecks, (unsigned long long)satChecks, checksSeen.size());
        std::printf("c search-stats depth calls unsat lookups hits counted\n");
        for (size_t d = 0; d < levels.size(); d++) {
            const Level& l = levels[d];
            std::printf("c search-stats %zu %llu %llu %llu %llu %llu\n", d, (unsigned long long)l.calls,
                        (unsigned long long)l.unsat, (unsigned long long)l.lookups, (unsigned long long)l.hits,
                        (unsigned long long)l.counted);
        }
        std::printf("c search-stats counted components by variables (upper bound: number)");
        for (size_t b = 0; b < sizeBins.size(); b++)
            if (sizeBins[b]) std::printf(" <%d:%llu", 1 << b, (unsigned long long)sizeBins[b]);
        std::printf("\nc search-stats counted components by projected variables");
        for (size_t b = 0; b < projBins.size(); b++)
            if (projBins[b]) std::printf(" <%d:%llu", 1 << b, (unsigned long long)projBins[b]);
        std::printf("\n");
    }
};

}  // namespace pmc
#define PMC_STATS(x) x
#else
#define PMC_STATS(x)
#endif
