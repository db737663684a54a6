/*
 * Checks parseProjectedVariable, which turns a file of variable numbers, separated by commas or
 * line ends, into one flag per variable. Accepted files are read in the test process and compared
 * as texts of 0 and 1. Refused ones run in a child, because the reader ends the process: status 15
 * if the file cannot be read, 14 if a piece of it is not a valid variable.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "io/Capture.h"
#include "io/ProjectedVariables.h"
#include "io/TempFiles.h"

using namespace pmc;
using namespace pmc_test;

// The flags as a text of 0 and 1, variable 1 first.
static std::string flags(const vec<bool>& p) {
    std::string s;
    for (int i = 0; i < p.size(); i++) s += p[i] ? '1' : '0';
    return s;
}

static std::string readProjected(const std::string& path, int nbVar) {
    vec<bool> p;
    parseProjectedVariable(path.c_str(), nbVar, p);
    return flags(p);
}

TEST(ProjectedVariables, AcceptedFiles) {
    struct Case {
        const char* text;
        const char* flags;
    };
    // All cases have 6 variables, so "1,3\n5" sets the first, third and fifth flag. Order and
    // repetition do not matter. An empty file is valid and projects no variable at all.
    const Case cases[] = {
        {"1,3\n5", "101010"},
        {"1,3\n5\n", "101010"},
        {"  2,\t4\r\n6\r\n", "010101"},  // leading blanks, CR line ends
        {"1 ,2\t, 3 \r\n", "111000"},    // blanks after a number
        {"+2,2,2", "010000"},
        {"3,1,\n", "101000"},  // a comma that ends the line
        {"6", "000001"},
        {"", "000000"},
    };
    for (const Case& c : cases) EXPECT_EQ(readProjected(writeFile("proj.txt", c.text), 6), c.flags) << c.text;
}

TEST(ProjectedVariables, NoFileProjectsEverything) {
    // The opposite of an empty file, although /dev/null has no contents either: the reader cannot
    // tell the two apart by what it reads.
    EXPECT_EQ(readProjected("/dev/null", 4), "1111");
    EXPECT_EQ(readProjected("/dev/null", 0), "");
}

// A mistyped name must not count with no variable projected.
TEST(ProjectedVariables, UnreadableFileEndsWithStatusFifteen) {
    std::string dir = tempPath("proj-dir");
    mkdir(dir.c_str(), 0700);
    struct Case {
        std::string path;
        const char* reason;
    };
    // The reasons are the system's own error texts. The three paths fail at different points, from
    // a name that does not exist to a file that opens normally, and must all end the same way.
    const Case cases[] = {
        {tempPath("no-such.proj"), "No such file or directory"},
        {dir, "Is a directory"},
        {"/proc/self/mem", "Input/output error"},  // opens, but the first read fails
    };
    for (const Case& c : cases) {
        // The flags are dropped; if the reader wrongly returned, the child would end with status 0
        // and the check below would fail.
        Captured r = runCaptured([&] { readProjected(c.path, 3); });
        EXPECT_EQ(r.status, 15) << c.path;
        EXPECT_EQ(r.out, "") << c.path;
        EXPECT_EQ(r.err, "ERROR! Impossible to read the file of projected variables " + c.path + ": " + c.reason + "\n");
    }
}

TEST(ProjectedVariables, BadPiecesEndWithStatusFourteen) {
    struct Case {
        const char* text;
        const char* err;  // after "ERROR! <path>, line "
    };
    // Blanks around a piece are removed first, and what remains must be one number. An empty
    // remainder is refused, so a blank line counts as an error, while a final line end or a comma
    // before it does not. "var 1" does not begin with a number, whereas "1 2 3" and "0x1" do and
    // get the message about commas. 4294967297 would become variable 1 if cut to 32 bits;
    // 2147483647 fits and is refused by the header's 6 variables.
    const Case cases[] = {
        {"1,,2", "1: \"\" is not a variable number.\n"},
        {"1, ,2", "1: \"\" is not a variable number.\n"},
        {"1\n\n2", "2: \"\" is not a variable number.\n"},
        {"1\n \r\n", "2: \"\" is not a variable number.\n"},
        {"\n", "1: \"\" is not a variable number.\n"},
        {",1", "1: \"\" is not a variable number.\n"},
        {"1,x", "1: \"x\" is not a variable number.\n"},
        {"var 1", "1: \"var 1\" is not a variable number.\n"},
        // Anything after the number: several numbers on a line, a typo.
        {"1 2 3", "1: \"1 2 3\" is not one variable number: variables are separated by commas.\n"},
        {"1,2\n3x\r\n", "2: \"3x\" is not one variable number: variables are separated by commas.\n"},
        {"2\t-4", "1: \"2\t-4\" is not one variable number: variables are separated by commas.\n"},
        {"1;2", "1: \"1;2\" is not one variable number: variables are separated by commas.\n"},
        {"0x1", "1: \"0x1\" is not one variable number: variables are separated by commas.\n"},
        {"2\n-", "2: \"-\" is not a variable number.\n"},
        {"0", "1: \"0\" is not a positive variable number.\n"},
        {"1,-3", "1: \"-3\" is not a positive variable number.\n"},
        {"4294967297", "1: \"4294967297\" does not fit in 32 bits.\n"},
        {"1\n2,99999999999999999999\r\n", "2: \"99999999999999999999\" does not fit in 32 bits.\n"},
        {"7", "1: variable 7 is beyond the 6 variables of the header.\n"},
        {"2147483647", "1: variable 2147483647 is beyond the 6 variables of the header.\n"},
    };
    for (const Case& c : cases) {
        std::string path = writeFile("bad.proj", c.text);
        Captured r = runCaptured([&] { readProjected(path, 6); });
        EXPECT_EQ(r.status, 14) << c.text;
        EXPECT_EQ(r.out, "") << c.text;
        EXPECT_EQ(r.err, "ERROR! " + path + ", line " + c.err) << c.text;
    }
}
