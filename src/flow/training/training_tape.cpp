#include "flow/training/training_tape.h"

#include <algorithm>

namespace vk {

void TrainingTape::clear() {
    frames_.clear();
    length_ = 0.0;
}

bool TrainingTape::record(float dt, const Values& values) {
    if (full()) return false;
    // A frame of a held game lasts nothing and no playback could find it:
    // not kept, so holding the game while recording costs no memory.
    if (!(dt > 0.f)) return true;
    frames_.push_back({length_, dt, values});
    length_ += dt;
    return true;
}

bool TrainingTape::at(double t, Values& out) const {
    if (frames_.empty() || t < 0.0 || t >= length_) return false;
    // The last frame that starts at or before t.
    auto it = std::upper_bound(frames_.begin(), frames_.end(), t,
                               [](double v, const Frame& f) { return v < f.start; });
    if (it == frames_.begin()) return false;
    --it;
    out = it->values;
    return true;
}

}  // namespace vk
