#pragma once
// A formula whose component cache cannot hold its first key: the cache
// keeps room for twice (clauses x longest clause) formula words past its
// keys, and 16401 clauses with one of 131073 literals need more than 2^32
// words, past what its 32-bit indices reach. The count then ends at its
// first key with "Memory out bufferFormula N" (N: the bytes of the array it
// cannot have): status 30 for the program, ErrorCode::CacheMemory for the
// library. The array is refused by its index range, not by a failed
// allocation, so the run is short and small (about 100 MB). The
// formula is the clause of variables 1 to 131073 and a chain of 16400
// clauses (x, x + 1) over the next 16401 variables; every variable is
// projected and none is fixed, so the counter gets them as they are
// (counted without preprocessing). A cube of a split on chain variables
// keeps the long clause and all but two of the others: over 2^32 words too.
#include <string>
#include <vector>

namespace testutil {

const int kBeyondIndexRangeVariables = 131073 + 16401;
// The whole formula's message: 4101 steps of 2^20 words.
const char* const kBeyondIndexRangeMessage = "Memory out bufferFormula 34401681408";

inline std::vector<std::vector<int> > beyondIndexRangeClauses() {
    std::vector<std::vector<int> > clauses;
    std::vector<int> all;
    for (int v = 1; v <= 131073; v++) all.push_back(v);
    clauses.push_back(all);
    for (int v = 131074; v < kBeyondIndexRangeVariables; v++) clauses.push_back({v, v + 1});
    return clauses;
}

// The same formula as DIMACS text.
inline std::string beyondIndexRangeDimacs() {
    std::vector<std::vector<int> > clauses = beyondIndexRangeClauses();
    std::string text =
        "p cnf " + std::to_string(kBeyondIndexRangeVariables) + " " + std::to_string(clauses.size()) + "\n";
    for (const std::vector<int>& c : clauses) {
        for (int l : c) text += std::to_string(l) + " ";
        text += "0\n";
    }
    return text;
}

}  // namespace testutil
