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
    const PhotoItem* oldCover =
        slideshow.photoCount() > 0 && slideshow.coverIndex() < slideshow.photoCount()
            ? slideshow.photo(slideshow.coverIndex())
            : nullptr;
    const std::string oldCoverPath = oldCover ? oldCover->workingPath : std::string();
    std::vector<std::unique_ptr<PhotoItem>> restored;
    restored.reserve(photos.size());
    for (const PhotoItem& photo : photos)
        restored.push_back(std::make_unique<PhotoItem>(photo));
    slideshow.replacePhotos(std::move(restored), coverIndex);
    slideshow.music() = music;
    const PhotoItem* newCover = coverIndex >= 0 && coverIndex < slideshow.photoCount()
                                    ? slideshow.photo(coverIndex)
                                    : nullptr;
    if (newCover && newCover->workingPath != oldCoverPath)
        slideshow.regenerateCover();
}

} // namespace pictavo
