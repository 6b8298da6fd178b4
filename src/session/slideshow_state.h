#pragma once

// What an undoable command keeps of a slideshow: its photos (every field, as copies; the starts
// are made afresh from the durations when the state is given back), its music list and its
// cover index. Giving the state back restores exactly that and re-times. States
// share the copies of photos that are equal, so that a history of steps that each change a few
// photos holds each unchanged photo once.

#include "model/audio_track.h"
#include "model/photo_item.h"

#include <memory>
#include <vector>

namespace pictavo {

class Slideshow;

struct SlideshowState {
    std::vector<std::shared_ptr<const PhotoItem>> photos;
    std::vector<AudioTrack> music;
    int coverIndex = 0;

    // The state of the slideshow; photos equal to one that sharing holds take its copy.
    static SlideshowState of(const Slideshow& slideshow, const SlideshowState* sharing = nullptr);
    // Puts the state into the slideshow (the photos keep their identities). The cover picture
    // is left to the caller.
    void restoreInto(Slideshow& slideshow) const;
};

} // namespace pictavo
