#pragma once

// What an undoable command keeps of a slideshow: its photos (every field, as copies), its music
// list and its cover index. Giving the state back restores exactly that and re-times.

#include "model/audio_track.h"
#include "model/photo_item.h"

#include <vector>

namespace pictavo {

class Slideshow;

struct SlideshowState {
    std::vector<PhotoItem> photos;
    std::vector<AudioTrack> music;
    int coverIndex = 0;

    static SlideshowState of(const Slideshow& slideshow);
    // Puts the state into the slideshow (the photos keep their identities). The cover picture
    // is left to the caller.
    void restoreInto(Slideshow& slideshow) const;
};

} // namespace pictavo
