/*
 * Builds paths that carry the process id, so test processes running side by side keep their inputs
 * apart, and returns each path after its file is closed; a name used again in one process
 * overwrites the earlier file.
 */
#pragma once
// Small input files written by the tests, plain or gzip-compressed.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <fstream>
#include <string>

namespace pmc_test {

inline std::string tempPath(const std::string& name) {
    return ::testing::TempDir() + "pmc_" + std::to_string(getpid()) + "_" + name;
}

inline std::string writeFile(const std::string& name, const std::string& content) {
    std::string path = tempPath(name);
    std::ofstream f(path, std::ios::binary);
    f << content;
    return path;
}

inline std::string writeGzFile(const std::string& name, const std::string& content) {
    std::string path = tempPath(name);
    gzFile f = gzopen(path.c_str(), "wb1");
    gzwrite(f, content.data(), (unsigned)content.size());
    gzclose(f);
    return path;
}

}  // namespace pmc_test
