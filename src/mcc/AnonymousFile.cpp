/*
 * Creates files that no directory entry leads to and hands them out as move-only owners of a
 * descriptor. The memory variant falls back to the disk one, and both end in an object whose
 * destructor closes the descriptor. Writing advances the file offset, so a writer must rewind
 * before someone reads through the same descriptor.
 */
#include "mcc/AnonymousFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "mcc/McError.h"

namespace pmc {

AnonymousFile AnonymousFile::inMemory(const char* name) {
    int fd = memfd_create(name, 0);
    if (fd >= 0) return AnonymousFile(fd, "a memory file");
    // Kernels or sandboxes without memory files: the same on disk.
    AnonymousFile file = onDisk();
    // The descriptor from onDisk() is closed on exec, while memfd_create with flags 0 gives one
    // that is not. Clearing the flag makes the fallback behave like the memory file.
    int flags = fcntl(file.fd_, F_GETFD);
    if (flags < 0 || fcntl(file.fd_, F_SETFD, flags & ~FD_CLOEXEC) != 0)
        throw McError(MCC_EXIT_RUN, "cannot keep " + file.where_ + " open: " + std::strerror(errno));
    return file;
}

AnonymousFile AnonymousFile::onDisk() {
    const char* dir = std::getenv("TMPDIR");
    if (dir == nullptr || *dir == '\0') dir = "/tmp";
    std::string where = std::string("a temporary file in ") + dir;
    int fd = open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return AnonymousFile(fd, where);

    std::string path = std::string(dir) + "/pmcount-mcc.XXXXXX";
    // The name exists only between mkstemp and unlink; signals wait until it
    // is gone, so that none ends the process with the file left behind.
    sigset_t all, old;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old);
    fd = mkostemp(&path[0], O_CLOEXEC);
    // unlink and sigprocmask may overwrite errno, so the result of mkostemp is saved before they
    // run.
    int err = errno;
    if (fd >= 0) unlink(path.c_str());
    sigprocmask(SIG_SETMASK, &old, nullptr);
    if (fd < 0) throw McError(MCC_EXIT_RUN, "cannot create " + where + ": " + std::strerror(err));
    return AnonymousFile(fd, where);
}

AnonymousFile::~AnonymousFile() {
    if (fd_ >= 0) close(fd_);
}

void AnonymousFile::write(const char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd_, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so it is reported as a full disk instead of
            // looping forever.
            int err = n < 0 ? errno : ENOSPC;
            throw McError(MCC_EXIT_RUN, "cannot write " + where_ + ": " + std::strerror(err));
        }
        done += static_cast<size_t>(n);
    }
}

void AnonymousFile::rewind() {
    if (lseek(fd_, 0, SEEK_SET) != 0)
        throw McError(MCC_EXIT_RUN, "cannot rewind " + where_ + ": " + std::strerror(errno));
}

}  // namespace pmc
