// pmcount-mcc: runs pmcount on a file in the model counting competition's
// format, where the projected variables and the weights are annotation lines
// of the CNF file itself. It turns them into pmcount's side files in a
// private temporary directory and runs pmcount with -fpv/-wFile; pmcount's
// output and exit status are passed through unchanged.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mcc/CompetitionInstance.h"
#include "mcc/LineSource.h"
#include "mcc/McError.h"
#include "mcc/PmcountRunner.h"
#include "mcc/SideFiles.h"
#include "mcc/TempDir.h"

using namespace pmc;

namespace {

const char* kUsage =
    "usage: pmcount-mcc FILE [pmcount options]\n"
    "       pmcount-mcc FILE --write DIR\n"
    "\n"
    "Counts a competition-format CNF file (plain or gzip) with pmcount. The projected\n"
    "variables come from 'c p show ... 0' and 'c ind ... 0' lines, the weights from\n"
    "'c p weight LIT W 0' and 'w VAR W' lines. --write DIR writes the side files\n"
    "(DIR/proj.txt, DIR/weights.txt) instead and prints the pmcount options naming them.\n"
    "The pmcount run is $PMCOUNT if set, else pmcount next to this program.\n"
    "\n"
    "Exit status: pmcount's own, or 40 bad annotations or header, 41 side files or\n"
    "pmcount cannot be set up, or our output cannot be written, 42 input file\n"
    "unreadable, 43 bad command line.\n";

struct CommandLine {
    bool help = false;
    std::string file;
    std::string writeDir;
    bool write = false;
    std::vector<std::string> options;  // handed to pmcount as they are
};

bool startsWith(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

CommandLine parseCommandLine(int argc, char** argv) {
    CommandLine cl;
    bool haveFile = false;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            cl.help = true;
            return cl;
        } else if (a == "--write" || startsWith(a, "--write=")) {
            if (a == "--write") {
                if (i + 1 == argc) throw McError(MCC_EXIT_USAGE, "--write needs a directory");
                cl.writeDir = argv[++i];
            } else {
                cl.writeDir = a.substr(8);
            }
            if (cl.writeDir.empty()) throw McError(MCC_EXIT_USAGE, "--write needs a directory");
            cl.write = true;
        } else if (startsWith(a, "-fpv=") || startsWith(a, "-wFile=")) {
            throw McError(MCC_EXIT_USAGE, a.substr(0, a.find('=')) +
                                              " comes from the file's annotations; run pmcount itself to give your own");
        } else if (!a.empty() && a[0] == '-') {
            cl.options.push_back(a);
        } else if (!haveFile) {
            cl.file = a;
            haveFile = true;
        } else {
            throw McError(MCC_EXIT_USAGE, "more than one input file ('" + cl.file + "' and '" + a + "')");
        }
    }
    if (!haveFile) throw McError(MCC_EXIT_USAGE, "no input file (see --help)");
    if (cl.write && !cl.options.empty())
        throw McError(MCC_EXIT_USAGE, "--write runs no count, so it takes no pmcount option such as " + cl.options[0]);
    return cl;
}

CompetitionInstance readInstance(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw McError(MCC_EXIT_UNREADABLE, path + ": " + std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    LineSource lines(fd, path);
    return readCompetitionInstance(lines);
}

// Writes TEXT to standard output at once, so that a failure is known with
// its cause. Throws McError (MCC_EXIT_RUN) when it cannot be written whole.
void writeStandardOutput(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int err = n < 0 ? errno : ENOSPC;
            throw McError(MCC_EXIT_RUN, std::string("cannot write to standard output: ") + std::strerror(err));
        }
        done += static_cast<size_t>(n);
    }
}

void writeSideFiles(const CommandLine& cl, const CompetitionInstance& inst) {
    struct stat st;
    if (stat(cl.writeDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw McError(MCC_EXIT_RUN, cl.writeDir + " is not a directory");
    std::string printed;
    if (needsProjectionFile(inst)) {
        std::string p = cl.writeDir + "/proj.txt";
        writeTextFile(p, projectionFileText(inst));
        printed += "-fpv=" + p + "\n";
    }
    if (needsWeightFile(inst)) {
        std::string p = cl.writeDir + "/weights.txt";
        writeTextFile(p, weightFileText(inst));
        printed += "-wFile=" + p + "\n";
    }
    writeStandardOutput(printed);
}

[[noreturn]] void run(const CommandLine& cl, const CompetitionInstance& inst) {
    std::string pmcount = locatePmcount();
    std::vector<std::string> args = {pmcount, cl.file};
    if (!needsProjectionFile(inst) && !needsWeightFile(inst)) {
        // Weight lines that leave every weight 1 need no file; saying so
        // keeps pmcount from warning that it does not read them.
        if (inst.hasWeightLines) args.push_back("-wFile=/dev/null");
        // Nothing to clean up afterwards: become pmcount.
        args.insert(args.end(), cl.options.begin(), cl.options.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        execv(pmcount.c_str(), argv.data());
        throw McError(MCC_EXIT_RUN, "cannot run " + pmcount + ": " + std::strerror(errno));
    }

    installSignalForwarding();
    TempDir dir;
    if (needsProjectionFile(inst)) {
        std::string p = dir.file("proj.txt");
        writeTextFile(p, projectionFileText(inst));
        args.push_back("-fpv=" + p);
    }
    if (needsWeightFile(inst)) {
        std::string p = dir.file("weights.txt");
        writeTextFile(p, weightFileText(inst));
        args.push_back("-wFile=" + p);
    }
    args.insert(args.end(), cl.options.begin(), cl.options.end());
    int status = runChild(pmcount, args);
    dir.remove();
    exitLike(status);
}

// Standard descriptors that whoever started us left closed are taken by
// /dev/null, opened for the other direction: the files opened later cannot
// get their numbers (pmcount would take a side file for its standard output),
// and reading or writing them still fails, as it would have.
void reserveStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; fd++)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
}

}  // namespace

int main(int argc, char** argv) {
    reserveStandardDescriptors();
    try {
        CommandLine cl = parseCommandLine(argc, argv);
        if (cl.help) {
            writeStandardOutput(kUsage);
            return 0;
        }
        CompetitionInstance inst = readInstance(cl.file);
        if (cl.write) {
            writeSideFiles(cl, inst);
            return 0;
        }
        run(cl, inst);
    } catch (const McError& e) {
        std::fprintf(stderr, "pmcount-mcc: %s\n", e.what());
        return e.status();
    } catch (const std::exception& e) {
        // Out of memory while reading a huge file, for instance.
        std::fprintf(stderr, "pmcount-mcc: %s\n", e.what());
        return MCC_EXIT_RUN;
    }
}
