/*
 * Keeps finished cubes in an append-only text file so that a later run can take them over. The
 * constructor does the whole resume: it reads the file into memory, checks its header against the
 * key and depth, collects the finished cubes, cuts off a torn tail and leaves the file open for
 * appending. From then on record adds a line per cube. Problems found while opening end the
 * process through refuse, whereas a failed record is only reported to the caller.
 */
#include "counting/Checkpoint.h"

#include <gmp.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/ExitStatus.h"

namespace pmc {

static const char* kHeader = "c pmcount checkpoint 1 key=";

[[noreturn]] static void refuse(const std::string& path, const std::string& why) {
    std::fflush(stdout);
    std::fprintf(stderr, "ERROR! Checkpoint %s: %s\n", path.c_str(), why.c_str());
    std::exit(EXIT_CHECKPOINT);
}

// Both halves run over the same bytes and wrap modulo 2^64; they differ in starting value and in
// the constant added at each step of b.
std::string checkpointKey(const std::string& text) {
    uint64_t a = 1469598103934665603ULL, b = 0x84222325cbf29ce4ULL;
    // Unsigned, so a byte of 0x80 or more is not sign-extended into the upper bits.
    for (unsigned char c : text) {
        a = (a ^ c) * 1099511628211ULL;
        b = (b ^ c) * 0x100000001b3ULL + 0x9e3779b97f4a7c15ULL;
    }
    // Zero padding keeps the key at 32 digits without a space, which matters because the header's
    // key is read up to the next space.
    char buf[33];
    std::snprintf(buf, sizeof buf, "%016llx%016llx", (unsigned long long)a, (unsigned long long)b);
    return buf;
}

bool readExactCount(const std::string& s, mpq_ptr q) {
    // The character test comes first because mpq_set_str also accepts white space. A zero
    // denominator must be rejected before mpq_canonicalize, which would divide by it. "6/8"
    // becomes 3/4. After false, q holds no usable value.
    bool ok = !s.empty() && s.find_first_not_of("-0123456789/") == std::string::npos &&
              mpq_set_str(q, s.c_str(), 10) == 0 && mpz_sgn(mpq_denref(q)) != 0;
    if (ok) mpq_canonicalize(q);
    return ok;
}

static bool wellFormedCount(const std::string& s) {
    mpq_t q;
    mpq_init(q);
    bool ok = readExactCount(s, q);
    mpq_clear(q);
    return ok;
}

Checkpoint::Checkpoint(const std::string& path, const std::string& key, int& depth, bool depthGiven,
                       const std::function<long(int)>& cubesOf)
    : name(path) {
    std::string content;
    if (FILE* in = std::fopen(path.c_str(), "rb")) {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) content.append(buf, n);
        bool failed = std::ferror(in) != 0;
        std::fclose(in);
        if (failed) refuse(path, std::string("cannot be read: ") + std::strerror(errno));
    } else if (errno != ENOENT) {
        refuse(path, std::string("cannot be opened: ") + std::strerror(errno));
    }

    size_t keep = 0;  // bytes of whole lines
    if (!content.empty()) {
        size_t end = content.find('\n');
        if (end == std::string::npos) {
            // Only a torn header: nothing was counted yet.
            content.clear();
        } else {
            std::string header = content.substr(0, end);
            size_t k = std::strlen(kHeader);
            if (header.compare(0, k, kHeader) != 0)
                refuse(path, "is not a pmcount checkpoint (its first line is not \"" + std::string(kHeader) +
                                 "...\")");
            // Without a space after the key, find gives npos and substr simply takes the rest of
            // the line.
            std::string fileKey = header.substr(k, header.find(' ', k) - k);
            int fileDepth = -1;
            size_t d = header.find(" depth=");
            if (d != std::string::npos) fileDepth = std::atoi(header.c_str() + d + 7);
            if (fileKey != key)
                refuse(path, "was written for another formula, projection, weights or options; remove it or "
                             "name another file");
            if (fileDepth < 0) refuse(path, "its first line has no split depth");
            if (depthGiven && depth != fileDepth)
                refuse(path, "was written with split depth " + std::to_string(fileDepth) + ", not " +
                                 std::to_string(depth));
            // Changes the caller's variable, and must precede cubesOf, so that indices are checked
            // against the file's own split.
            depth = fileDepth;
            long cubes = cubesOf(depth);
            std::vector<char> seen(cubes, 0);
            size_t pos = end + 1;
            int lineNo = 1;
            keep = pos;
            while (pos < content.size()) {
                size_t e = content.find('\n', pos);
                // keep stays at the end of the last whole line: with a 68-byte header, a 13-byte
                // cube line and a torn "0 0.5", it is 81 of 86 bytes.
                if (e == std::string::npos) break;  // torn: ignored and cut off
                lineNo++;
                std::string line = content.substr(pos, e - pos);
                long index;
                double seconds;
                FinishedCube fc;
                // In "5 0.412 1200" the spaces are at 1 and 7, so the count starts at 8. A missing
                // first space makes sp2 npos too.
                size_t sp1 = line.find(' '), sp2 = sp1 == std::string::npos ? sp1 : line.find(' ', sp1 + 1);
                if (sp2 == std::string::npos || std::sscanf(line.c_str(), "%ld %lf", &index, &seconds) != 2 ||
                    index < 0 || index >= cubes || !wellFormedCount(line.substr(sp2 + 1)))
                    refuse(path, "line " + std::to_string(lineNo) + " is not \"CUBE SECONDS COUNT\"");
                // The first line for a cube wins; a repeat would otherwise enter done twice.
                if (!seen[index]) {
                    seen[index] = 1;
                    fc.index = index;
                    fc.seconds = seconds;
                    fc.count = line.substr(sp2 + 1);
                    done.push_back(fc);
                }
                pos = e + 1;
                keep = pos;
            }
        }
    }

    // Covers a missing file, an empty one and a torn header, which "wb" overwrites.
    if (content.empty()) {
        file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) refuse(path, std::string("cannot be created: ") + std::strerror(errno));
        std::fprintf(file, "%s%s depth=%d\n", kHeader, key.c_str(), depth);
    } else {
        // Must happen before anything is appended, or the next record would be glued to the torn
        // one and make an unreadable line.
        if (keep < content.size() && truncate(path.c_str(), (off_t)keep) != 0)
            refuse(path, std::string("cannot be cut to its whole lines: ") + std::strerror(errno));
        file = std::fopen(path.c_str(), "ab");
        if (file == nullptr) refuse(path, std::string("cannot be opened for writing: ") + std::strerror(errno));
    }
    if (std::fflush(file) != 0) refuse(path, std::string("cannot be written: ") + std::strerror(errno));
}

Checkpoint::~Checkpoint() {
    if (file != nullptr) std::fclose(file);
}

bool Checkpoint::record(long index, double seconds, const std::string& count) {
    // The time is rounded to milliseconds, but the count is written as given, so it must have the
    // form readExactCount accepts or the next run refuses the file.
    if (std::fprintf(file, "%ld %.3f %s\n", index, seconds, count.c_str()) < 0) return false;
    return std::fflush(file) == 0;
}

}  // namespace pmc
