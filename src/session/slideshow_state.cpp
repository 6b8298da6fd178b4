#include "session/slideshow_state.h"

#include "model/slideshow.h"

#include <memory>

namespace pictavo {

SlideshowState SlideshowState::of(const Slideshow& slideshow)
{
    SlideshowState state;
    state.photos.reserve(static_cast<std::size_t>(slideshow.photoCount()));
    for (int i = 0; i < slideshow.photoCount(); ++i)
        state.photos.push_back(*slideshow.photo(i));
    state.music = slideshow.music();
    state.coverIndex = slideshow.coverIndex();
    return state;
}

void SlideshowState::restoreInto(Slideshow& slideshow) const
{
    std::vector<std::unique_ptr<PhotoItem>> restored;
    restored.reserve(photos.size());
    for (const PhotoItem& photo : photos)
        restored.push_back(std::make_unique<PhotoItem>(photo));
    slideshow.replacePhotos(std::move(restored), coverIndex);
    slideshow.music() = music;
}

} // namespace pictavo
