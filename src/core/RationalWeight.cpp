#include "core/RationalWeight.h"

#include <cmath>
#include <string>

namespace pmc {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits [first, last) into z; at least one digit.
void digitsInto(const char* first, const char* last, mpz_t z) {
    std::string s(first, last);
    mpz_set_str(z, s.c_str(), 10);
}

struct Integers {
    mpz_t a, b;
    Integers() {
        mpz_init(a);
        mpz_init(b);
    }
    ~Integers() {
        mpz_clear(a);
        mpz_clear(b);
    }
};

}  // namespace

const char* readRationalWeight(const char* text, size_t length, mpq_t out) {
    const char* p = text;
    const char* end = text + length;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    const char* intStart = p;
    while (p < end && isDigit(*p)) p++;
    const char* intEnd = p;
    Integers n;

    if (p < end && *p == '/') {
        // A fraction: digits on both sides, nothing else.
        const char* denStart = ++p;
        while (p < end && isDigit(*p)) p++;
        if (intEnd == intStart || p == denStart || p != end) return "is not a number";
        digitsInto(intStart, intEnd, n.a);
        digitsInto(denStart, p, n.b);
        if (mpz_sgn(n.b) == 0) return "has a zero denominator";
        mpq_set_num(out, n.a);
        mpq_set_den(out, n.b);
        mpq_canonicalize(out);
        if (negative) mpq_neg(out, out);
        return nullptr;
    }

    // A decimal: integral digits, fractional digits, exponent.
    std::string digits(intStart, intEnd);
    long fractionDigits = 0;
    if (p < end && *p == '.') {
        const char* fracStart = ++p;
        while (p < end && isDigit(*p)) p++;
        digits.append(fracStart, p);
        fractionDigits = static_cast<long>(p - fracStart);
    }
    if (digits.empty()) return "is not a number";
    long exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        p++;
        bool expNegative = false;
        if (p < end && (*p == '+' || *p == '-')) expNegative = *p++ == '-';
        const char* expStart = p;
        while (p < end && isDigit(*p)) {
            exponent = exponent * 10 + (*p++ - '0');
            if (exponent > 10 * kMaxWeightExponent) return "has an exponent beyond 100000";
        }
        if (p == expStart) return "is not a number";
        if (expNegative) exponent = -exponent;
    }
    if (p != end) return "is not a number";
    exponent -= fractionDigits;
    // Trailing zeros of the digits move into the exponent, so that a weight
    // written 1000000e-100003 is not refused for its exponent.
    size_t last = digits.find_last_not_of('0');
    if (last == std::string::npos) {
        mpq_set_ui(out, 0, 1);
        return nullptr;
    }
    exponent += static_cast<long>(digits.size() - 1 - last);
    digits.erase(last + 1);
    if (exponent > kMaxWeightExponent || exponent < -kMaxWeightExponent) return "has an exponent beyond 100000";
    mpz_set_str(n.a, digits.c_str(), 10);
    mpz_ui_pow_ui(n.b, 10, static_cast<unsigned long>(exponent < 0 ? -exponent : exponent));
    if (exponent >= 0) {
        mpz_mul(n.a, n.a, n.b);
        mpz_set_ui(n.b, 1);
    }
    mpq_set_num(out, n.a);
    mpq_set_den(out, n.b);
    mpq_canonicalize(out);
    if (negative) mpq_neg(out, out);
    return nullptr;
}

double nearestDouble(mpq_srcptr q) {
    int sign = mpq_sgn(q);
    if (sign == 0) return 0.0;
    Integers t;
    mpz_abs(t.a, mpq_numref(q));
    const mpz_srcptr den = mpq_denref(q);
    // |q| = a / den; scale so that the quotient has exactly 54 bits (53 and
    // a rounding bit), the remainder telling whether anything lies below.
    long shift = 54 - (static_cast<long>(mpz_sizeinbase(t.a, 2)) - static_cast<long>(mpz_sizeinbase(den, 2)));
    for (;;) {
        if (shift >= 0) {
            mpz_mul_2exp(t.b, t.a, static_cast<mp_bitcnt_t>(shift));
            mpz_tdiv_qr(t.b, t.a, t.b, den);
        } else {
            mpz_mul_2exp(t.b, den, static_cast<mp_bitcnt_t>(-shift));
            mpz_tdiv_qr(t.b, t.a, t.a, t.b);
        }
        size_t bits = mpz_sizeinbase(t.b, 2);
        if (bits == 54) break;
        // The size estimate is off by one: redo with the other shift.
        mpz_abs(t.a, mpq_numref(q));
        shift += bits < 54 ? 1 : -1;
    }
    bool sticky = mpz_sgn(t.a) != 0;
    static_assert(sizeof(unsigned long) >= 8, "a 54-bit quotient must fit an unsigned long");
    unsigned long m = mpz_get_ui(t.b);
    bool roundBit = (m & 1) != 0;
    m >>= 1;
    if (roundBit && (sticky || (m & 1))) m++;  // m may reach 2^53: still exact
    double r = std::ldexp(static_cast<double>(m), static_cast<int>(1 - shift));
    return sign < 0 ? -r : r;
}

}  // namespace pmc
