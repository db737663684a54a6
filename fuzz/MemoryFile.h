#pragma once
// A fuzz input as a file the readers can open by name: an anonymous
// in-memory file, named through /proc/self/fd. No file system is touched,
// so millions of inputs leave nothing behind.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace pmc_fuzz {

class MemoryFile {
public:
    MemoryFile(const void* data, size_t size) : fd(memfd_create("pmc-fuzz", 0)) {
        if (fd < 0) std::abort();
        const char* p = static_cast<const char*>(data);
        while (size > 0) {
            ssize_t n = write(fd, p, size);
            if (n <= 0) std::abort();
            p += n;
            size -= (size_t)n;
        }
        lseek(fd, 0, SEEK_SET);
        path_ = "/proc/self/fd/" + std::to_string(fd);
    }
    explicit MemoryFile(const std::string& s) : MemoryFile(s.data(), s.size()) {}
    ~MemoryFile() { close(fd); }

    const char* path() const { return path_.c_str(); }
    int descriptor() const { return fd; }

private:
    int fd;
    std::string path_;

    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
};

}  // namespace pmc_fuzz
