#include "session/slideshow_state.h"

#include "model/slideshow.h"

#include <memory>
#include <unordered_map>

namespace pictavo {

SlideshowState SlideshowState::of(const Slideshow& slideshow, const SlideshowState* sharing)
{
    std::unordered_map<ItemId, const std::shared_ptr<const PhotoItem>*> shared;
    if (sharing != nullptr)
        for (const auto& photo : sharing->photos)
            shared.emplace(photo->id, &photo);
    SlideshowState state;
    state.photos.reserve(static_cast<std::size_t>(slideshow.photoCount()));
    for (int i = 0; i < slideshow.photoCount(); ++i) {
        const PhotoItem& photo = *slideshow.photo(i);
        const auto found = shared.find(photo.id);
        if (found != shared.end() && **found->second == photo)
            state.photos.push_back(*found->second);
        else
            state.photos.push_back(std::make_shared<const PhotoItem>(photo));
    }
    state.music = slideshow.music();
    state.coverIndex = slideshow.coverIndex();
    return state;
}

void SlideshowState::restoreInto(Slideshow& slideshow) const
{
    std::vector<std::unique_ptr<PhotoItem>> restored;
    restored.reserve(photos.size());
    for (const auto& photo : photos)
        restored.push_back(std::make_unique<PhotoItem>(*photo));
    slideshow.replacePhotos(std::move(restored), coverIndex);
    slideshow.music() = music;
}

} // namespace pictavo
