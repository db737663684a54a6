#pragma once
// A file with no name in any directory: it goes away with its last
// descriptor, so nothing is left to remove however the process ends, kill -9
// included.
#include <cstddef>
#include <string>
#include <utility>

namespace pmc {

class AnonymousFile {
public:
    // A file in memory (memfd_create), or on disk as onDisk() makes it where
    // memory files are not available. Its descriptor stays open across exec,
    // so that the program this process becomes can open it as /dev/fd/N
    // (which on Linux opens the file anew, from offset 0).
    static AnonymousFile inMemory(const char* name);
    // A file in $TMPDIR, or /tmp: made with O_TMPFILE, or, on file systems
    // without it, with mkstemp and unlinked at once. Closed on exec.
    // Both throw McError (MCC_EXIT_RUN) when the file cannot be made.
    static AnonymousFile onDisk();

    AnonymousFile(AnonymousFile&& other) noexcept : fd_(other.fd_), where_(std::move(other.where_)) { other.fd_ = -1; }
    AnonymousFile& operator=(AnonymousFile&&) = delete;
    AnonymousFile(const AnonymousFile&) = delete;
    AnonymousFile& operator=(const AnonymousFile&) = delete;
    ~AnonymousFile();

    int fd() const { return fd_; }
    // Appends SIZE bytes at DATA. Throws McError (MCC_EXIT_RUN) when they
    // cannot all be written (a full disk, say).
    void write(const char* data, size_t size);
    // Back to the start, for whoever reads the descriptor next.
    void rewind();

private:
    AnonymousFile(int fd, std::string where) : fd_(fd), where_(std::move(where)) {}

    int fd_;
    std::string where_;  // "a temporary file in DIR", for messages
};

}  // namespace pmc
