#pragma once
// How good a bisection is: first how far it exceeds the weight limit, then its
// cut, then how unequal its two parts are. Smaller is better on each count.

namespace pmc {

struct BisectionQuality {
    long long overweight = 0;
    int cut = 0;
    long long imbalance = 0;

    BisectionQuality() {}
    BisectionQuality(int cut_, long long w0, long long w1, long long limit) : cut(cut_) {
        overweight = (w0 > limit ? w0 - limit : 0) + (w1 > limit ? w1 - limit : 0);
        imbalance = w0 > w1 ? w0 - w1 : w1 - w0;
    }

    bool betterThan(const BisectionQuality& o) const {
        if (overweight != o.overweight) return overweight < o.overweight;
        if (cut != o.cut) return cut < o.cut;
        return imbalance < o.imbalance;
    }
};

}  // namespace pmc
