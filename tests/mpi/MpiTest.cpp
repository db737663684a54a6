// pmcount-mpi under mpiexec: the result lines of 2 and 3 ranks are those of
// the one-process count (Integer mode every digit; Float mode the same bits
// as pmcount with the same split), a run started again with a partial
// checkpoint counts only the missing cubes, and a worker process killed
// part-way costs only its open cubes. Skipped when MPI was not found.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/RunProgram.h"
#include "common/ReportLines.h"
#include "io/TempFiles.h"

using namespace pmc_test;

namespace {

const std::string kData = PMCOUNT_TEST_DATA "/e2e/";

#ifdef PMCOUNT_MPI_BIN
// The mpiexec command for pmcount-mpi on `ranks` ranks with args, as
// execv's argv; its strings live in `all`.
std::vector<char*> mpiArgv(int ranks, const std::vector<std::string>& args, std::vector<std::string>& all) {
    all = {PMCOUNT_MPIEXEC, "-n", std::to_string(ranks), PMCOUNT_MPI_BIN};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : all) argv.push_back(&s[0]);
    argv.push_back(nullptr);
    return argv;
}

Outcome runMpi(int ranks, const std::vector<std::string>& args) {
    std::vector<std::string> all;
    std::vector<char*> argv = mpiArgv(ranks, args, all);
    return runCaptured([&] {
        execv(argv[0], argv.data());
        _exit(127);
    });
}

std::vector<std::string> splitNul(const std::string& s) {
    std::vector<std::string> parts;
    for (size_t at = 0; at < s.size();) {
        size_t end = s.find('\0', at);
        if (end == std::string::npos) end = s.size();
        parts.push_back(s.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

// The pmcount processes of the worker ranks of a job counting `formula`
// (cube workers without a checkpoint: not the recorder), with their
// arguments.
std::vector<std::pair<pid_t, std::vector<std::string> > > workerProcesses(const std::string& formula) {
    std::vector<std::pair<pid_t, std::vector<std::string> > > found;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return found;
    while (struct dirent* e = readdir(proc)) {
        pid_t pid = (pid_t)std::atol(e->d_name);
        if (pid <= 0) continue;
        std::vector<std::string> args = splitNul(readAll(("/proc/" + std::string(e->d_name) + "/cmdline").c_str()));
        bool mine = false, worker = false, recorder = false;
        for (const std::string& a : args) {
            mine = mine || a == formula;
            worker = worker || a == "-cubeWorker";
            recorder = recorder || a.rfind("-checkpoint=", 0) == 0;
        }
        if (mine && worker && !recorder) found.emplace_back(pid, args);
    }
    closedir(proc);
    return found;
}

// Runs pmcount-mpi under mpiexec and, once its checkpoint holds a finished
// cube, kills (SIGKILL) `kills` of its worker processes, as a crash or the
// kernel's out-of-memory killer would. Standard error gets, after the job's
// own lines, "killed N" and one "worker ARGS" line per process killed.
Outcome runMpiKilling(int ranks, const std::vector<std::string>& args, const std::string& formula,
                      const std::string& checkpoint, int kills) {
    std::vector<std::string> all;
    std::vector<char*> argv = mpiArgv(ranks, args, all);
    return runCaptured([&] {
        pid_t job = fork();
        if (job == 0) {
            setpgid(0, 0);  // the job's group, killed as a whole if it hangs
            execv(argv[0], argv.data());
            _exit(127);
        }
        auto cubesRecorded = [&] {
            std::ifstream in(checkpoint);
            int lines = 0;
            for (std::string l; std::getline(in, l);) lines++;
            return lines - 1;
        };
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (cubesRecorded() < 1 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::string said;
        int killed = 0;
        for (const auto& w : workerProcesses(formula)) {
            if (killed == kills) break;
            if (kill(w.first, SIGKILL) != 0) continue;
            killed++;
            said += "worker";
            for (const std::string& a : w.second) said += " " + a;
            said += "\n";
        }
        // A job that waits for cubes that nobody counts any more fails the
        // test instead of hanging it.
        int st = 0;
        deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (waitpid(job, &st, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                std::fprintf(stderr, "the job did not end: killed\n");
                kill(-job, SIGKILL);
                waitpid(job, &st, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::fprintf(stderr, "killed %d\n%s", killed, said.c_str());
        std::fflush(stderr);
        _exit(WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st));
    });
}

// The number of lines of text that start with prefix.
int linesStarting(const std::string& text, const std::string& prefix) {
    int n = 0;
    for (size_t at = 0; (at = text.find(prefix, at)) != std::string::npos; at += prefix.size())
        if (at == 0 || text[at - 1] == '\n') n++;
    return n;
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
    // Without -cubeDepth, 3 ranks split at depth 4 (8 cubes for each of the
    // 2 counting ranks) and 2 ranks would take depth 3: the workers of the
    // resumed run are started again with the checkpoint's depth.
    for (bool depthGiven : {true, false}) {
        std::remove(checkpoint.c_str());
        std::vector<std::string> args = {kData + "ring12-hidden.cnf", "-fpv=" + kData + "ring-proj.txt", "-no-pre",
                                         "-hidden=SELECTORS", "-checkpoint=" + checkpoint};
        if (depthGiven) args.push_back("-cubeDepth=3");
        Outcome full = runMpi(3, args);
        ASSERT_EQ(full.status, 0) << full.err;
        std::vector<std::string> lines;
        {
            std::ifstream in(checkpoint);
            for (std::string l; std::getline(in, l);) lines.push_back(l);
        }
        ASSERT_GT(lines.size(), 3u);
        EXPECT_NE(lines[0].find(depthGiven ? " depth=3" : " depth=4"), std::string::npos) << lines[0];
        {
            std::ofstream out(checkpoint, std::ios::trunc);
            out << lines[0] << "\n" << lines[1] << "\n" << lines[2].substr(0, 2);  // a torn last line
        }
        Outcome resumed = runMpi(2, args);
        ASSERT_EQ(resumed.status, 0) << resumed.err;
        EXPECT_EQ(resultLines(resumed.out), resultLines(full.out)) << depthGiven;
        // One whole cube line was kept: the others were counted again.
        EXPECT_NE(resumed.out.find(", 1 from the checkpoint)"), std::string::npos) << resumed.out;
        EXPECT_EQ(resumed.err, "") << depthGiven;
    }
    std::remove(checkpoint.c_str());
#endif
}

// A worker process that is killed part-way loses only its open cubes: the
// other rank counts them, and the count is the one-process count. Killing
// every worker ends the run without a count, with its own status, and the
// checkpoint then resumes to the same count. Each worker process gets the
// cache budget of one cube: the user's -cacheMB over -threads, or the
// node's default split among its ranks.
TEST(Mpi, ALostWorkerProcessLosesOnlyItsCubes) {
#ifndef PMCOUNT_MPI_BIN
    GTEST_SKIP() << "pmcount-mpi is not built (no MPI)";
#else
    // A copy under a name of its own, to find this job's processes; eight
    // cubes of 0.1 to 0.5 s each, 2 s in all.
    const std::string formula = tempPath("mpi-lost.cnf");
    {
        std::ifstream in(kData + "long-count.cnf", std::ios::binary);
        std::ofstream out(formula, std::ios::binary);
        out << in.rdbuf();
    }
    const std::string checkpoint = tempPath("mpi-lost.ckpt");
    const std::vector<std::string> base = {formula, "-hidden=DIRECT", "-cubeDepth=3"};
    // The same split on threads: the one-process count, every digit.
    std::vector<std::string> threaded = base;
    threaded.push_back("-threads=4");
    Outcome one = runPmcount(threaded);
    ASSERT_EQ(one.status, 0) << one.err;

    struct Case {
        int kills;
        std::vector<std::string> options;
        std::string cacheMB;  // in the workers' arguments; empty: any value
    };
    const std::vector<Case> cases = {
        {1, {"-threads=2", "-cacheMB=64"}, "-cacheMB=32"},
        {2, {}, ""},
    };
    for (const Case& c : cases) {
        std::remove(checkpoint.c_str());
        std::vector<std::string> args = base;
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back("-checkpoint=" + checkpoint);
        Outcome r = runMpiKilling(3, args, formula, checkpoint, c.kills);
        const std::string what = "kills " + std::to_string(c.kills) + (c.options.empty() ? "" : " " + c.options[0]);
        ASSERT_NE(r.err.find("killed " + std::to_string(c.kills) + "\n"), std::string::npos) << what << r.err;
        EXPECT_EQ(linesStarting(r.err, "WARNING! pmcount-mpi: the pmcount process of rank "), c.kills)
            << what << r.err;
        size_t worker = r.err.find("\nworker ");
        ASSERT_NE(worker, std::string::npos) << r.err;
        std::string workerArgs = r.err.substr(worker, r.err.find('\n', worker + 1) - worker);
        EXPECT_NE(workerArgs.find(c.cacheMB.empty() ? " -cacheMB=" : " " + c.cacheMB + " "), std::string::npos)
            << what << workerArgs;
        if (c.kills < 2) {
            ASSERT_EQ(r.status, 0) << what << r.err;
            EXPECT_EQ(resultLines(r.out), resultLines(one.out)) << what;
            continue;
        }
        // No worker left.
        EXPECT_EQ(r.status, 21) << r.err;
        EXPECT_EQ(resultLines(r.out), "") << r.out;
        EXPECT_NE(r.err.find("ERROR! pmcount-mpi: no worker left"), std::string::npos) << r.err;
        std::ifstream in(checkpoint);
        int recorded = -1;
        for (std::string l; std::getline(in, l);) recorded++;
        ASSERT_GE(recorded, 1);
        Outcome resumed = runMpi(2, args);
        ASSERT_EQ(resumed.status, 0) << resumed.err;
        EXPECT_EQ(resultLines(resumed.out), resultLines(one.out));
        EXPECT_NE(resumed.out.find(", " + std::to_string(recorded) + " from the checkpoint)"), std::string::npos)
            << resumed.out;
    }
    std::remove(checkpoint.c_str());
    std::remove(formula.c_str());
#endif
}
