#pragma once
// One bucket of the clause refinement of the key builder: a half-open range
// of rows whose contents are identical so far.

namespace pmc {

struct bucketSortInfo {
    int start;
    int end;
};

}  // namespace pmc
