#pragma once
// The record of a cube-and-conquer count that lets a run killed part-way be
// started again without counting its finished cubes twice. The first line
// names what was counted (a key hashed from the formula as counted, the
// projection, the weights and every option the count depends on) and the
// split depth; each later line is one finished cube:
//
//   c pmcount checkpoint 1 key=0123456789abcdef0123456789abcdef depth=4
//   5 0.412 1200
//   0 0.530 -3/8
//
// (cube index, seconds it took, its exact count: an integer, or a fraction
// in Float mode). Lines are appended and flushed as cubes finish, so a kill
// leaves at most the last line torn: a line without its line end is ignored
// on reading and cut off before new lines are appended.
#include <gmp.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace pmc {

// Reads a count as a checkpoint line writes it (an optional minus sign,
// digits, optionally '/' and digits) into q, in lowest terms; false when s
// is not one.
bool readExactCount(const std::string& s, mpq_ptr q);

struct FinishedCube {
    long index;
    double seconds;
    std::string count;
};

class Checkpoint {
public:
    // Opens or creates path. A file that exists must hold key: otherwise, or
    // when it cannot be read, written or parsed, the run ends with a message
    // on standard error and status EXIT_CHECKPOINT. depth: the split depth
    // of the run, written in a new file; an existing file's depth replaces
    // it, and must equal it when depthGiven (the user asked for that depth).
    // cubesOf(depth) gives the number of cubes of a depth, to check the
    // indices read.
    Checkpoint(const std::string& path, const std::string& key, int& depth, bool depthGiven,
               const std::function<long(int)>& cubesOf);
    ~Checkpoint();
    Checkpoint(const Checkpoint&) = delete;
    Checkpoint& operator=(const Checkpoint&) = delete;

    // The cubes finished by earlier runs, as read.
    const std::vector<FinishedCube>& finished() const { return done; }
    // Appends one finished cube and flushes; false when the write failed
    // (errno tells why). Not safe for two threads at once: the caller locks.
    bool record(long index, double seconds, const std::string& count);
    const std::string& path() const { return name; }

private:
    std::string name;
    FILE* file = nullptr;
    std::vector<FinishedCube> done;
};

// 32 hexadecimal digits hashed from text (two 64-bit FNV-1a hashes).
std::string checkpointKey(const std::string& text);

}  // namespace pmc
