#include "mcc/TempDir.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "mcc/McError.h"

namespace pmc {

namespace {

// The paths are copied into fixed buffers so that the signal handler can
// read them without allocating. A slot becomes visible to the handler only
// once its text is complete (the count is raised after the copy).
const int kMaxFiles = 4;
const size_t kMaxPath = 4096;
char g_dir[kMaxPath];
char g_files[kMaxFiles][kMaxPath];
volatile sig_atomic_t g_haveDir = 0;
volatile sig_atomic_t g_nbFiles = 0;

void removeRegistered() {
    for (int i = 0; i < g_nbFiles; i++) unlink(g_files[i]);
    if (g_haveDir) rmdir(g_dir);
}

}  // namespace

void removeTempDirFromSignal() { removeRegistered(); }

TempDir::TempDir() {
    if (g_haveDir) throw McError(MCC_EXIT_RUN, "only one temporary directory at a time");
    const char* base = std::getenv("TMPDIR");
    if (base == nullptr || *base == '\0') base = "/tmp";
    std::string tmpl = std::string(base) + "/pmcount-mcc.XXXXXX";
    if (tmpl.size() + 64 >= kMaxPath) throw McError(MCC_EXIT_RUN, "temporary directory path too long: " + tmpl);
    // Signals wait until the directory is known to the handler, so none can
    // end the process between its creation and its registration.
    sigset_t all, old;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old);
    std::strcpy(g_dir, tmpl.c_str());
    bool made = mkdtemp(g_dir) != nullptr;
    int err = errno;
    if (made) g_haveDir = 1;
    sigprocmask(SIG_SETMASK, &old, nullptr);
    if (!made)
        throw McError(MCC_EXIT_RUN, "cannot create a temporary directory in " + std::string(base) + ": " +
                                        std::strerror(err));
    path_ = g_dir;
}

std::string TempDir::file(const std::string& name) {
    std::string p = path_ + "/" + name;
    if (g_nbFiles >= kMaxFiles || p.size() >= kMaxPath) throw McError(MCC_EXIT_RUN, "too many temporary files");
    std::strcpy(g_files[g_nbFiles], p.c_str());
    g_nbFiles = g_nbFiles + 1;
    return p;
}

void TempDir::remove() {
    if (!g_haveDir) return;
    // Keep signals out while the table is torn down, so that a handler never
    // sees a half-cleared table.
    sigset_t all, old;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old);
    removeRegistered();
    g_nbFiles = 0;
    g_haveDir = 0;
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace pmc
