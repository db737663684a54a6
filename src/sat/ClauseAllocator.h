#pragma once
// The solver's clause arena: a word arena that knows the clause layout.
#include <new>

#include "mtl/Alloc.h"
#include "sat/Clause.h"

namespace pmc {

class ClauseAllocator : public RegionAllocator<uint32_t> {
    static uint32_t clauseWord32Size(int size, bool has_extra) {
        return 2 + static_cast<uint32_t>(size) + static_cast<uint32_t>(has_extra);
    }

public:
    // Ask for the extra word (the abstraction) in problem clauses too.
    bool extra_clause_field;

    ClauseAllocator(uint32_t start_cap) : RegionAllocator<uint32_t>(start_cap), extra_clause_field(false) {}
    ClauseAllocator() : RegionAllocator<uint32_t>(0), extra_clause_field(false) {}

    void moveTo(ClauseAllocator& to) {
        to.extra_clause_field = extra_clause_field;
        RegionAllocator<uint32_t>::moveTo(to);
    }

    template <class Lits>
    CRef alloc(const Lits& ps, bool learnt = false) {
        bool use_extra = learnt || extra_clause_field;
        CRef cid = RegionAllocator<uint32_t>::alloc(clauseWord32Size(ps.size(), use_extra));
        new (lea(cid)) Clause(ps, use_extra, learnt);
        return cid;
    }

    Clause& operator[](CRef r) { return reinterpret_cast<Clause&>(RegionAllocator<uint32_t>::operator[](r)); }
    const Clause& operator[](CRef r) const {
        return reinterpret_cast<const Clause&>(RegionAllocator<uint32_t>::operator[](r));
    }
    Clause* lea(CRef r) { return reinterpret_cast<Clause*>(RegionAllocator<uint32_t>::lea(r)); }
    const Clause* lea(CRef r) const { return reinterpret_cast<const Clause*>(RegionAllocator<uint32_t>::lea(r)); }
    CRef ael(const Clause* t) { return RegionAllocator<uint32_t>::ael(reinterpret_cast<const uint32_t*>(t)); }

    void free(CRef cid) {
        Clause& c = operator[](cid);
        RegionAllocator<uint32_t>::free(clauseWord32Size(c.size(), c.has_extra()));
    }

    // Copies the clause at cr into to (once: a second call only follows the
    // forwarding reference) and makes cr the new reference.
    void reloc(CRef& cr, ClauseAllocator& to) {
        Clause& c = operator[](cr);
        if (c.reloced()) {
            cr = c.relocation();
            return;
        }
        cr = to.alloc(c, c.learnt());
        c.relocate(cr);
        Clause& n = to[cr];
        n.mark(c.mark());
        n.attached(c.attached());
        n.markView(c.markView());
        n.markIdx(c.markIdx());
        if (n.learnt()) n.activity() = c.activity();
        else if (n.has_extra()) n.calcAbstraction();
    }
};

}  // namespace pmc
