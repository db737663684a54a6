#pragma once
// Helpers for the pmcount-mcc tests: scratch directories, small files, and
// running a program with its output captured.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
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

// Everything in TEXT to FD, however many writes it takes.
inline bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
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
    long maxRssKb = 0;  // peak resident memory of the program
    bool exited() const { return WIFEXITED(waitStatus); }
    int exitCode() const { return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1; }
    int termSignal() const { return WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : 0; }
};

using Env = std::vector<std::pair<std::string, std::string>>;

// Where a program's standard input comes from and its standard output goes.
struct Streams {
    int in = -1;      // descriptor to become its standard input; -1: ours; -2: closed
    std::string out;  // file for its standard output; "": captured; "closed"
};

// Starts ARGS[0] with ARGS; ENV entries are set (or, with an empty value,
// unset) in the child. Standard error, and unless STREAMS says otherwise
// standard output, go to files in SCRATCH.
inline pid_t startProgram(const std::vector<std::string>& args, const Env& env, const ScratchDir& scratch,
                          const Streams& streams = {}) {
    std::string outPath = scratch / "run.out", errPath = scratch / "run.err";
    writeFile(outPath, "");
    pid_t pid = fork();
    if (pid == 0) {
        for (const auto& kv : env) {
            if (kv.second.empty()) unsetenv(kv.first.c_str());
            else setenv(kv.first.c_str(), kv.second.c_str(), 1);
        }
        // The tests write into pipes with SIGPIPE ignored; the program must
        // not inherit that.
        signal(SIGPIPE, SIG_DFL);
        if (streams.in >= 0) dup2(streams.in, 0);
        if (streams.in == -2) close(0);
        int e = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(e, 2);
        close(e);
        if (streams.out == "closed") {
            close(1);
        } else {
            const char* out = streams.out.empty() ? outPath.c_str() : streams.out.c_str();
            int o = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(o, 1);
            close(o);
        }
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
    struct rusage usage;
    wait4(pid, &r.waitStatus, 0, &usage);
    r.maxRssKb = usage.ru_maxrss;
    r.out = readFile(scratch / "run.out");
    r.err = readFile(scratch / "run.err");
    return r;
}

inline RunResult runProgram(const std::vector<std::string>& args, const Env& env = {}, const Streams& streams = {}) {
    ScratchDir scratch;
    return finishProgram(startProgram(args, env, scratch, streams), scratch);
}

// Runs ARGS with INPUT written into a pipe that is its standard input.
inline RunResult runWithPipedInput(const std::vector<std::string>& args, const std::string& input,
                                   const Env& env = {}) {
    signal(SIGPIPE, SIG_IGN);  // a program that stops reading early
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0) return RunResult();
    ScratchDir scratch;
    pid_t pid = startProgram(args, env, scratch, Streams{p[0], ""});
    close(p[0]);
    writeAll(p[1], input);
    close(p[1]);
    return finishProgram(pid, scratch);
}

// Runs ARGS, one of which names FIFO, a FIFO made here, and writes INPUT into
// it once the program has opened it for reading.
inline RunResult runWithFifoInput(const std::vector<std::string>& args, const std::string& fifo,
                                  const std::string& input, const Env& env = {}) {
    signal(SIGPIPE, SIG_IGN);
    ScratchDir scratch;
    if (mkfifo(fifo.c_str(), 0600) != 0) return RunResult();
    pid_t pid = startProgram(args, env, scratch);
    // Opening for writing fails until the program has opened it for reading.
    int w = -1;
    for (int tries = 0; tries < 5000 && w < 0; tries++) {
        w = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (w < 0) usleep(2000);
    }
    if (w >= 0) {
        fcntl(w, F_SETFL, 0);
        writeAll(w, input);
        close(w);
    }
    RunResult r = finishProgram(pid, scratch);
    unlink(fifo.c_str());
    return r;
}

}  // namespace mcctest
}  // namespace pmc
