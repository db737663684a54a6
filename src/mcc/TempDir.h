#pragma once
// A private temporary directory for the side files of one run: created with
// mkdtemp (mode 0700, so no other user can read or replace the files), and
// removed with its files when the object goes away, when the process ends on
// an error, and from the signal handler when a signal ends it.
#include <string>

namespace pmc {

class TempDir {
public:
    // Creates the directory under $TMPDIR (or /tmp). Throws McError
    // (MCC_EXIT_RUN) when it cannot.
    TempDir();
    ~TempDir() { remove(); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // Path of a file NAME inside the directory, remembered for removal.
    std::string file(const std::string& name);
    // Removes the remembered files and the directory; safe to call twice.
    void remove();

private:
    std::string path_;
};

// Removes whatever the live TempDir holds, using only calls that are safe in
// a signal handler. Does nothing when no TempDir exists.
void removeTempDirFromSignal();

}  // namespace pmc
