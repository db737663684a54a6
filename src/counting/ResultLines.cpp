#include "counting/ResultLines.h"

#include <gmp.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "core/ExitStatus.h"

namespace pmc {

namespace {

// log10 of MANT * 2^EXP2 for 0.5 <= MANT < 1, in "%.16e" form. Within the
// range of a double the value is rebuilt exactly and handed to log10 whole;
// beyond it (counts of 2^5000, probabilities of 1e-400) the logarithm is
// the sum of the two parts.
std::string formatLog10(int sign, double mant, long exp2) {
    if (sign == 0) return "-inf";
    if (sign < 0) return "nan";
    double value;
    if (exp2 > -1000 && exp2 < 1000) {
        value = std::log10(std::ldexp(mant, static_cast<int>(exp2)));
    } else {
        const double log10of2 = 0.301029995663981195213738894724493027;
        value = std::log10(mant) + static_cast<double>(exp2) * log10of2;
    }
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.16e", value);
    return buf;
}

std::string commentLines(bool projected, bool weighted, const std::string& estimate, const std::string& exact) {
    std::string s = "c s type ";
    s += problemType(projected, weighted);
    s += "\nc s log10-estimate " + estimate + "\n";
    s += "c s exact arb " + exact + "\n";
    return s;
}

template <class T>
std::string fixedText(const T& count) {
    std::ostringstream text;
    text << std::fixed << count;
    return "s " + text.str() + "\n";
}

}  // namespace

const char* problemType(bool projected, bool weighted) {
    if (projected) return weighted ? "pwmc" : "pmc";
    return weighted ? "wmc" : "mc";
}

std::string log10Estimate(const IntegerCount& count) {
    mpz_srcptr z = count.backend().data();
    long exp2 = 0;
    double mant = std::fabs(mpz_get_d_2exp(&exp2, z));
    return formatLog10(mpz_sgn(z), mant, exp2);
}

std::string log10Estimate(const FloatCount& count) {
    mpf_srcptr f = count.backend().data();
    long exp2 = 0;
    double mant = std::fabs(mpf_get_d_2exp(&exp2, f));
    return formatLog10(mpf_sgn(f), mant, exp2);
}

std::string scientific(const FloatCount& count, int digits) {
    mpf_srcptr f = count.backend().data();
    if (mpf_sgn(f) == 0) return "0e+00";
    mp_exp_t exp10 = 0;
    // The digits of 0.DDD * 10^exp10, rounded to DIGITS, trailing zeros
    // dropped, with a leading '-' for a negative value.
    char* raw = mpf_get_str(nullptr, &exp10, 10, static_cast<size_t>(digits), f);
    std::string text(raw);
    void (*freeFunc)(void*, size_t);
    mp_get_memory_functions(nullptr, nullptr, &freeFunc);
    freeFunc(raw, text.size() + 1);

    std::string out;
    size_t first = 0;
    if (text[0] == '-') {
        out = "-";
        first = 1;
    }
    out += text[first];
    if (text.size() > first + 1) out += "." + text.substr(first + 1);
    char exp[32];
    std::snprintf(exp, sizeof exp, "e%+03ld", static_cast<long>(exp10) - 1);
    return out + exp;
}

std::string resultComments(const IntegerCount& count, bool projected, bool weighted) {
    return commentLines(projected, weighted, log10Estimate(count), "int " + count.str());
}

std::string resultComments(const FloatCount& count, bool projected, bool weighted) {
    int digits = static_cast<int>(count.precision());
    return commentLines(projected, weighted, log10Estimate(count), "prec-sci " + scientific(count, digits));
}

std::string solutionLine(const IntegerCount& count) { return fixedText(count); }

std::string solutionLine(const FloatCount& count) { return fixedText(count); }

void writeResult(const std::string& text) {
    errno = 0;
    std::fwrite(text.data(), 1, text.size(), stdout);
    // A result that did not reach its destination (a full disk, a closed
    // pipe) must not end in status 0: the caller would take the missing
    // line, or a truncated report, for a success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) outputFailed(errno);
}

void outputFailed(int err) {
    std::fprintf(stderr, "ERROR! Cannot write the result to standard output: %s\n",
                 err != 0 ? std::strerror(err) : "write error");
    std::exit(EXIT_OUTPUT_ERROR);
}

void checkStandardOutput() {
    // A closed descriptor 1 would be taken by the next file opened (the
    // formula), and the report written into it or lost.
    if (fcntl(STDOUT_FILENO, F_GETFD) == -1) outputFailed(errno);
}

}  // namespace pmc
