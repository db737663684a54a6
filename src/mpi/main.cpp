// pmcount-mpi: one count on many processes, on one machine or many. Rank 0
// hands out the cubes of the split (see counting/CubeSplit.h) and the other
// ranks count them; each rank drives a pmcount process in cube-worker mode
// (pmcount -cubeWorker), so that pmcount itself links no MPI and reads,
// preprocesses and splits the formula exactly as a run on threads does.
// Cube counts travel as exact decimal integers or fractions; rank 0 appends
// each to a checkpoint through its own worker, and when every cube is in,
// a last pmcount run over the finished checkpoint prints the report and the
// count. A rank that dies takes the job down with it (MPI ends every rank):
// no count is printed, and the checkpoint keeps every cube received so far.
#include <mpi.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum { kTagWork = 1, kTagStop = 2, kTagResult = 3 };

// A pmcount child whose standard input and output are pipes.
struct Child {
    pid_t pid = -1;
    FILE* in = nullptr;   // its standard input
    FILE* out = nullptr;  // its standard output
};

Child spawn(const std::string& program, const std::vector<std::string>& args) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
        std::perror("pmcount-mpi: pipe");
        MPI_Abort(MPI_COMM_WORLD, 1);
    }
    Child c;
    c.pid = fork();
    if (c.pid == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        close(toChild[0]);
        close(toChild[1]);
        close(fromChild[0]);
        close(fromChild[1]);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        std::fprintf(stderr, "ERROR! pmcount-mpi: cannot run %s: %s\n", program.c_str(), std::strerror(errno));
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    c.in = fdopen(toChild[1], "w");
    c.out = fdopen(fromChild[0], "r");
    return c;
}

// The child's exit status (128 + signal when killed).
int finish(Child& c) {
    if (c.in != nullptr) std::fclose(c.in);
    c.in = nullptr;
    int st = 0;
    waitpid(c.pid, &st, 0);
    if (c.out != nullptr) std::fclose(c.out);
    c.out = nullptr;
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

// Reads the child's lines up to "c cube-worker depth=D cubes=N"; the cubes
// listed as done before it go to done. False when the child ended first.
bool handshake(Child& c, int& depth, long& cubes, std::vector<long>* done) {
    char line[1 << 16];
    while (std::fgets(line, sizeof line, c.out) != nullptr) {
        long i;
        if (std::sscanf(line, "c cube-worker depth=%d cubes=%ld", &depth, &cubes) == 2) return true;
        if (done != nullptr && std::sscanf(line, "done %ld", &i) == 1) done->push_back(i);
    }
    return false;
}

// The answer line of the child to "count I": "cube I SECONDS COUNT".
std::string countCube(Child& c, long cube) {
    std::fprintf(c.in, "count %ld\n", cube);
    std::fflush(c.in);
    std::string line;
    char buf[1 << 16];
    while (std::fgets(buf, sizeof buf, c.out) != nullptr) {
        line += buf;
        if (line.empty() || line.back() != '\n') continue;
        if (line.compare(0, 5, "cube ") == 0) {
            line.pop_back();
            return line.substr(5);
        }
        line.clear();
    }
    return "";
}

std::string programPath(const char* argv0) {
    if (const char* env = std::getenv("PMCOUNT_BIN")) return env;
    std::string self = argv0;
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) {
        buf[n] = '\0';
        self = buf;
    }
    size_t slash = self.rfind('/');
    return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/pmcount";
}

bool startsWith(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

}  // namespace

int main(int argc, char** argv) {
    MPI_Init(&argc, &argv);
    int rank = 0, size = 1;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &size);
    signal(SIGPIPE, SIG_IGN);
    const std::string program = programPath(argv[0]);

    // The user's arguments, without the options this program sets itself.
    std::vector<std::string> args;
    std::string checkpoint;
    bool depthGiven = false;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (startsWith(a, "-checkpoint=")) checkpoint = a.substr(12);
        else if (startsWith(a, "-threads=") || a == "-progress" || a == "-no-progress" || a == "-cubeWorker") continue;
        else {
            if (startsWith(a, "-cubeDepth=")) depthGiven = true;
            args.push_back(a);
        }
    }
    const int workers = size > 1 ? size - 1 : 1;

    int depth = 0;
    long cubes = 0;
    int status = 0;
    if (rank == 0) {
        bool temporary = checkpoint.empty();
        if (temporary) {
            char name[] = "/tmp/pmcount-mpi-XXXXXX";
            int fd = mkstemp(name);
            if (fd >= 0) close(fd);
            std::remove(name);
            checkpoint = name;
        }
        // The recorder: its depth is that of the checkpoint, or the one for
        // this many workers.
        std::vector<std::string> rec = args;
        rec.push_back("-threads=" + std::to_string(workers));
        rec.push_back("-checkpoint=" + checkpoint);
        rec.push_back("-cubeWorker");
        Child recorder = spawn(program, rec);
        std::vector<long> done;
        if (!handshake(recorder, depth, cubes, &done)) {
            status = finish(recorder);  // its message is on standard error
            if (status == 0) status = 1;
            cubes = -1;
        }
        long header[2] = {depth, cubes};
        MPI_Bcast(header, 2, MPI_LONG, 0, MPI_COMM_WORLD);
        if (cubes >= 0) {
            std::vector<char> finished(cubes, 0);
            for (long i : done)
                if (i >= 0 && i < cubes) finished[i] = 1;
            std::vector<long> todo;
            for (long i = 0; i < cubes; i++)
                if (!finished[i]) todo.push_back(i);
            size_t next = 0;
            long outstanding = 0;
            auto record = [&](const std::string& result) {
                std::fprintf(recorder.in, "record %s\n", result.c_str());
                std::fflush(recorder.in);
            };
            if (size == 1) {
                // No other rank: the recorder counts too.
                for (long i : todo) {
                    std::string r = countCube(recorder, i);
                    if (r.empty()) break;
                    record(r);
                }
            } else {
                for (int w = 1; w < size; w++) {
                    if (next < todo.size()) {
                        long cube = todo[next++];
                        MPI_Send(&cube, 1, MPI_LONG, w, kTagWork, MPI_COMM_WORLD);
                        outstanding++;
                    } else {
                        long none = -1;
                        MPI_Send(&none, 1, MPI_LONG, w, kTagStop, MPI_COMM_WORLD);
                    }
                }
                while (outstanding > 0) {
                    // Polled with pauses: a blocking probe spins on a core
                    // that a worker could use.
                    MPI_Status st;
                    for (int flag = 0;;) {
                        MPI_Iprobe(MPI_ANY_SOURCE, kTagResult, MPI_COMM_WORLD, &flag, &st);
                        if (flag) break;
                        usleep(1000);
                    }
                    int length = 0;
                    MPI_Get_count(&st, MPI_CHAR, &length);
                    std::string result(length, '\0');
                    MPI_Recv(&result[0], length, MPI_CHAR, st.MPI_SOURCE, kTagResult, MPI_COMM_WORLD,
                             MPI_STATUS_IGNORE);
                    outstanding--;
                    if (result.empty()) {
                        // Its worker failed (its message is on standard
                        // error): stop handing out cubes; the checkpoint
                        // keeps what came in.
                        std::fprintf(stderr, "ERROR! pmcount-mpi: the worker of rank %d failed: no count\n",
                                     st.MPI_SOURCE);
                        status = 1;
                        next = todo.size();
                    } else {
                        record(result);
                    }
                    if (next < todo.size()) {
                        long cube = todo[next++];
                        MPI_Send(&cube, 1, MPI_LONG, st.MPI_SOURCE, kTagWork, MPI_COMM_WORLD);
                        outstanding++;
                    } else {
                        long none = -1;
                        MPI_Send(&none, 1, MPI_LONG, st.MPI_SOURCE, kTagStop, MPI_COMM_WORLD);
                    }
                }
            }
            int recorded = finish(recorder);
            if (status == 0 && recorded != 0) status = recorded;
            if (status == 0) {
                // Every cube is in the checkpoint: pmcount sums them and
                // prints the report and the count.
                std::fflush(stdout);
                pid_t pid = fork();
                if (pid == 0) {
                    std::vector<std::string> last = args;
                    last.push_back("-checkpoint=" + checkpoint);
                    std::vector<char*> av;
                    av.push_back(const_cast<char*>(program.c_str()));
                    for (std::string& a : last) av.push_back(&a[0]);
                    av.push_back(nullptr);
                    execv(av[0], av.data());
                    _exit(127);
                }
                int st = 0;
                waitpid(pid, &st, 0);
                status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
                if (temporary && status == 0) std::remove(checkpoint.c_str());
            }
        }
    } else {
        long header[2];
        MPI_Bcast(header, 2, MPI_LONG, 0, MPI_COMM_WORLD);
        depth = (int)header[0];
        cubes = header[1];
        if (cubes >= 0) {
            std::vector<std::string> wargs = args;
            if (!depthGiven) wargs.push_back("-cubeDepth=" + std::to_string(depth));
            wargs.push_back("-cubeWorker");
            Child worker = spawn(program, wargs);
            int d = 0;
            long n = 0;
            bool ready = handshake(worker, d, n, nullptr) && d == depth && n == cubes;
            for (;;) {
                long cube;
                MPI_Status st;
                for (int flag = 0;;) {
                    MPI_Iprobe(0, MPI_ANY_TAG, MPI_COMM_WORLD, &flag, &st);
                    if (flag) break;
                    usleep(1000);
                }
                MPI_Recv(&cube, 1, MPI_LONG, 0, MPI_ANY_TAG, MPI_COMM_WORLD, &st);
                if (st.MPI_TAG == kTagStop) break;
                std::string result = ready ? countCube(worker, cube) : "";
                MPI_Send(result.data(), (int)result.size(), MPI_CHAR, 0, kTagResult, MPI_COMM_WORLD);
            }
            finish(worker);
        }
    }
    MPI_Finalize();
    return status;
}
