#pragma once
// One scratch object per depth of a recursion, created the first time that
// depth is reached and reused by every later call at it, so that a call
// allocates nothing once its depth was visited. Frames are held by pointer:
// a reference to a frame stays valid while deeper frames are created.
#include "mtl/Vec.h"

namespace pmc {

template <class Frame>
class DepthFrames {
    vec<Frame*> frames;  // frames[d]: depth d

public:
    DepthFrames() {}
    DepthFrames(const DepthFrames&) = delete;
    DepthFrames& operator=(const DepthFrames&) = delete;
    ~DepthFrames() {
        for (int i = 0; i < frames.size(); i++) delete frames[i];
    }

    Frame& at(int depth) {
        while (frames.size() <= depth) frames.push(new Frame());
        return *frames[depth];
    }
};

}  // namespace pmc
