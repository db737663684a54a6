#pragma once
// A clause as laid out in the solver's word arena: a two-word header
// (flags and size, then a free 32-bit word), the literals, and an optional
// extra word (activity of a learnt clause, or abstraction of a problem one).
#include <cstdint>

#include "sat/SolverTypes.h"

namespace pmc {

class Clause {
    struct {
        unsigned mark : 2;      // 1 = deleted
        unsigned markView : 1;  // free flag for callers, kept by relocation
        unsigned learnt : 1;
        unsigned has_extra : 1;
        unsigned reloced : 1;   // copied away; data[0] holds the new reference
        unsigned attached : 1;  // hooked into the watcher lists
        unsigned size : 25;
        uint32_t markIdx;  // free word for callers, kept by relocation
    } header;
    union {
        Lit lit;
        float act;
        uint32_t abs;
        CRef rel;
    } data[0];

    friend class ClauseAllocator;

    // Only the allocator builds clauses, in place in the arena.
    template <class Lits>
    Clause(const Lits& ps, bool use_extra, bool learnt) {
        header.mark = 0;
        header.markView = 0;
        header.learnt = learnt;
        header.has_extra = use_extra;
        header.reloced = 0;
        header.attached = 0;
        header.size = ps.size();
        header.markIdx = 0;
        for (int i = 0; i < ps.size(); i++) data[i].lit = ps[i];
        if (header.has_extra) {
            if (header.learnt) data[header.size].act = 0;
            else calcAbstraction();
        }
    }

public:
    void calcAbstraction() {
        uint32_t abstraction = 0;
        for (int i = 0; i < size(); i++) abstraction |= 1u << (var(data[i].lit) & 31);
        data[header.size].abs = abstraction;
    }

    int size() const { return header.size; }
    bool learnt() const { return header.learnt; }
    bool has_extra() const { return header.has_extra; }
    uint32_t mark() const { return header.mark; }
    void mark(uint32_t m) { header.mark = m; }
    bool markView() const { return header.markView; }
    void markView(bool b) { header.markView = b; }
    uint32_t markIdx() const { return header.markIdx; }
    void markIdx(uint32_t m) { header.markIdx = m; }
    bool attached() const { return header.attached; }
    void attached(bool b) { header.attached = b; }
    bool reloced() const { return header.reloced; }
    CRef relocation() const { return data[0].rel; }
    void relocate(CRef c) {
        header.reloced = 1;
        data[0].rel = c;
    }

    Lit& operator[](int i) { return data[i].lit; }
    Lit operator[](int i) const { return data[i].lit; }
    const Lit* lits() const { return &data[0].lit; }
    Lit last() const { return data[header.size - 1].lit; }

    float& activity() { return data[header.size].act; }
    uint32_t abstraction() const { return data[header.size].abs; }
};

static_assert(sizeof(Clause) == 2 * sizeof(uint32_t), "clause header must be two words");

}  // namespace pmc
