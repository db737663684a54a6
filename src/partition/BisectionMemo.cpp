/*
 * Flattens the parameters and hypergraph into a row of ints, hashes it to one slot and compares
 * word by word, so a hash collision is a miss, not a wrong answer. After a miss, store relies on
 * the key, slot and cell count left by find, so no other find may come between them.
 */
#include "partition/BisectionMemo.h"

namespace pmc {

bool BisectionMemo::find(const BisectionParameters& params, int nbCells, int nbNets, const int* cwghts,
                         const int* xpins, const int* pins, int* partvec, int* cut, int* nbLevels) {
    if (slots.size() == 0) slots.growTo(kSlots);
    int nbPins = nbNets > 0 ? xpins[nbNets] - xpins[0] : 0;
    key.clear();
    key.capacity(16 + nbCells + nbNets + 1 + nbPins);
    key.push_(params.cutType);
    key.push_(params.preset);
    key.push_(params.nbParts);
    key.push_(params.seed);
    key.push_(params.maxPartPercent);
    key.push_(params.coarsestSize);
    key.push_(params.nbInitialTries);
    key.push_(params.nbRefinePasses);
    key.push_(params.nbRuns);
    key.push_(nbCells);
    key.push_(nbNets);
    for (int c = 0; c < nbCells; c++) key.push_(cwghts[c]);
    // Offsets are relative to xpins[0]: {5, 7, 10} gives 0, 2, 5, so equal nets match wherever
    // their pins start.
    for (int n = 0; n <= nbNets && nbNets > 0; n++) key.push_(xpins[n] - xpins[0]);
    for (int i = 0; i < nbPins; i++) key.push_(pins[xpins[0] + i]);

    uint64_t h = 0x9E3779B97F4A7C15ULL;
    for (int i = 0; i < key.size(); i++) h = (h ^ (uint32_t)key[i]) * 0xFF51AFD7ED558CCDULL;
    // Folds high bits into the low ones, the only bits the slot mask keeps.
    h ^= h >> 29;
    lastSlot = (int)(h & (kSlots - 1));
    lastCells = nbCells;

    const vec<int>& s = slots[lastSlot];
    // Also rejects a slot never filled, whose size is 0.
    if (s.size() != key.size() + nbCells + 2) return false;
    for (int i = 0; i < key.size(); i++)
        if (s[i] != key[i]) return false;
    for (int c = 0; c < nbCells; c++) partvec[c] = s[key.size() + c];
    *cut = s[key.size() + nbCells];
    *nbLevels = s[key.size() + nbCells + 1];
    return true;
}

void BisectionMemo::store(const int* partvec, int cut, int nbLevels) {
    if (lastSlot < 0) return;
    // The key moves into the slot; the slot's old storage becomes the
    // scratch of the next find.
    vec<int>& s = slots[lastSlot];
    s.swap(key);
    s.capacity(s.size() + lastCells + 2);
    for (int c = 0; c < lastCells; c++) s.push_(partvec[c]);
    s.push_(cut);
    s.push_(nbLevels);
    // key now holds the slot's former content, so another store must do nothing until the next
    // find.
    lastSlot = -1;
}

void BisectionMemo::release() {
    slots.clear(true);
    key.clear(true);
    lastSlot = -1;
}

}  // namespace pmc
