#include "counting/ExactWeights.h"

#include "counting/WeightProduct.h"

namespace pmc {

namespace {

// True when z is exactly a double (an integer of up to 53 significant bits
// and below 2^1024).
bool fitsDouble(mpz_srcptr z) {
    if (mpz_sgn(z) == 0) return true;
    size_t bits = mpz_sizeinbase(z, 2);
    if (bits > 1023) return false;
    return bits - mpz_scan1(z, 0) <= 53;
}

}  // namespace

bool scaleExactWeights(const ExactWeightList& weights, const vec<bool>& isProjectedVar, vec<double>& weightLit,
                       ExactScale& scale, ExactScaleFailure& failure) {
    const int nbVar = isProjectedVar.size();
    // The last entry of each literal, -1 for a literal of weight 1.
    vec<int> last(2 * nbVar, -1);
    scale.integral = true;
    for (size_t i = 0; i < weights.codes.size(); i++) last[weights.codes[i]] = (int)i;
    // Whole weights as finally set (a later entry replaces an earlier one).
    for (int c = 0; c < last.size(); c++)
        if (last[c] >= 0 && mpz_cmp_ui(mpq_denref(weights.values[last[c]].backend().data()), 1) != 0)
            scale.integral = false;
    weightLit.clear();
    weightLit.growTo(2 * nbVar, 1.0);
    WeightProduct<IntegerCount> numerators, denominators;
    IntegerCount g, l, a, b;
    const RationalCount one = 1;
    for (int v = 0; v < nbVar; v++) {
        if (!isProjectedVar[v] || (last[2 * v] < 0 && last[2 * v + 1] < 0)) continue;
        mpq_srcptr pos = (last[2 * v] < 0 ? one : weights.values[last[2 * v]]).backend().data();
        mpq_srcptr neg = (last[2 * v + 1] < 0 ? one : weights.values[last[2 * v + 1]]).backend().data();
        mpz_ptr gz = g.backend().data(), lz = l.backend().data();
        mpz_ptr az = a.backend().data(), bz = b.backend().data();
        mpz_gcd(gz, mpq_numref(pos), mpq_numref(neg));
        mpz_lcm(lz, mpq_denref(pos), mpq_denref(neg));
        if (mpz_sgn(gz) == 0) mpz_set_ui(gz, 1);  // both weights 0: integer weights 0 and 0
        // a = pos * l / g, b = neg * l / g: whole numbers, coprime.
        mpz_divexact(az, lz, mpq_denref(pos));
        mpz_mul(az, az, mpq_numref(pos));
        mpz_divexact(az, az, gz);
        mpz_divexact(bz, lz, mpq_denref(neg));
        mpz_mul(bz, bz, mpq_numref(neg));
        mpz_divexact(bz, bz, gz);
        if (!fitsDouble(az) || !fitsDouble(bz)) {
            failure.var = v;
            return false;
        }
        weightLit[2 * v] = mpz_get_d(az);
        weightLit[2 * v + 1] = mpz_get_d(bz);
        numerators.add(g);
        denominators.add(l);
    }
    IntegerCount num = 1, den = 1;
    numerators.multiplyInto(num);
    denominators.multiplyInto(den);
    mpq_ptr f = scale.factor.backend().data();
    mpz_swap(mpq_numref(f), num.backend().data());
    mpz_swap(mpq_denref(f), den.backend().data());
    mpq_canonicalize(f);
    return true;
}

RationalCount exactCount(const IntegerCount& count, const ExactScale& scale) {
    return RationalCount(count) * scale.factor;
}

}  // namespace pmc
