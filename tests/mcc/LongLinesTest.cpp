// Lines pmcount-mcc has no use for (comments, clauses, look-alikes of
// annotations) are skipped without being stored: a gzip file holding one line
// of a hundred megabytes is read in a few megabytes of memory.
#include <gtest/gtest.h>
#include <zlib.h>

#include "McTestUtil.h"

using namespace pmc;
using namespace pmc::mcctest;

namespace {

// TEXT as one gzip member; members written one after the other read back
// as one stream, so a huge text is made from one compressed piece.
std::string gzipMember(const std::string& text) {
    z_stream z{};
    deflateInit2(&z, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, text.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

TEST(McLongLines, SkippedWithoutBeingStored) {
    struct Case {
        const char* name;
        const char* start;  // the long line's first bytes
        const char* piece;  // repeated to make up the rest of it
    };
    const Case cases[] = {
        {"comment", "c ", "comment text "},
        {"clause", "", "1 -2 "},
        {"annotation look-alike", "c p shown ", "1 "},
        {"one long first word", "c", "pshow"},
    };
    const int kMegabytes = 128;
    // The peak memory of a child includes that of this process up to the
    // exec, which sanitizers make large: the long lines are measured against
    // a run on a short file.
    ScratchDir shortDir;
    writeFile(shortDir / "short.cnf", "c p show 1 0\np cnf 2 1\nc short\n1 2 0\nc p show 2 0\n");
    RunResult base = runProgram({PMCOUNT_MCC_BIN, shortDir / "short.cnf", "--write", shortDir.path()});
    ASSERT_EQ(base.exitCode(), 0) << base.err;
    for (const Case& c : cases) {
        std::string piece;
        while (piece.size() < (1u << 20)) piece += c.piece;
        std::string member = gzipMember(piece);
        ScratchDir dir;
        {
            std::ofstream out(dir / "long.cnf.gz", std::ios::binary);
            out << gzipMember(std::string("c p show 1 0\np cnf 2 1\n") + c.start);
            for (int i = 0; i < kMegabytes; i++) out << member;
            // Lines after the long one are still read, with their numbers.
            out << gzipMember("\n1 2 0\nc p show 3 0\n");
        }
        RunResult r = runProgram({PMCOUNT_MCC_BIN, dir / "long.cnf.gz", "--write", dir.path()});
        EXPECT_EQ(r.exitCode(), 40) << c.name;
        EXPECT_EQ(r.err, "pmcount-mcc: " + (dir / "long.cnf.gz") +
                             ":5: projected variable 3 is beyond the 2 variables of the header\n")
            << c.name;
        EXPECT_LT(r.maxRssKb, base.maxRssKb + 32 * 1024) << c.name;
    }
}

}  // namespace
