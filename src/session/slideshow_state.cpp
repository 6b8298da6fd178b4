#include "session/slideshow_state.h"

#include "model/slideshow.h"

#include <memory>
#include <unordered_map>

namespace pictavo {

namespace {

// Equal photos, apart from where they start: the start is made afresh from the durations when a
// state is given back, so a photo that only moved in time keeps the copy it has.
bool sameApartFromStart(const PhotoItem& kept, const PhotoItem& live)
{
    if (kept.startSeconds == live.startSeconds && kept.startText == live.startText)
        return kept == live;
    PhotoItem moved = live;
    moved.startSeconds = kept.startSeconds;
    moved.startText = kept.startText;
    return kept == moved;
}

} // namespace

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
        if (found != shared.end() && sameApartFromStart(**found->second, photo))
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
