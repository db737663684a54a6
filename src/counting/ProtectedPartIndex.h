#pragma once
// Finds the selector of a protected part (a sorted literal sequence) in
// expected constant time, so that cutting 10^5 mixed clauses stays linear.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "mtl/Vec.h"
#include "sat/SolverTypes.h"

namespace pmc {

class ProtectedPartIndex {
    std::unordered_map<std::string, int> index;

    static std::string keyOf(const vec<Lit>& part) {
        return std::string(reinterpret_cast<const char*>(static_cast<const Lit*>(part)), part.size() * sizeof(Lit));
    }

public:
    // Position of the first selector created for this part, or -1.
    int find(const vec<Lit>& part) const {
        auto it = index.find(keyOf(part));
        return it == index.end() ? -1 : it->second;
    }
    void insert(const vec<Lit>& part, int position) { index.emplace(keyOf(part), position); }
};

}  // namespace pmc
