#include "counting/ResultLines.h"

#include <gmp.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <sstream>

#include "core/ExitStatus.h"
#include "counting/ExactWeights.h"

namespace pmc {

namespace {

// log10 of MANT * 2^EXP2 for 0.5 <= MANT < 1, in "%.16e" form, "-inf" for
// a zero SIGN. Within the range of a double the value is rebuilt exactly and
// handed to log10 whole; beyond it (counts of 2^5000, probabilities of
// 1e-400) the logarithm is the sum of the two parts.
std::string formatLog10(int sign, double mant, long exp2) {
    if (sign == 0) return "-inf";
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

// The type line, the estimate (neglog10 for a negative count) and one or
// more exact lines (each "c s exact arb " + an entry of EXACT).
std::string commentLines(bool projected, bool weighted, int sign, const std::string& estimate,
                         std::initializer_list<std::string> exact) {
    std::string s = "c s type ";
    s += problemType(projected, weighted);
    s += sign < 0 ? "\nc s neglog10-estimate " : "\nc s log10-estimate ";
    s += estimate + "\n";
    for (const std::string& e : exact) s += "c s exact arb " + e + "\n";
    return s;
}

// N = |num| * 10^SHIFT / den rounded to the nearest integer, ties to even
// (SHIFT may be negative).
void roundedScaled(mpz_t n, mpq_srcptr q, long shift) {
    mpz_t num, den, r;
    mpz_init(num);
    mpz_init_set(den, mpq_denref(q));
    mpz_init(r);
    mpz_abs(num, mpq_numref(q));
    mpz_ui_pow_ui(r, 10, static_cast<unsigned long>(shift < 0 ? -shift : shift));
    if (shift >= 0) mpz_mul(num, num, r);
    else mpz_mul(den, den, r);
    mpz_tdiv_qr(n, r, num, den);
    mpz_mul_2exp(r, r, 1);
    int c = mpz_cmp(r, den);
    if (c > 0 || (c == 0 && mpz_odd_p(n))) mpz_add_ui(n, n, 1);
    mpz_clear(num);
    mpz_clear(den);
    mpz_clear(r);
}

std::string mpzText(mpz_srcptr z) {
    std::string text(mpz_sizeinbase(z, 10) + 2, '\0');
    mpz_get_str(&text[0], 10, z);
    text.resize(std::strlen(text.c_str()));
    return text;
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

std::string log10Estimate(const RationalCount& count) {
    mpq_srcptr q = count.backend().data();
    if (mpq_sgn(q) == 0) return "-inf";
    // Rounded once to a double where it is one (then log10 takes it whole,
    // as for the other count types), else from the two parts' logarithms.
    RationalCount a = abs(count);
    double d = nearestDouble(a.backend().data());
    int e = 0;
    if (std::isnormal(d)) {
        double mant = std::frexp(d, &e);
        return formatLog10(1, mant, e);
    }
    long en = 0, ed = 0;
    double mn = mpz_get_d_2exp(&en, mpq_numref(a.backend().data()));
    double md = mpz_get_d_2exp(&ed, mpq_denref(a.backend().data()));
    double mant = std::frexp(mn / md, &e);
    return formatLog10(1, mant, en - ed + e);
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

std::string scientific(const RationalCount& count, int digits) {
    mpq_srcptr q = count.backend().data();
    if (mpq_sgn(q) == 0) return "0e+00";
    // exp10: the decimal exponent of the leading digit, first estimated from
    // the sizes, then corrected until the rounded mantissa has DIGITS digits.
    long exp10 = static_cast<long>(mpz_sizeinbase(mpq_numref(q), 10)) -
                 static_cast<long>(mpz_sizeinbase(mpq_denref(q), 10));
    mpz_t n, low, high;
    mpz_init(n);
    mpz_init(low);
    mpz_init(high);
    mpz_ui_pow_ui(low, 10, static_cast<unsigned long>(digits - 1));
    mpz_mul_ui(high, low, 10);
    for (;;) {
        roundedScaled(n, q, digits - 1 - exp10);
        if (mpz_cmp(n, low) < 0) exp10--;
        else if (mpz_cmp(n, high) > 0) exp10++;
        else break;
    }
    // A mantissa rounded up to 10^DIGITS is 1 followed by zeros.
    if (mpz_cmp(n, high) == 0) {
        mpz_set(n, low);
        exp10++;
    }
    std::string text = mpzText(n);
    mpz_clear(n);
    mpz_clear(low);
    mpz_clear(high);
    size_t last = text.find_last_not_of('0');
    text.erase(last + 1);
    std::string out = mpq_sgn(q) < 0 ? "-" : "";
    out += text[0];
    if (text.size() > 1) out += "." + text.substr(1);
    char exp[32];
    std::snprintf(exp, sizeof exp, "e%+03ld", exp10);
    return out + exp;
}

std::string resultComments(const IntegerCount& count, bool projected, bool weighted) {
    return commentLines(projected, weighted, count.sign(), log10Estimate(count), {"int " + count.str()});
}

std::string resultComments(const FloatCount& count, bool projected, bool weighted) {
    int digits = static_cast<int>(count.precision());
    return commentLines(projected, weighted, count.sign(), log10Estimate(count),
                        {"prec-sci " + scientific(count, digits)});
}

std::string resultComments(const RationalCount& count, int digits, bool projected, bool weighted) {
    mpq_srcptr q = count.backend().data();
    std::string frac = mpzText(mpq_numref(q)) + "/" + mpzText(mpq_denref(q));
    return commentLines(projected, weighted, count.sign(), log10Estimate(count),
                        {"frac " + frac, "prec-sci " + scientific(count, digits)});
}

std::string solutionLine(const IntegerCount& count) { return fixedText(count); }

std::string solutionLine(const FloatCount& count) { return fixedText(count); }

std::string solutionLine(const RationalCount& count) {
    mpz_t n;
    mpz_init(n);
    roundedScaled(n, count.backend().data(), 6);
    std::string text = mpzText(n);
    mpz_clear(n);
    if (text.size() < 7) text.insert(0, 7 - text.size(), '0');
    text.insert(text.size() - 6, ".");
    return std::string("s ") + (count.sign() < 0 ? "-" : "") + text + "\n";
}

namespace {

// The comment lines COMMENTS of COUNT, with its solution line after them,
// or in the competition's form the satisfiability line before them.
template <class T>
std::string block(const T& count, const std::string& comments, const OptionManager& optList, bool satisfiable) {
    if (optList.competitionResult) return (satisfiable ? "s SATISFIABLE\n" : "s UNSATISFIABLE\n") + comments;
    return comments + solutionLine(count);
}

}  // namespace

std::string resultBlock(const IntegerCount& count, const OptionManager& optList, bool satisfiable) {
    bool p = optList.projectedFile, w = optList.weightFile;
    const ExactScale* scale = optList.exactScale;
    if (scale == nullptr) return block(count, resultComments(count, p, w), optList, satisfiable);
    RationalCount exact = exactCount(count, *scale);
    if (scale->integral) {
        IntegerCount whole = numerator(exact);  // the factor of whole weights is whole
        return block(whole, resultComments(whole, p, w), optList, satisfiable);
    }
    return block(exact, resultComments(exact, scale->digits, p, w), optList, satisfiable);
}

std::string resultBlock(const FloatCount& count, const OptionManager& optList, bool satisfiable) {
    return block(count, resultComments(count, optList.projectedFile, optList.weightFile), optList, satisfiable);
}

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
