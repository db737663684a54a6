// pmcount-mpi under mpiexec: the result lines of 2 and 3 ranks are those of
// the one-process count (Integer mode every digit; Float mode the same bits
// as pmcount with the same split), and a run started again with a partial
// checkpoint counts only the missing cubes. Skipped when MPI was not found.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "cli/RunProgram.h"
#include "common/ReportLines.h"
#include "io/TempFiles.h"

using namespace pmc_test;

namespace {

const std::string kData = PMCOUNT_TEST_DATA "/e2e/";

#ifdef PMCOUNT_MPI_BIN
Outcome runMpi(int ranks, const std::vector<std::string>& args) {
    std::vector<std::string> all = {PMCOUNT_MPIEXEC, "-n", std::to_string(ranks), PMCOUNT_MPI_BIN};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : all) argv.push_back(&s[0]);
    argv.push_back(nullptr);
    return runCaptured([&] {
        execv(argv[0], argv.data());
        _exit(127);
    });
}
#endif

}  // namespace

TEST(Mpi, RanksGiveTheOneProcessCount) {
#ifndef PMCOUNT_MPI_BIN
    GTEST_SKIP() << "pmcount-mpi is not built (no MPI)";
#else
    const std::vector<std::vector<std::string> > cases = {
        {kData + "two-selectors.cnf", "-fpv=" + kData + "proj12.txt", "-cubeDepth=5", "-hidden=SELECTORS"},
        {kData + "ring12-hidden.cnf", "-fpv=" + kData + "ring-proj.txt"},
        {kData + "ring11.cnf", "-wFile=" + kData + "negative.w", "-no-pre", "-hidden=DIRECT"},
        {kData + "or3.cnf", "-fpv=" + kData + "none.txt"},
        {kData + "unsat.cnf"},
        // Float mode, the split fixed: the bits of pmcount's own split count.
        {kData + "ring11.cnf", "-wFile=" + kData + "ring-frac.w", "-no-pre", "-cubeDepth=3", "-hidden=SELECTORS"},
    };
    for (const auto& args : cases) {
        Outcome one = runPmcount(args);
        ASSERT_EQ(one.status, 0) << args[0] << one.err;
        for (int ranks : {2, 3}) {
            Outcome r = runMpi(ranks, args);
            ASSERT_EQ(r.status, 0) << args[0] << " ranks " << ranks << r.err;
            EXPECT_EQ(resultLines(r.out), resultLines(one.out)) << args[0] << " ranks " << ranks;
        }
    }
#endif
}

TEST(Mpi, ResumesFromAPartialCheckpoint) {
#ifndef PMCOUNT_MPI_BIN
    GTEST_SKIP() << "pmcount-mpi is not built (no MPI)";
#else
    const std::string checkpoint = tempPath("mpi.ckpt");
    std::remove(checkpoint.c_str());
    std::vector<std::string> args = {kData + "ring12-hidden.cnf", "-fpv=" + kData + "ring-proj.txt", "-no-pre",
                                     "-cubeDepth=3", "-hidden=SELECTORS", "-checkpoint=" + checkpoint};
    Outcome full = runMpi(3, args);
    ASSERT_EQ(full.status, 0) << full.err;
    std::vector<std::string> lines;
    {
        std::ifstream in(checkpoint);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
    }
    ASSERT_GT(lines.size(), 3u);
    {
        std::ofstream out(checkpoint, std::ios::trunc);
        out << lines[0] << "\n" << lines[1] << "\n" << lines[2].substr(0, 2);  // a torn last line
    }
    Outcome resumed = runMpi(2, args);
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(resultLines(resumed.out), resultLines(full.out));
    EXPECT_NE(resumed.out.find(", " + std::to_string(lines.size() - 1) + " from the checkpoint)"),
              std::string::npos)
        << resumed.out;
    std::remove(checkpoint.c_str());
#endif
}
