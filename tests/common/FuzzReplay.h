#pragma once
// Replays the inputs kept for a fuzz target (the seed corpus and the inputs
// that once made the target fail) through the target's own checks, which
// abort the test program on a fault.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/StdoutSilencer.h"

namespace testutil {

inline std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> files;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') files.push_back(dir + "/" + e->d_name);
        closedir(d);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Runs check on every file kept for target; returns how many there were.
inline int replayFuzzInputs(const std::string& target, void (*check)(const uint8_t*, size_t)) {
    int n = 0;
    for (const std::string& dir :
         {std::string(PMCOUNT_TEST_DATA "/fuzz/") + target, std::string(PMCOUNT_TEST_DATA "/../../fuzz/seeds/") + target}) {
        for (const std::string& file : filesIn(dir)) {
            std::ifstream f(file, std::ios::binary);
            std::stringstream ss;
            ss << f.rdbuf();
            std::string bytes = ss.str();
            SCOPED_TRACE(file);
            StdoutSilencer quiet;
            check(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            n++;
        }
    }
    return n;
}

}  // namespace testutil
