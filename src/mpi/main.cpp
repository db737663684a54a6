// pmcount-mpi: one count on many processes, on one machine or many. Rank 0
// hands out the cubes of the split (see counting/CubeSplit.h) and the other
// ranks count them; each rank drives a pmcount process in cube-worker mode
// (pmcount -cubeWorker), so that pmcount itself links no MPI and reads,
// preprocesses and splits the formula exactly as a run on threads does.
//
// Every rank starts its pmcount process at once. Rank 0's, the recorder,
// holds the checkpoint (the user's or a temporary file) and runs
// -hidden=AUTO's probe; the others are started with the recorder's
// -threads (the number of cubes counted at once over the job), so that they
// choose the same split, and with -hidden=DIRECT in the place of AUTO,
// which is how the cubes are counted once the probe spent its budget (a
// probe that counts the whole formula leaves no cube, and the workers are
// stopped). Each worker's "depth cubes" handshake is checked against the
// recorder's: one that differs (the depth of a resumed checkpoint) is
// started again with that depth.
//
// Cube counts travel as exact decimal integers or fractions; rank 0 keeps
// up to -threads cubes open on each rank, has each answer appended to the
// checkpoint by the recorder, and, when every cube is in, asks the recorder
// for the report and the count. A worker process that ends (killed, out of
// memory) loses only its open cubes: they go to the other ranks; when no
// worker is left the run ends without a count, the checkpoint keeping every
// cube received. A rank that dies takes the job down with it (MPI ends
// every rank): the checkpoint is then what resumes the count.
#include <fcntl.h>
#include <mpi.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "core/ExitStatus.h"
#include "core/MemoryLimit.h"

namespace {

// Rank 0 to a worker rank: a cube to count, the end, or a restart of its
// process with the depth given. A worker rank to rank 0: its process's
// handshake (depth, cubes), a cube's answer, or the loss of its process.
enum { kTagWork = 1, kTagStop = 2, kTagResult = 3, kTagReady = 4, kTagLost = 5, kTagRestart = 6 };

// A pmcount child whose standard input, output and (for the workers) error
// are pipes.
struct Child {
    pid_t pid = -1;
    int in = -1;           // its standard input
    int out = -1;          // its standard output
    int err = -1;          // its standard error, -1 when inherited
    std::string outPart;   // output read, not yet a whole line
    std::string errPart;
    bool ended = false;    // its output reached its end
};

int cloexecPipe(int fds[2]) { return pipe2(fds, O_CLOEXEC); }

Child spawn(const std::string& program, const std::vector<std::string>& args, bool pipeErrors) {
    int toChild[2], fromChild[2], errChild[2] = {-1, -1};
    if (cloexecPipe(toChild) != 0 || cloexecPipe(fromChild) != 0 || (pipeErrors && cloexecPipe(errChild) != 0)) {
        std::perror("pmcount-mpi: pipe");
        MPI_Abort(MPI_COMM_WORLD, 1);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    Child c;
    c.pid = fork();
    if (c.pid < 0) {
        std::perror("pmcount-mpi: fork");
        MPI_Abort(MPI_COMM_WORLD, 1);
    }
    if (c.pid == 0) {
        // dup2 clears close-on-exec on the copies.
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        if (pipeErrors) dup2(errChild[1], 2);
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
    c.in = toChild[1];
    c.out = fromChild[0];
    if (pipeErrors) {
        close(errChild[1]);
        c.err = errChild[0];
    }
    return c;
}

// Writes a whole line to the child; a child that ended is noticed on its
// output, so a failed write is not an error here.
void sendLine(Child& c, const std::string& line) {
    if (c.in < 0) return;
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        ssize_t n = write(c.in, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= (size_t)n;
    }
}

void closeInput(Child& c) {
    if (c.in >= 0) close(c.in);
    c.in = -1;
}

// Appends the whole lines in part (with what was read) to lines.
void splitLines(std::string& part, const char* data, ssize_t n, std::vector<std::string>& lines) {
    part.append(data, (size_t)n);
    size_t start = 0;
    for (size_t e; (e = part.find('\n', start)) != std::string::npos; start = e + 1)
        lines.push_back(part.substr(start, e - start));
    part.erase(0, start);
}

// Waits up to waitMs for the child's output, and reads what is there: its
// whole output lines go to lines, its error lines to errLines. Sets ended
// when its output is closed (it exited or was killed).
void readChild(Child& c, int waitMs, std::vector<std::string>& lines, std::vector<std::string>& errLines) {
    if (c.ended) {
        if (waitMs > 0) usleep(waitMs * 1000);
        return;
    }
    struct pollfd fds[2] = {{c.out, POLLIN, 0}, {c.err, POLLIN, 0}};
    int n = poll(fds, c.err >= 0 ? 2 : 1, waitMs);
    if (n <= 0) return;
    char buf[1 << 16];
    if (c.err >= 0 && (fds[1].revents & (POLLIN | POLLHUP)) != 0) {
        ssize_t k = read(c.err, buf, sizeof buf);
        if (k > 0) splitLines(c.errPart, buf, k, errLines);
        else if (k == 0) {
            close(c.err);
            c.err = -1;
        }
    }
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        ssize_t k = read(c.out, buf, sizeof buf);
        if (k > 0) splitLines(c.outPart, buf, k, lines);
        else if (k == 0 || errno != EINTR) c.ended = true;
    }
}

// Waits for the child's end (after closing its input): its exit status,
// 128 + the signal when killed.
int reap(Child& c, bool kill) {
    if (kill && c.pid > 0) ::kill(c.pid, SIGKILL);
    closeInput(c);
    int st = 0;
    if (c.pid > 0)
        while (waitpid(c.pid, &st, 0) < 0 && errno == EINTR) {
        }
    c.pid = -1;
    if (c.out >= 0) close(c.out);
    if (c.err >= 0) close(c.err);
    c.out = c.err = -1;
    c.ended = true;
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

std::string describeStatus(int status) {
    if (status > 128) return "was killed by signal " + std::to_string(status - 128);
    return "ended with status " + std::to_string(status);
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

// The next message from rank `from` (or any rank), without blocking: false
// when none is there.
bool pollMessage(int from, MPI_Status& st) {
    int flag = 0;
    MPI_Iprobe(from, MPI_ANY_TAG, MPI_COMM_WORLD, &flag, &st);
    return flag != 0;
}

// A worker rank: runs its pmcount process and relays the cubes of rank 0
// to it and the answers back, until rank 0 says stop.
void serveRank(const std::string& program, const std::vector<std::string>& args) {
    Child child = spawn(program, args, true);
    bool shaken = false, lost = false;
    std::vector<std::string> lines, errLines;
    for (;;) {
        lines.clear();
        errLines.clear();
        readChild(child, 1, lines, errLines);
        for (const std::string& l : lines) {
            long header[2];
            int depth = 0;
            if (!shaken && std::sscanf(l.c_str(), "c cube-worker depth=%d cubes=%ld", &depth, &header[1]) == 2) {
                shaken = true;
                header[0] = depth;
                MPI_Send(header, 2, MPI_LONG, 0, kTagReady, MPI_COMM_WORLD);
            } else if (shaken && startsWith(l, "cube ")) {
                MPI_Send(l.data() + 5, (int)l.size() - 5, MPI_CHAR, 0, kTagResult, MPI_COMM_WORLD);
            }
        }
        // Before its handshake the process says what the recorder, reading
        // the same input with the same options, says once already.
        if (shaken)
            for (const std::string& l : errLines) std::fprintf(stderr, "%s\n", l.c_str());
        if (child.ended && !lost) {
            lost = true;
            int status = reap(child, false);
            MPI_Send(&status, 1, MPI_INT, 0, kTagLost, MPI_COMM_WORLD);
        }
        MPI_Status st;
        while (pollMessage(0, st)) {
            long value = 0;
            MPI_Recv(&value, 1, MPI_LONG, 0, st.MPI_TAG, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
            if (st.MPI_TAG == kTagStop) {
                // Idle after its handshake, it ends at the end of its input;
                // still starting, it is not needed any more.
                if (!lost) reap(child, !shaken);
                // The last message to rank 0, which drains every message
                // sent before it.
                MPI_Send(&value, 1, MPI_LONG, 0, kTagStop, MPI_COMM_WORLD);
                return;
            }
            if (st.MPI_TAG == kTagWork && !lost) sendLine(child, "count " + std::to_string(value) + "\n");
            if (st.MPI_TAG == kTagRestart && !lost) {
                reap(child, true);
                std::vector<std::string> again;
                for (const std::string& a : args)
                    if (!startsWith(a, "-cubeDepth=")) again.push_back(a);
                again.push_back("-cubeDepth=" + std::to_string(value));
                child = spawn(program, again, true);
                shaken = false;
            }
        }
    }
}

// Rank 0's view of one worker rank.
struct Rank {
    enum State { Starting, Counting, Lost } state = Starting;
    bool readySeen = false;  // its handshake came (depth, cubes)
    int depth = 0;
    long cubes = 0;
    bool restarted = false;
    std::vector<long> open;  // cubes sent and not answered
    double busy = 0;
    long counted = 0;
    long unsat = 0;  // of the cubes it counted, those without model
    int status = 0;  // of its process, once lost
};

}  // namespace

int main(int argc, char** argv) {
    MPI_Init(&argc, &argv);
    int rank = 0, size = 1;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &size);
    signal(SIGPIPE, SIG_IGN);
    const std::string program = programPath(argv[0]);

    // The ranks of this node share its memory: the caches' default budget
    // of one process is split among them.
    MPI_Comm node;
    MPI_Comm_split_type(MPI_COMM_WORLD, MPI_COMM_TYPE_SHARED, rank, MPI_INFO_NULL, &node);
    int ranksOnNode = 1;
    MPI_Comm_size(node, &ranksOnNode);
    MPI_Comm_free(&node);

    // The user's arguments, without the options this program sets itself.
    std::vector<std::string> args;
    std::string checkpoint, hidden;
    long threads = 1, cacheMB = 0;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (startsWith(a, "-checkpoint=")) checkpoint = a.substr(12);
        else if (startsWith(a, "-threads=")) threads = std::atol(a.c_str() + 9);
        else if (startsWith(a, "-cacheMB=")) cacheMB = std::atol(a.c_str() + 9);
        else if (startsWith(a, "-hidden=")) hidden = a.substr(8);
        else if (a == "-progress" || a == "-no-progress" || a == "-cubeWorker") continue;
        else args.push_back(a);
    }
    if (threads < 1 || threads > 4096) {
        if (rank == 0) std::fprintf(stderr, "ERROR! pmcount-mpi: -threads must be 1 to 4096\n");
        MPI_Finalize();
        return pmc::EXIT_USAGE;
    }
    // Every rank counts up to -threads cubes at once (rank 0 only when
    // alone); the split is chosen for that many over the job.
    const long slots = (size > 1 ? size - 1 : 1) * threads;
    args.push_back("-threads=" + std::to_string(slots > 4096 ? 4096 : slots));
    // The caches' budget of one cube: the rank's (the user's -cacheMB, or
    // its share of the node's default) over its threads.
    unsigned long long rankBudget =
        cacheMB > 0 ? (unsigned long long)cacheMB << 20 : pmc::defaultCacheBudgetBytes() / (unsigned)ranksOnNode;
    if (rankBudget > 0) {
        unsigned long long mb = (rankBudget >> 20) / (unsigned long long)threads;
        args.push_back("-cacheMB=" + std::to_string(mb < 1 ? 1 : mb > 2147483647ULL ? 2147483647ULL : mb));
    }
    args.push_back("-cubeWorker");

    int status = 0;
    if (rank != 0) {
        // AUTO's probe runs once, in the recorder: past its budget the
        // cubes are counted by the model counter alone.
        std::vector<std::string> wargs = args;
        wargs.push_back("-hidden=" + (hidden.empty() || hidden == "AUTO" ? std::string("DIRECT") : hidden));
        serveRank(program, wargs);
        MPI_Finalize();
        return 0;
    }

    bool temporary = checkpoint.empty();
    if (temporary) {
        char name[] = "/tmp/pmcount-mpi-XXXXXX";
        int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        std::remove(name);
        checkpoint = name;
    }
    std::vector<std::string> rec = args;
    if (!hidden.empty()) rec.push_back("-hidden=" + hidden);
    rec.push_back("-checkpoint=" + checkpoint);
    Child recorder = spawn(program, rec, false);

    std::vector<Rank> ranks(size);
    bool shaken = false;  // the recorder's handshake came
    int depth = 0;
    long cubes = 0, recorded = 0;
    std::vector<char> finished;
    std::deque<long> todo;
    std::vector<long> selfOpen;  // alone: the cubes the recorder counts
    double selfBusy = 0;
    long selfCounted = 0, selfUnsat = 0;
    std::vector<long> done;
    std::vector<std::string> lines, errLines;
    bool failed = false;
    // The workers need no probe: they are ready first, and count on the
    // split they chose (guessed) until the recorder's handshake confirms it;
    // their answers are held until then.
    bool guessed = false;
    int guessDepth = 0;
    long guessCubes = 0;
    std::vector<std::string> held;

    // An answer "I SECONDS COUNT" of rank r (0: the recorder alone), with
    // " unsat" after it for a cube without model, to record; false when it
    // is not one of the cubes open there.
    auto takeAnswer = [&](std::vector<long>& open, std::string answer, double& busy, long& counted, long& unsat) {
        long cube = -1;
        double seconds = 0;
        if (std::sscanf(answer.c_str(), "%ld %lf", &cube, &seconds) != 2) return false;
        const std::string unsatMark = " unsat";
        bool noModel = answer.size() > unsatMark.size() &&
                       answer.compare(answer.size() - unsatMark.size(), unsatMark.size(), unsatMark) == 0;
        if (noModel) answer.resize(answer.size() - unsatMark.size());
        size_t k = 0;
        while (k < open.size() && open[k] != cube) k++;
        if (k == open.size()) return false;
        open.erase(open.begin() + (long)k);
        if (!finished[cube]) {
            finished[cube] = 1;
            recorded++;
            if (shaken) sendLine(recorder, "record " + answer + "\n");
            else held.push_back(answer);
        }
        busy += seconds;
        counted++;
        unsat += noModel;
        return true;
    };
    // A rank whose process ended: its open cubes go back to the front of the
    // queue, for the other ranks.
    // (Said once the recorder read the input: a process that ended before
    // on a bad input says nothing the recorder does not say.)
    auto warnLost = [&](int r) {
        Rank& w = ranks[r];
        std::fprintf(stderr, "WARNING! pmcount-mpi: the pmcount process of rank %d %s", r,
                     describeStatus(w.status).c_str());
        if (!w.open.empty())
            std::fprintf(stderr, "; its %zu open cube%s go%s to the other ranks", w.open.size(),
                         w.open.size() > 1 ? "s" : "", w.open.size() > 1 ? "" : "es");
        std::fprintf(stderr, "\n");
    };
    auto loseRank = [&](int r) {
        Rank& w = ranks[r];
        if (w.state == Rank::Lost) return;
        if (shaken) warnLost(r);
        for (size_t k = w.open.size(); k-- > 0;) todo.push_front(w.open[k]);
        w.open.clear();
        w.state = Rank::Lost;
    };
    // A worker's handshake, once the recorder's is known: the same split
    // starts it counting; another depth starts its process again with the
    // recorder's, once.
    auto checkReady = [&](int r) {
        Rank& w = ranks[r];
        if (w.depth == depth && w.cubes == cubes) {
            w.state = Rank::Counting;
            return;
        }
        if (!w.restarted) {
            w.restarted = true;
            long d = depth;
            MPI_Send(&d, 1, MPI_LONG, r, kTagRestart, MPI_COMM_WORLD);
            return;
        }
        std::fprintf(stderr, "WARNING! pmcount-mpi: rank %d splits into %ld cubes at depth %d, not %ld at %d: unused\n",
                     r, w.cubes, w.depth, cubes, depth);
        w.state = Rank::Lost;
    };

    while (true) {
        lines.clear();
        readChild(recorder, size > 1 ? 0 : 1, lines, errLines);
        for (const std::string& l : lines) {
            long i = 0;
            if (!shaken && std::sscanf(l.c_str(), "c cube-worker depth=%d cubes=%ld", &depth, &cubes) == 2) {
                shaken = true;
                bool confirmed = guessed && depth == guessDepth && cubes == guessCubes;
                if (!confirmed) {
                    // The workers' split is not the recorder's (a resumed
                    // checkpoint of another depth, or no split at all):
                    // what they counted is dropped, and they start again.
                    held.clear();
                    recorded = 0;
                    todo.clear();
                    finished.assign(cubes, 0);
                    for (long c = 0; c < cubes; c++) todo.push_back(c);
                    for (int r = 1; r < size; r++)
                        if (ranks[r].state == Rank::Counting) {
                            ranks[r].state = Rank::Starting;
                            ranks[r].open.clear();
                            ranks[r].busy = 0;
                            ranks[r].counted = 0;
                            ranks[r].unsat = 0;
                        }
                }
                // The cubes of the checkpoint are not counted again.
                std::vector<char> inFile(cubes, 0);
                for (long d : done)
                    if (d >= 0 && d < cubes) {
                        inFile[d] = 1;
                        if (!finished[d]) {
                            finished[d] = 1;
                            recorded++;
                        }
                    }
                std::deque<long> rest;
                for (long c : todo)
                    if (!finished[c]) rest.push_back(c);
                todo.swap(rest);
                for (const std::string& a : held)
                    if (!inFile[std::atol(a.c_str())]) sendLine(recorder, "record " + a + "\n");
                held.clear();
                for (int r = 1; r < size; r++) {
                    if (ranks[r].state == Rank::Lost && cubes > 0) warnLost(r);
                    if (ranks[r].readySeen && ranks[r].state == Rank::Starting) checkReady(r);
                }
            } else if (!shaken && std::sscanf(l.c_str(), "done %ld", &i) == 1) {
                done.push_back(i);
            } else if (!shaken) {
                // The recorder's report so far (the input, the preprocessing).
                std::printf("%s\n", l.c_str());
            } else if (size == 1 && startsWith(l, "cube ")) {
                takeAnswer(selfOpen, l.substr(5), selfBusy, selfCounted, selfUnsat);
            }
        }
        if (recorder.ended) {
            // Its message, if any, is on standard error.
            status = reap(recorder, false);
            if (status == 0) status = 1;
            failed = true;
            if (shaken)
                std::fprintf(stderr, "ERROR! pmcount-mpi: the recording pmcount process %s: no count\n",
                             describeStatus(status).c_str());
            break;
        }

        MPI_Status st;
        while (size > 1 && pollMessage(MPI_ANY_SOURCE, st)) {
            int r = st.MPI_SOURCE;
            Rank& w = ranks[r];
            if (st.MPI_TAG == kTagReady) {
                long header[2];
                MPI_Recv(header, 2, MPI_LONG, r, kTagReady, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
                w.depth = (int)header[0];
                w.cubes = header[1];
                w.readySeen = true;
                if (shaken) {
                    if (w.state == Rank::Starting) checkReady(r);
                } else if (w.cubes > 0 && w.state == Rank::Starting) {
                    if (!guessed) {
                        guessed = true;
                        guessDepth = w.depth;
                        guessCubes = w.cubes;
                        finished.assign(guessCubes, 0);
                        for (long c = 0; c < guessCubes; c++) todo.push_back(c);
                    }
                    if (w.depth == guessDepth && w.cubes == guessCubes) w.state = Rank::Counting;
                }
            } else if (st.MPI_TAG == kTagResult) {
                int length = 0;
                MPI_Get_count(&st, MPI_CHAR, &length);
                std::string answer(length, '\0');
                MPI_Recv(&answer[0], length, MPI_CHAR, r, kTagResult, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
                // (A process started again may still answer for the split
                // it had: dropped.)
                if (w.state == Rank::Counting && !takeAnswer(w.open, answer, w.busy, w.counted, w.unsat))
                    std::fprintf(stderr, "WARNING! pmcount-mpi: rank %d answered a cube it was not given: %s\n", r,
                                 answer.c_str());
            } else if (st.MPI_TAG == kTagLost) {
                MPI_Recv(&w.status, 1, MPI_INT, r, kTagLost, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
                loseRank(r);
            }
        }
        if (!shaken && !guessed) {
            if (size == 1) continue;
            usleep(1000);
            continue;
        }
        if (shaken && recorded == cubes) break;

        // Every rank keeps up to -threads cubes open.
        if (size == 1) {
            while ((long)selfOpen.size() < threads && !todo.empty()) {
                selfOpen.push_back(todo.front());
                sendLine(recorder, "count " + std::to_string(todo.front()) + "\n");
                todo.pop_front();
            }
        } else {
            bool anyLeft = false;
            for (int r = 1; r < size; r++) {
                Rank& w = ranks[r];
                if (w.state != Rank::Lost) anyLeft = true;
                while (w.state == Rank::Counting && (long)w.open.size() < threads && !todo.empty()) {
                    long cube = todo.front();
                    todo.pop_front();
                    w.open.push_back(cube);
                    MPI_Send(&cube, 1, MPI_LONG, r, kTagWork, MPI_COMM_WORLD);
                }
            }
            if (!anyLeft && shaken) {
                // Stopped by their time limit or a signal, every one: the
                // run was stopped, as a one-process count is.
                bool stopped = true;
                for (int r = 1; r < size; r++) stopped = stopped && ranks[r].status == pmc::EXIT_INTERRUPTED;
                failed = true;
                status = stopped ? pmc::EXIT_INTERRUPTED : pmc::EXIT_WORKERS_LOST;
                std::fprintf(stderr,
                             "ERROR! pmcount-mpi: %s: no count; %ld of %ld cubes are recorded in %s, and the same "
                             "command with -checkpoint=%s counts only the others\n",
                             stopped ? "every worker was stopped (time limit or signal)"
                                     : "no worker left (the pmcount process of every rank ended)",
                             recorded, cubes, checkpoint.c_str(), checkpoint.c_str());
                break;
            }
            usleep(1000);
        }
    }

    for (int r = 1; r < size; r++) {
        long none = -1;
        MPI_Send(&none, 1, MPI_LONG, r, kTagStop, MPI_COMM_WORLD);
    }
    // What the ranks sent before they stopped (handshakes that came too
    // late, answers of a run that failed) is received and dropped, so that
    // no message is left pending at the end.
    for (int left = size - 1; left > 0;) {
        MPI_Status st;
        if (!pollMessage(MPI_ANY_SOURCE, st)) {
            usleep(1000);
            continue;
        }
        int length = 0;
        MPI_Get_count(&st, MPI_BYTE, &length);
        std::vector<char> drop(length > 0 ? length : 1);
        MPI_Recv(drop.data(), length, MPI_BYTE, st.MPI_SOURCE, st.MPI_TAG, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
        if (st.MPI_TAG == kTagStop) left--;
    }
    if (!failed) {
        // Every cube is in the checkpoint: the recorder sums them and prints
        // the report and the count.
        // One report line per counting rank, when this run counted cubes.
        if (recorded > (long)done.size()) {
            auto busyLine = [&](double busy, long counted, long unsat) {
                sendLine(recorder, "busy " + std::to_string(busy) + " " + std::to_string(counted) + " " +
                                       std::to_string(unsat) + "\n");
            };
            if (size == 1) busyLine(selfBusy, selfCounted, selfUnsat);
            for (int r = 1; r < size; r++) busyLine(ranks[r].busy, ranks[r].counted, ranks[r].unsat);
        }
        sendLine(recorder, "finish\n");
        closeInput(recorder);
        while (!recorder.ended) {
            lines.clear();
            readChild(recorder, 100, lines, errLines);
            for (const std::string& l : lines) std::printf("%s\n", l.c_str());
        }
        if (!recorder.outPart.empty()) std::printf("%s", recorder.outPart.c_str());
        std::fflush(stdout);
        status = reap(recorder, false);
        if (temporary && status == 0) std::remove(checkpoint.c_str());
    } else if (recorder.pid > 0) {
        reap(recorder, false);
    }
    MPI_Finalize();
    return status;
}
