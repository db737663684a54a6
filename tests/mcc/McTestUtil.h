#pragma once
// Helpers for the pmcount-mcc tests: scratch directories, small files, and
// running a program with its output captured.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace pmc {
namespace mcctest {

class ScratchDir {
public:
    ScratchDir() {
        std::string tmpl = std::filesystem::temp_directory_path().string() + "/test_mcc.XXXXXX";
        path_ = mkdtemp(&tmpl[0]);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline void writeGzip(const std::string& path, const std::string& text) {
    gzFile f = gzopen(path.c_str(), "wb");
    gzwrite(f, text.data(), static_cast<unsigned>(text.size()));
    gzclose(f);
}

inline bool fileExists(const std::string& path) { return std::filesystem::exists(path); }

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct RunResult {
    int waitStatus = -1;
    std::string out, err;
    bool exited() const { return WIFEXITED(waitStatus); }
    int exitCode() const { return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1; }
    int termSignal() const { return WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : 0; }
};

// Starts ARGS[0] with ARGS; ENV entries are set (or, with an empty value,
// unset) in the child. Standard output and error go to files in SCRATCH.
inline pid_t startProgram(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& env,
                          const ScratchDir& scratch) {
    std::string outPath = scratch / "run.out", errPath = scratch / "run.err";
    pid_t pid = fork();
    if (pid == 0) {
        for (const auto& kv : env) {
            if (kv.second.empty()) unsetenv(kv.first.c_str());
            else setenv(kv.first.c_str(), kv.second.c_str(), 1);
        }
        int o = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(o, 1);
        dup2(e, 2);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(126);
    }
    return pid;
}

inline RunResult finishProgram(pid_t pid, const ScratchDir& scratch) {
    RunResult r;
    waitpid(pid, &r.waitStatus, 0);
    r.out = readFile(scratch / "run.out");
    r.err = readFile(scratch / "run.err");
    return r;
}

inline RunResult runProgram(const std::vector<std::string>& args,
                            const std::vector<std::pair<std::string, std::string>>& env = {}) {
    ScratchDir scratch;
    return finishProgram(startProgram(args, env, scratch), scratch);
}

}  // namespace mcctest
}  // namespace pmc
