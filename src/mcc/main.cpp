// pmcount-mcc: runs pmcount on a file in the model counting competition's
// format, where the projected variables and the weights are annotation lines
// of the CNF file itself. It turns them into pmcount's side files, kept in
// anonymous files, and becomes pmcount with -fpv/-wFile naming them; pmcount's
// output and exit status are thus its own, unchanged.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mcc/AnonymousFile.h"
#include "mcc/CompetitionInstance.h"
#include "mcc/FormulaInput.h"
#include "mcc/LineSource.h"
#include "mcc/McError.h"
#include "mcc/PmcountRunner.h"
#include "mcc/SideFiles.h"

using namespace pmc;

namespace {

const char* kUsage =
    "usage: pmcount-mcc FILE [pmcount options]\n"
    "       pmcount-mcc FILE --write DIR\n"
    "\n"
    "Counts a competition-format CNF file (plain or gzip; - for standard input) with\n"
    "pmcount. The projected variables come from 'c p show ... 0' and 'c ind ... 0'\n"
    "lines, the weights (decimals or fractions p/q) from 'c p weight LIT W 0' and\n"
    "'w VAR W' lines, the type from 'c t mc|wmc|pmc|pwmc'. Weights are counted\n"
    "exactly (-exactWeights) and the result is the competition's block\n"
    "(-mccOutput: s SATISFIABLE, c s type, c s log10-estimate, c s exact ...).\n"
    "--write DIR writes the side files (DIR/proj.txt, DIR/weights.txt) instead\n"
    "and prints the pmcount options naming them.\n"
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
        } else if (a.size() > 1 && a[0] == '-') {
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

// TEXT in an anonymous file that pmcount opens as /dev/fd/N; FILES keeps it
// open until this process becomes pmcount.
std::string sideFile(std::vector<AnonymousFile>& files, const char* name, const std::string& text) {
    files.push_back(AnonymousFile::inMemory(name));
    files.back().write(text.data(), text.size());
    files.back().rewind();
    return "/dev/fd/" + std::to_string(files.back().fd());
}

[[noreturn]] void run(const CommandLine& cl, const CompetitionInstance& inst, const FormulaInput::ForPmcount& formula) {
    std::string pmcount = locatePmcount();
    std::vector<std::string> args = {pmcount, formula.argument};
    // The side files have no name on disk: nothing is left to remove when
    // pmcount ends, however it ends.
    std::vector<AnonymousFile> files;
    files.reserve(2);
    if (needsProjectionFile(inst))
        args.push_back("-fpv=" + sideFile(files, "pmcount-mcc-proj", projectionFileText(inst)));
    // A weighted problem has a weight file, empty when every weight is 1, so
    // that pmcount's type line says so.
    if (needsWeightFile(inst) || inst.weighted())
        args.push_back("-wFile=" + sideFile(files, "pmcount-mcc-weights", weightFileText(inst)));
    // Weight lines in a file that says it is unweighted are refused; without
    // a type line, lines that leave every weight 1 still make it weighted.
    // The weights are counted as the rationals they write, and the result
    // block is the competition's; the user's options come after, so that
    // -no-exactWeights or -no-mccOutput still win.
    args.push_back("-exactWeights");
    args.push_back("-mccOutput");
    args.insert(args.end(), cl.options.begin(), cl.options.end());
    execPmcount(pmcount, args, formula.stdinFd);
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
        // The run hands the formula on to pmcount, which needs a copy of
        // input that cannot be read twice; --write only reads it.
        FormulaInput input(cl.file, !cl.write);
        CompetitionInstance inst;
        {
            LineSource lines(input.fd(), input.name());
            inst = readCompetitionInstance(lines);
        }
        if (cl.write) {
            writeSideFiles(cl, inst);
            return 0;
        }
        run(cl, inst, input.forPmcount());
    } catch (const McError& e) {
        std::fprintf(stderr, "pmcount-mcc: %s\n", e.what());
        return e.status();
    } catch (const std::exception& e) {
        // Out of memory while reading a huge file, for instance.
        std::fprintf(stderr, "pmcount-mcc: %s\n", e.what());
        return MCC_EXIT_RUN;
    }
}
