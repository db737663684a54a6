// Weights read as the exact rationals their texts write (-exactWeights), and
// fractions read as their nearest double without it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "core/RationalWeight.h"
#include "io/Capture.h"
#include "io/ParserProblem.h"
#include "io/TempFiles.h"

using namespace pmc;
using namespace pmc_test;

namespace {

// The exact weight of literal 1 read from "1 TEXT", as "P/Q", or the error.
Captured readExact(const std::string& text, std::string& path) {
    path = writeFile("exact.w", "1 " + text + "\n");
    return runCaptured([&] {
        vec<double> w;
        ExactWeightList exact;
        ParserProblem::parseWeight(path.c_str(), w, 1, &exact);
        for (const RationalCount& q : exact.values)
            std::printf("%s/%s", numerator(q).str().c_str(), denominator(q).str().c_str());
    });
}

}  // namespace

TEST(ExactWeights, TextsReadAsTheRationalsTheyWrite) {
    struct Case {
        const char* text;
        const char* value;  // "P/Q" in lowest terms, or the message after "weight TEXT of literal 1 "
    };
    const Case cases[] = {
        {"0.3", "3/10"},
        {"1e-3", "1/1000"},
        {"3/7", "3/7"},
        {"-0.5", "-1/2"},
        {"0", "0/1"},
        {"-0", "0/1"},
        {"1.000000001", "1000000001/1000000000"},
        {"2E+5", "200000/1"},
        {"+6/-4", "is not a number."},  // a sign only in front
        {"-6/4", "-3/2"},
        {".5", "1/2"},
        {"5.", "5/1"},
        {"0.12345678901234567890123", "12345678901234567890123/100000000000000000000000"},
        {"1/0", "has a zero denominator."},
        {"0x1p3", "is not a number."},
        {"1/", "is not a number."},
        {".", "is not a number."},
        {"/3", "is not a number."},
        {"1/2/3", "is not a number."},
        {"1.5/2", "is not a number."},
        {"1e", "is not a number."},
        {"inf", "is not a number."},
        {"nan", "is not a number."},
        {"1e100001", "has an exponent beyond 100000."},
        {"1e-999999999999", "has an exponent beyond 100000."},
    };
    for (const Case& c : cases) {
        std::string path;
        Captured r = readExact(c.text, path);
        if (std::string(c.value).find('/') != std::string::npos) {
            EXPECT_EQ(r.status, 0) << c.text << ": " << r.err;
            EXPECT_EQ(r.out.substr(r.out.find('\n') + 1), c.value) << c.text;
        } else {
            EXPECT_EQ(r.status, 13) << c.text;
            EXPECT_EQ(r.err, "ERROR! " + path + ": weight " + c.text + " of literal 1 " + c.value + "\n") << c.text;
        }
    }
    // Trailing zeros of the digits count toward the exponent's limit only
    // after they have moved into it.
    std::string path;
    Captured r = readExact("1000e-100003", path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(r.out.find('\n') + 1), "1/1" + std::string(100000, '0'));
}

// Without -exactWeights a fraction weighs its nearest double; decimals keep
// strtod's reading. The nearest double of a rational, rounded once, agrees
// with strtod on decimals, halfway cases (ties to even) included.
TEST(ExactWeights, NearestDoubleAgreesWithStrtod) {
    std::vector<std::string> texts = {"0.1", "0.3", "1e-300", "2.2250738585072014e-308", "1.7976931348623157e308",
                                      "9007199254740993",  // 2^53 + 1: a tie, to the even 2^53
                                      "9007199254740995",  // 2^53 + 3: a tie, to the even 2^53 + 4
                                      "0.99999999999999999999", "123456789012345678901234567890"};
    std::mt19937_64 rng(41);
    for (int i = 0; i < 2000; i++) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%llu.%llue%d", (unsigned long long)(rng() % 1000000000000ULL),
                      (unsigned long long)(rng() % 100000000000ULL), (int)(rng() % 600) - 300);
        texts.push_back(buf);
    }
    for (const std::string& t : texts) {
        RationalCount q;
        ASSERT_EQ(readRationalWeight(t.data(), t.size(), q.backend().data()), nullptr) << t;
        EXPECT_EQ(nearestDouble(q.backend().data()), std::strtod(t.c_str(), nullptr)) << t;
        RationalCount m = -q;
        EXPECT_EQ(nearestDouble(m.backend().data()), -std::strtod(t.c_str(), nullptr)) << t;
    }
    std::string path = writeFile("fractions.w", "1 1/3 -1 -2/4\n");
    Captured r = runCaptured([&] {
        vec<double> w;
        ParserProblem::parseWeight(path.c_str(), w, 1);
        std::printf("%.17g %.17g", w[0], w[1]);
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(r.out.find('\n') + 1), "0.33333333333333331 -0.5");
}
