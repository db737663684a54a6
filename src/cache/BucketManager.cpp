#include "cache/BucketManager.h"

#include <cassert>
#include <cstring>

#include "mtl/Sort.h"

namespace pmc {

// Field width (8, 16 or 32 bits) from the number of bytes needed for x.
static inline int widthFor(uint64_t x) {
    if (x < (1u << 8)) return 8;
    if (x < (1u << 16)) return 16;
    return 32;
}

// The code of literal l in a key: from 1, two per variable by its position
// in the component, the negative literal second.
static inline uint32_t literalCode(uint64_t position, Lit l) { return (uint32_t)(2 * position + sign(l) + 1); }

BucketManager::BucketManager(OccurrenceManagerInterface* occM, int nbClause, int nbVar, int maxSizeClause)
    : occManager(occM), nbClauseCnf(0), nbVarCnf(0), nbRow(0), rowCapacity(0),
      cnfManager(dynamic_cast<CnfOccurrenceManager*>(occM)) {
    updateOccManager(nbClause, nbVar, maxSizeClause);
}

void BucketManager::updateOccManager(int nbClause, int nbVar, int maxSizeClause) {
    nbVarCnf = nbVar;
    nbClauseCnf = nbClause;
    if (maxSizeClause > rowCapacity) rowCapacity = maxSizeClause;

    for (int i = 0; i < distrib.size(); i++) {
        distrib[i].clear();
        distrib[i].capacity(rowReserve());
    }
    while (distrib.size() < nbClause) {
        distrib.push();
        distrib.last().capacity(rowReserve());
    }
    nbRow = 0;

    mustUnMark.capacity(nbClause);
    mapVar.growTo(nbVar + 1, 0);
    markView.growTo(nbClause, false);
    markIdx.growTo(nbClause, -1);

    // A pass splits each live bucket at most once and opens one bucket, and
    // emptied buckets are reused, so 2 per clause plus one is enough.
    int maxBucket = 2 * nbClause + 1;
    vecBucketSortIntervalle.capacity(maxBucket);
    refCutBucket.capacity(maxBucket);
    freeBuckets.capacity(maxBucket);
    cutBuckets.capacity(nbClause);
    lenCursor.growTo(rowCapacity + 1, 0);
}

void BucketManager::initSortBucket() {
    vecBucketSortIntervalle.clear();
    refCutBucket.clear();
    freeBuckets.clear();
    for (int i = 0; i < nbRow; i++) distrib[i].clear();
    nbRow = 0;
}

void BucketManager::resetUnMark() {
    for (int i = 0; i < mustUnMark.size(); i++) markView[mustUnMark[i]] = false;
    mustUnMark.clear();
}

// A bucket with the empty range at `start`; an emptied bucket is reused first.
int BucketManager::openBucket(int start) {
    bucketSortInfo b;
    b.start = b.end = start;
    if (freeBuckets.size() > 0) {
        int k = freeBuckets.last();
        freeBuckets.pop();
        vecBucketSortIntervalle[k] = b;
        return k;
    }
    int k = vecBucketSortIntervalle.size();
    vecBucketSortIntervalle.push(b);
    refCutBucket.push(k);
    return k;
}

vec<Lit>& BucketManager::newRow() {
    // The rows were preallocated for the whole clause store; more rows only
    // appear if the sizes given were too small.
    if (nbRow == distrib.size()) {
        distrib.push();
        distrib.last().capacity(rowReserve());
    }
    return distrib[nbRow++];
}

void BucketManager::createDistribWrTLit(Lit l) {
    vec<int>& clauses = occManager->getVecIdxClause(l);
    int ownBucket = -1;

    for (int i = 0; i < clauses.size(); i++) {
        int c = clauses[i];
        if (occManager->getNbUnsat(c) == 0) continue;  // untouched: known from the variable set alone
        assert(c < nbClauseCnf);

        if (!markView[c]) {
            // First literal of c: a new row behind all earlier ones, in the
            // bucket of the clauses first seen at l.
            markView[c] = true;
            mustUnMark.push(c);
            if (ownBucket == -1) ownBucket = openBucket(nbRow);
            markIdx[c] = ownBucket;
            newRow().push(l);
            vecBucketSortIntervalle[ownBucket].end++;
            continue;
        }

        // The rows of a bucket are identical, so moving c to the front of its
        // bucket is appending l to the bucket's first remaining row and
        // moving the boundary into the split bucket just before it.
        int bkOld = markIdx[c];
        int bkNew = refCutBucket[bkOld];
        if (bkNew == bkOld) {
            bkNew = openBucket(vecBucketSortIntervalle[bkOld].start);
            refCutBucket[bkOld] = bkNew;
            cutBuckets.push(bkOld);
        }
        markIdx[c] = bkNew;
        vecBucketSortIntervalle[bkOld].start++;
        distrib[vecBucketSortIntervalle[bkNew].end].push(l);
        vecBucketSortIntervalle[bkNew].end++;
    }

    // Only the split buckets lost the identity; those fully moved are dead.
    for (int i = 0; i < cutBuckets.size(); i++) {
        int b = cutBuckets[i];
        refCutBucket[b] = b;
        if (vecBucketSortIntervalle[b].start == vecBucketSortIntervalle[b].end) freeBuckets.push(b);
    }
    cutBuckets.clear();
}

void BucketManager::collectDistrib(vec<int>& component) {
    initSortBucket();
    for (int i = 0; i < component.size(); i++) {
        Var v = component[i];
        if (occManager->varIsAssigned(v)) continue;
        createDistribWrTLit(mkLit(v, false));
        createDistribWrTLit(mkLit(v, true));
    }
    resetUnMark();

    // Identical clauses share a bucket: keep one row of each.
    for (int b = 0; b < vecBucketSortIntervalle.size(); b++)
        for (int r = vecBucketSortIntervalle[b].start + 1; r < vecBucketSortIntervalle[b].end; r++)
            distrib[r].clear();
}

namespace {

// Formula fields of W bits (8, 16 or 32) written one after the other into
// words that were zeroed first.
struct FieldWriter {
    uint64_t* words;
    int width;
    int perWordLog;  // log2 of the fields per word
    uint64_t next = 0;
    FieldWriter(uint64_t* w, int W) : words(w), width(W), perWordLog(W == 8 ? 3 : W == 16 ? 2 : 1) {}
    void put(uint64_t value) {
        words[next >> perWordLog] |= value << ((next & ((1u << perWordLog) - 1)) * width);
        next++;
    }
};

}  // namespace

void BucketManager::storeFormula(vec<int>& component, uint64_t* tmpFormula, uint64_t& szTmpFormula) {
    int n = component.size();
    int W = widthFor(4 * (uint64_t)n + 8);
    uint64_t perWord = 64 / W;

    collectDistrib(component);
    szTmpFormula = 0;

    int minLen = 0, maxLen = 0;
    for (int r = 0; r < nbRow; r++) {
        int sz = distrib[r].size();
        if (sz == 0) continue;
        if (minLen == 0 || sz < minLen) minLen = sz;
        if (sz > maxLen) maxLen = sz;
    }
    if (minLen == 0) return;

    for (int i = 0; i < n; i++) mapVar[component[i]] = i;

    // Lay the groups out by length: a marker field (top bit set, then the
    // length) followed by the group's clauses. The first marker carries at
    // most n, so a key whose clauses are all longer than n opens with an
    // empty group.
    lenCursor.growTo(maxLen + 1, 0);
    for (int L = minLen; L <= maxLen; L++) lenCursor[L] = 0;
    for (int r = 0; r < nbRow; r++)
        if (distrib[r].size() > 0) lenCursor[distrib[r].size()]++;

    uint64_t nbField = 0;
    if (n < minLen) nbField++;
    for (int L = minLen; L <= maxLen; L++)
        if (lenCursor[L] > 0) nbField += 1 + lenCursor[L] * L;
    szTmpFormula = (nbField + perWord - 1) / perWord;
    for (uint64_t w = 0; w < szTmpFormula; w++) tmpFormula[w] = 0;

    const uint64_t top = (uint64_t)1 << (W - 1);
    FieldWriter out(tmpFormula, W);
    if (n < minLen) out.put(top + n);
    for (int L = minLen; L <= maxLen; L++) {
        if (lenCursor[L] == 0) continue;
        out.put(top + L);
        uint64_t count = lenCursor[L];
        lenCursor[L] = out.next;  // from here on: the next field of this group
        out.next += count * L;
    }

    for (int r = 0; r < nbRow; r++) {
        vec<Lit>& row = distrib[r];
        int L = row.size();
        if (L == 0) continue;
        out.next = lenCursor[L];
        for (int j = 0; j < L; j++) out.put(literalCode(mapVar[var(row[j])], row[j]));
        lenCursor[L] = out.next;
        row.clear();
    }
}

// The list form: each variable plus one in a W-bit field, from the most
// significant field of each word down; returns the number of words.
template <int W>
static int packList(uint64_t* words, const vec<int>& v) {
    const int k = 64 / W;
    int n = v.size(), nbWord = 0;
    for (int i = 0; i < n; i += k) {
        uint64_t word = 0;
        for (int j = 0; j < k && i + j < n; j++) word |= (uint64_t)(v[i + j] + 1) << (64 - W * (j + 1));
        words[nbWord++] = word;
    }
    return nbWord;
}

int BucketManager::saveDataInfo(uint64_t* tab, vec<int>& v, uint64_t szFormula) {
    int n = v.size();
    uint64_t header = szFormula << 24;

    // Components come sorted; an unsorted list only ever gets the list form,
    // which keeps the order the formula's positions refer to.
    bool increasing = true;
    Var m = -1;
    for (int i = 0; i < n; i++) {
        if (v[i] <= m) increasing = false;
        if (v[i] > m) m = v[i];
    }

    uint64_t top = (uint64_t)m + 1;
    int w = widthFor(top);
    int k = 64 / w;
    uint64_t form = w == 8 ? 2 : w == 16 ? 3 : 4;
    uint64_t P = top / 64 + 1;

    if (increasing && (uint64_t)(n / k) > P) {
        for (uint64_t i = 1; i <= P; i++) tab[i] = 0;
        for (int i = 0; i < n; i++) tab[1 + v[i] / 64] |= (uint64_t)1 << (v[i] % 64);
        tab[0] = header | (P << 4);
        return (int)P + 1;
    }

    int nbWord = w == 8 ? packList<8>(tab + 1, v) : w == 16 ? packList<16>(tab + 1, v) : packList<32>(tab + 1, v);
    tab[0] = header | ((uint64_t)nbWord << 4) | form;
    return nbWord + 1;
}

// Rows in key order: shorter first, then by their codes, smallest first.
bool BucketManager::rowBefore(int a, int b) const {
    int la = rowStart[a + 1] - rowStart[a], lb = rowStart[b + 1] - rowStart[b];
    if (la != lb) return la < lb;
    const uint32_t* x = &rowCodes[rowStart[a]];
    const uint32_t* y = &rowCodes[rowStart[b]];
    for (int i = 0; i < la; i++)
        if (x[i] != y[i]) return x[i] < y[i];
    return false;
}

namespace {

// Writes the formula part from rows already in key order, identical rows
// once: a marker before each length group, then the rows' codes. The first
// marker carries at most n, so a key whose clauses are all longer than n
// opens with an empty group. length(i) and code(i, j) read row i; returns
// the number of words written.
// Zeroes the words the formula part of these rows fills and returns how
// many they are.
template <class Length>
uint64_t clearFormulaWords(uint64_t* words, int n, int W, int nbRows, Length length) {
    uint64_t nbField = n < length(0) ? 1 : 0;
    int lastLen = 0;
    for (int i = 0; i < nbRows; i++) {
        int L = length(i);
        nbField += L + (L != lastLen);
        lastLen = L;
    }
    uint64_t perWord = 64 / W;
    uint64_t nbWords = (nbField + perWord - 1) / perWord;
    for (uint64_t w = 0; w < nbWords; w++) words[w] = 0;
    return nbWords;
}

template <class Length, class Code>
uint64_t writeFormulaRows(uint64_t* words, int n, int W, int nbRows, Length length, Code code) {
    const uint64_t top = (uint64_t)1 << (W - 1);
    uint64_t nbWords = clearFormulaWords(words, n, W, nbRows, length);

    FieldWriter out(words, W);
    if (n < length(0)) out.put(top + n);
    int lastLen = 0;
    for (int i = 0; i < nbRows; i++) {
        int L = length(i);
        if (L != lastLen) out.put(top + L);
        for (int j = 0; j < L; j++) out.put(code(i, j));
        lastLen = L;
    }
    return nbWords;
}

// writeFormulaRows for 8-bit fields and rows packed one per word, on a
// little-endian machine, where field i of the formula part is byte i of its
// words: each row's codes are stored as one 8-byte word, most significant
// code first, and the next row or marker goes right after its last code
// (a row's unused bytes are zero). Near the end of the key, where such a
// store would reach past it, the codes go byte by byte.
uint64_t writePackedRows(uint64_t* words, int n, const uint64_t* rows, int nbRows) {
    auto length = [rows](int i) { return (int)(rows[i] >> 56); };
    uint64_t nbWords = clearFormulaWords(words, n, 8, nbRows, length);

    unsigned char* out = reinterpret_cast<unsigned char*>(words);
    uint64_t pos = 0;
    if (n < length(0)) out[pos++] = (unsigned char)(0x80 + n);
    int lastLen = 0;
    for (int i = 0; i < nbRows; i++) {
        int L = length(i);
        if (L != lastLen) out[pos++] = (unsigned char)(0x80 + L);
        uint64_t codes = __builtin_bswap64(rows[i] << 8);
        if (pos + sizeof codes <= 8 * nbWords) {
            std::memcpy(out + pos, &codes, sizeof codes);
            pos += L;
        } else
            for (int j = 0; j < L; j++, codes >>= 8) out[pos++] = (unsigned char)codes;
        lastLen = L;
    }
    return nbWords;
}

}  // namespace

// Inlined into both callers: it runs once per touched clause of every key.
__attribute__((always_inline)) inline int BucketManager::restrictedCodes(const vec<Lit>& cl, uint32_t* out,
                                                                         int maxCodes) const {
    int L = 0;
    for (int j = 0; j < cl.size(); j++) {
        Lit l = cl[j];
        if (cnfManager->varIsAssigned(var(l))) continue;
        if (L == maxCodes) return -1;
        uint32_t code = literalCode(mapVar[var(l)], l);
        int k = L++;
        while (k > 0 && out[k - 1] > code) {  // clauses are short: insertion sort
            out[k] = out[k - 1];
            k--;
        }
        out[k] = code;
    }
    return L;
}

bool BucketManager::packRows(const vec<int>& touchedClauses) {
    int nbRows = touchedClauses.size();
    packedRows.clear();
    packedRows.capacity(nbRows);
    // The model counter's clauses keep their literals in increasing
    // variable order and a component its variables in increasing order, so
    // the codes come out in increasing order: each goes straight into its
    // byte. A clause whose codes do not come in order (a clause the solver
    // did not sort, a variable twice) has its codes sorted first.
    const lbool* value = cnfManager->currentValues();
    const uint64_t* map = mapVar;
    for (int r = 0; r < nbRows; r++) {
        const vec<Lit>& cl = cnfManager->getClause(touchedClauses[r]);
        uint64_t key = 0;
        int L = 0;
        uint32_t last = 0;  // codes start at 1
        bool inOrder = true;
        for (int j = 0; j < cl.size() && inOrder; j++) {
            Lit l = cl[j];
            if (value[var(l)] != l_Undef) continue;
            uint32_t code = literalCode(map[var(l)], l);
            if (L == 7) return false;
            inOrder = code > last;
            key |= (uint64_t)code << (48 - 8 * L);
            L++;
            last = code;
        }
        if (!inOrder) {
            uint32_t codes[7];
            L = restrictedCodes(cl, codes, 7);
            if (L < 0) return false;
            key = 0;
            for (int j = 0; j < L; j++) key |= (uint64_t)codes[j] << (48 - 8 * j);
        }
        packedRows.push_(key | (uint64_t)L << 56);
    }
    return true;
}

void BucketManager::storeFormulaOfClauses(vec<int>& component, const vec<int>& touchedClauses,
                                          uint64_t* tmpFormula, uint64_t& szTmpFormula) {
    int n = component.size();
    int W = widthFor(4 * (uint64_t)n + 8);
    szTmpFormula = 0;
    int nbRows = touchedClauses.size();
    if (nbRows == 0) return;

    for (int i = 0; i < n; i++) mapVar[component[i]] = i;

    // Common case: 8-bit fields and rows of at most 7 literals. A row packed
    // into one word, its length in the top byte and then its codes from the
    // most significant byte down, compares as a number exactly as rows are
    // ordered in the key: shorter first, then by their codes.
    if (W == 8 && packRows(touchedClauses)) {
        uint64_t* rows = packedRows;
        if (nbRows <= 16) {
            for (int i = 1; i < nbRows; i++) {
                uint64_t x = rows[i];
                int k = i;
                while (k > 0 && rows[k - 1] > x) {
                    rows[k] = rows[k - 1];
                    k--;
                }
                rows[k] = x;
            }
        } else
            sort(rows, nbRows);
        int unique = 0;
        for (int i = 0; i < nbRows; i++)
            if (unique == 0 || rows[i] != rows[unique - 1]) rows[unique++] = rows[i];
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        szTmpFormula = writePackedRows(tmpFormula, n, rows, unique);
#else
        szTmpFormula = writeFormulaRows(
            tmpFormula, n, W, unique, [rows](int i) { return (int)(rows[i] >> 56); },
            [rows](int i, int j) { return (rows[i] >> (48 - 8 * j)) & 0xff; });
#endif
        return;
    }

    // Each touched clause restricted to its unassigned literals, as codes in
    // increasing order, the rows back to back.
    rowCodes.clear();
    rowStart.clear();
    rowOrder.clear();
    for (int r = 0; r < nbRows; r++) {
        const vec<Lit>& cl = cnfManager->getClause(touchedClauses[r]);
        int start = rowCodes.size();
        rowStart.push(start);
        rowOrder.push(r);
        rowCodes.growTo(start + cl.size());
        int L = restrictedCodes(cl, &rowCodes[start], cl.size());
        rowCodes.shrink(cl.size() - L);
    }
    rowStart.push(rowCodes.size());

    // Sorted by a prefix of each row first: its length in the top 16 bits,
    // then as many of its first codes as fit in the 48 bits below (six 8-bit,
    // three 16-bit or one 32-bit code). The prefix only grows along the key
    // order, so sorting by it leaves only runs of equal prefixes to order by
    // the whole rows, and rows with different prefixes differ.
    const int perPrefix = 48 / W;
    rowPrefix.clear();
    rowPrefix.capacity(nbRows);
    bool prefixes = true;
    for (int r = 0; r < nbRows && prefixes; r++) {
        int L = rowStart[r + 1] - rowStart[r];
        if (L > 0xffff) prefixes = false;
        uint64_t p = (uint64_t)L << 48;
        for (int j = 0; j < L && j < perPrefix; j++) p |= (uint64_t)rowCodes[rowStart[r] + j] << (48 - W * (j + 1));
        rowPrefix.push_(((unsigned __int128)p << 64) | (unsigned)r);
    }
    if (prefixes) {
        sort((unsigned __int128*)rowPrefix, nbRows);
        for (int i = 0; i < nbRows; i++) rowOrder[i] = (int)(uint64_t)rowPrefix[i];
        for (int i = 0; i < nbRows;) {
            int j = i + 1;
            while (j < nbRows && (uint64_t)(rowPrefix[j] >> 64) == (uint64_t)(rowPrefix[i] >> 64)) j++;
            if (j - i > 1) sort((int*)rowOrder + i, j - i, [this](int a, int b) { return rowBefore(a, b); });
            i = j;
        }
    } else
        sort((int*)rowOrder, nbRows, [this](int a, int b) { return rowBefore(a, b); });

    int unique = 0;
    for (int i = 0; i < nbRows; i++)
        if (unique == 0 || rowBefore(rowOrder[unique - 1], rowOrder[i])) rowOrder[unique++] = rowOrder[i];
    szTmpFormula = writeFormulaRows(
        tmpFormula, n, W, unique, [this](int i) { return rowStart[rowOrder[i] + 1] - rowStart[rowOrder[i]]; },
        [this](int i, int j) { return (uint64_t)rowCodes[rowStart[rowOrder[i]] + j]; });
}

}  // namespace pmc
