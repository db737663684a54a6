#pragma once
// gzip compression of a byte string in memory, to feed the readers the
// compressed form of an input.
#include <zlib.h>

#include <cstdlib>
#include <string>

namespace pmc_fuzz {

inline std::string gzipBytes(const std::string& plain) {
    z_stream z = {};
    // 16 added to the window bits: a gzip wrapper rather than a zlib one.
    // A small window and memory level keep the compressor's tables at a few
    // kB, which matters at thousands of inputs a second.
    if (deflateInit2(&z, 1, Z_DEFLATED, 9 + 16, 1, Z_DEFAULT_STRATEGY) != Z_OK) std::abort();
    std::string out(deflateBound(&z, plain.size()) + 64, '\0');
    z.next_in = (Bytef*)plain.data();
    z.avail_in = (uInt)plain.size();
    z.next_out = (Bytef*)&out[0];
    z.avail_out = (uInt)out.size();
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) std::abort();
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace pmc_fuzz
