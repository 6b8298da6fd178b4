/*
 * Implements the slideshow model: an owned, ordered list of photos plus a music list, with
 * recomputeTiming deriving every photo's start second and the frame total after each change to the
 * list or to a photo's durations. Edits call markModified, which flags the owning Project when
 * there is one. Cover changes render through the project's cover writer when it has one, else
 * through the photo itself, and then notify the project. setPaths derives the temporary and output
 * paths from a folder and the safe file name; rename, rebase and rebaseOwnFiles re-derive them.
 * copy duplicates every photo so a render can work on a snapshot.
 */
#include "model/slideshow.h"

#include "core/result_codes.h"
#include "core/time_text.h"
#include "model/file_names.h"
#include "model/project.h"
#include "raster/raster_image.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pictavo {

namespace {

// Moves the element at from so that it ends up at position to, keeping the others in order.
template <typename T> void moveElement(std::vector<T>& items, int from, int to)
{
    // Example: [A,B,C,D] with from 1, to 3 rotates [1,4) left by one, giving [A,C,D,B]; from 3, to
    // 1 rotates the same range the other way, giving [A,D,B,C]. Equal indices leave the list
    // alone. Both indices must lie inside the list.
    if (from < to)
        std::rotate(items.begin() + from, items.begin() + from + 1, items.begin() + to + 1);
    else if (to < from)
        std::rotate(items.begin() + to, items.begin() + from, items.begin() + from + 1);
}

// Truncation toward zero of a frame or second count. Durations from a hand-edited project
// file can be absurd; counts beyond the int range stop at its ends instead of wrapping.
int truncated(double value)
{
    // A NaN would not be ordered by clamp, so it maps to 0 first.
    if (std::isnan(value))
        return 0;
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    // Converting a double outside the int range is undefined, so it is clamped first: 3e10 gives
    // 2147483647, and -2.7 truncates to -2.
    return static_cast<int>(std::clamp(value, lowest, highest));
}

std::string withoutExtension(const std::string& name)
{
    // Only the last dot counts: "a.b.mp3" gives "a.b", and a name without a dot comes back whole.
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

} // namespace

Slideshow::Slideshow(std::string name, const std::string& workingFolder, Project* owner)
    : name_(std::move(name)), owner_(owner)
{
    // With an empty working folder every path stays empty, so regenerateCover returns false until
    // the paths are set.
    if (!workingFolder.empty())
        setPaths(workingFolder + "/temp");
}

std::unique_ptr<Slideshow> Slideshow::copy(Project* owner) const
{
    // An empty folder skips setPaths; the paths are copied below instead, and the identity and the
    // photos (through PhotoItem's copy) carry over.
    auto copied = std::make_unique<Slideshow>(name_, std::string(), owner);
    copied->id_ = id_;
    copied->index_ = index_;
    copied->photos_.reserve(photos_.size());
    for (const auto& photo : photos_)
        copied->photos_.push_back(std::make_unique<PhotoItem>(*photo));
    copied->music_ = music_;
    copied->coverIndex_ = coverIndex_;
    copied->totalFrames_ = totalFrames_;
    copied->yuvPath_ = yuvPath_;
    copied->m2vPath_ = m2vPath_;
    copied->mp2Path_ = mp2Path_;
    copied->mpgPath_ = mpgPath_;
    copied->coverPath_ = coverPath_;
    return copied;
}

PhotoItem* Slideshow::photoById(ItemId id)
{
    const int index = indexOfPhoto(id);
    return index < 0 ? nullptr : photos_[index].get();
}

const PhotoItem* Slideshow::photoById(ItemId id) const
{
    const int index = indexOfPhoto(id);
    return index < 0 ? nullptr : photos_[index].get();
}

int Slideshow::indexOfPhoto(ItemId id) const
{
    for (std::size_t i = 0; i < photos_.size(); ++i)
        if (photos_[i]->id == id)
            return static_cast<int>(i);
    return -1;
}

std::string Slideshow::fileBaseName() const
{
    return safeFileName(name_);
}

void Slideshow::rename(std::string name)
{
    // All five paths share one folder, so it is taken from the YUV path: "/w/temp/Trip.yuv"
    // renamed to "Beach" gives "/w/temp/Beach.yuv". setPaths rewrites the MP2 and MPG paths too.
    const std::string folder =
        yuvPath_.empty() ? std::string() : yuvPath_.substr(0, yuvPath_.find_last_of('/'));
    name_ = std::move(name);
    if (!folder.empty())
        setPaths(folder);
}

void Slideshow::replacePhotos(std::vector<std::unique_ptr<PhotoItem>> photos, int coverIndex)
{
    // The project is not marked modified here, and the cover is not rendered.
    photos_ = std::move(photos);
    coverIndex_ = coverIndex;
    recomputeTiming();
}

void Slideshow::setPaths(const std::string& folder)
{
    // Folder "/w/temp" and name "Trip" give "/w/temp/Trip.yuv", ".m2v", ".mp2", ".mpg" and
    // "/w/temp/cover_Trip.bmp".
    const std::string base = folder + "/" + fileBaseName();
    yuvPath_ = base + ".yuv";
    m2vPath_ = base + ".m2v";
    mp2Path_ = base + ".mp2";
    mpgPath_ = base + ".mpg";
    coverPath_ = folder + "/cover_" + fileBaseName() + ".bmp";
}

void Slideshow::markModified()
{
    if (owner_)
        owner_->setModified(true);
}

PhotoItem* Slideshow::photo(int index)
{
    if (index < 0 || index >= photoCount())
        return nullptr;
    return photos_[index].get();
}

const PhotoItem* Slideshow::photo(int index) const
{
    if (index < 0 || index >= photoCount())
        return nullptr;
    return photos_[index].get();
}

std::optional<PhotoItem> Slideshow::preparePhoto(const std::string& path)
{
    // The header alone tells whether the file is a picture; decoding waits for the thumbnail.
    if (path.empty() || !probeImage(path).ok())
        return std::nullopt;
    PhotoItem photo;
    if (!photo.create(path))
        return std::nullopt;
    return photo;
}

int Slideshow::addPhoto(const std::string& path, const PhotoSettings& defaults)
{
    // The project is marked modified before the checks, so a refused add still counts as a change.
    markModified();
    if (path.empty())
        return kResultFailed;
    // Duplicates are found by exact string comparison of working paths.
    for (const auto& photo : photos_) {
        if (photo->workingPath == path)
            return kResultFailed;
    }
    const std::optional<PhotoItem> prepared = preparePhoto(path);
    if (!prepared)
        return kResultFailed;
    return addPreparedPhoto(*prepared, defaults);
}

int Slideshow::addPreparedPhoto(const PhotoItem& prepared, const PhotoSettings& defaults)
{
    markModified();
    // The check is repeated because another add may have taken the same file while preparePhoto
    // ran on a worker.
    for (const auto& photo : photos_) {
        if (photo->workingPath == prepared.workingPath)
            return kResultFailed;
    }
    auto photo = std::make_unique<PhotoItem>(prepared);
    photo->id = newItemId(); // each adding is a photo of its own
    photo->settings.copyFrom(defaults);
    photos_.push_back(std::move(photo));
    recomputeTiming();
    // Only the first photo sets the cover; later adds keep the current one.
    if (photoCount() == 1)
        setCoverIndex(0);
    return kResultOk;
}

void Slideshow::appendPhoto(std::unique_ptr<PhotoItem> photo)
{
    // A null photo is ignored. Nothing is marked modified and no cover is set; the loader stores
    // the cover index itself.
    if (!photo)
        return;
    photos_.push_back(std::move(photo));
    recomputeTiming();
}

int Slideshow::removePhoto(int index)
{
    // An index outside the list returns before anything is marked modified.
    if (index < 0 || index >= photoCount())
        return kResultFailed;
    markModified();
    photos_.erase(photos_.begin() + index);
    recomputeTiming();
    return kResultOk;
}

void Slideshow::removePhotos(const std::vector<int>& indices)
{
    bool coverRemoved = false;
    // Going from the last index down keeps the indices still to be removed valid: {1,3} removes 3,
    // then 1.
    for (auto k = indices.size(); k-- > 0;) {
        if (indices[k] == coverIndex_)
            coverRemoved = true;
        removePhoto(indices[k]);
    }
    recomputeTiming();
    if (coverRemoved && photoCount() > 0)
        setCoverIndex(0);
}

int Slideshow::movePhotos(std::vector<int>& indices, int target, bool before)
{
    markModified();
    // anchor follows the target photo's position as the moved photos are placed around it.
    int anchor = target;
    const int count = photoCount();
    for (std::size_t k = 0; k < indices.size(); ++k) {
        const int e = indices[k];
        // Checked on every step, so the moves already made stay when a later index is out of
        // range.
        if (e < 0 || e > count - 1 || anchor < 0 || anchor > count - 1) {
            recomputeTiming();
            return -1;
        }
        // The photo is put in front of the insertion point and its old entry removed; where the
        // insertion point is the photo itself, nothing moves.
        const int insertAt = before ? anchor : anchor + 1;
        // Moving forward, removing the photo shifts the slot down by one: e 0 with insertAt 3
        // lands at 2, just before the photo that was at 3. insertAt equal to e or e+1 means the
        // photo is already there.
        if (insertAt < e)
            moveElement(photos_, e, insertAt);
        else if (insertAt > e + 1)
            moveElement(photos_, e, insertAt - 1);
        // In an ascending list the later indices lie above e, so only those below insertAt slid
        // down when this photo moved forward.
        for (std::size_t later = k + 1; later < indices.size(); ++later) {
            if (indices[later] < insertAt)
                --indices[later];
        }
        // indices[k] records where the photo now lies. Placing a photo before the target from
        // behind it pushes the target up one; placing one after it from in front pulls the target
        // down one.
        if (before) {
            if (anchor < e) {
                indices[k] = anchor;
                ++anchor;
            } else {
                indices[k] = anchor - 1;
            }
        } else {
            if (e < anchor) {
                indices[k] = anchor;
                --anchor;
            } else {
                indices[k] = anchor + 1;
            }
        }
    }
    recomputeTiming();
    return anchor;
}

void Slideshow::setImageEffectMode(const std::vector<int>& indices, ImageEffectMode mode)
{
    markModified();
    for (int index : indices) {
        // photo() returns null outside the list, so bad indices are skipped. Effect and transition
        // changes leave the durations alone and need no re-timing.
        if (PhotoItem* item = photo(index))
            item->settings.effect.imageEffectId = imageEffectForMode(mode);
    }
}

void Slideshow::setDisplaySeconds(const std::vector<int>& indices, int seconds)
{
    markModified();
    for (int index : indices) {
        if (PhotoItem* item = photo(index))
            item->settings.effect.displaySeconds = seconds;
    }
    // Display and transition seconds change the frame total, so these setters re-time.
    recomputeTiming();
}

void Slideshow::setTransition(const std::vector<int>& indices, const TransitionSettings& settings)
{
    markModified();
    for (int index : indices) {
        if (PhotoItem* item = photo(index))
            item->settings.effect.transition = TransitionSettings::createFromTemplate(settings);
    }
}

void Slideshow::setTransitionSeconds(const std::vector<int>& indices, int seconds)
{
    markModified();
    for (int index : indices) {
        if (PhotoItem* item = photo(index))
            item->settings.effect.transitionSeconds = seconds;
    }
    recomputeTiming();
}

int Slideshow::setCoverIndex(int index)
{
    coverIndex_ = index;
    markModified();
    // The index is stored even when it is out of range; coverPhoto clamps it later. On an empty
    // list this returns -1, and a negative index clamps to 0 during rendering.
    if (index > photoCount() - 1)
        return photoCount() - 1;
    const bool rendered = regenerateCover();
    if (owner_) {
        owner_->setRefreshNeeded(true);
        owner_->notifyCoverChanged(*this);
    }
    return rendered ? kResultOk : kResultFailed;
}

PhotoItem* Slideshow::coverPhoto()
{
    if (photos_.empty())
        return nullptr;
    // The empty list returned above, so the range 0..count-1 is never inverted here.
    coverIndex_ = std::clamp(coverIndex_, 0, photoCount() - 1);
    return photos_[coverIndex_].get();
}

bool Slideshow::regenerateCover()
{
    PhotoItem* cover = coverPhoto();
    if (!cover || coverPath_.empty())
        return false;
    // The project's cover writer, when set, takes the place of the photo's own renderCover.
    if (owner_ != nullptr && owner_->coverWriter())
        return owner_->coverWriter()(*this);
    return cover->renderCover(coverPath_);
}

int Slideshow::recomputeTiming()
{
    if (photos_.empty()) {
        totalFrames_ = 0;
        return 0;
    }
    // The rate is a float; every expression is evaluated in double and truncated at its end.
    const double rate = frameRate(photos_.front()->settings.videoStandard);
    int frames = 0;
    for (const auto& photo : photos_) {
        // Example at 25 fps: photo 1 (5 s display, 2 s transition) starts at 0 and brings frames
        // to 175; photo 2 (3 s, 1 s) starts at 7 s and brings frames to 275.
        photo->setStartSeconds(truncated(frames / rate));
        const PhotoEffect& effect = photo->settings.effect;
        const double seconds =
            static_cast<double>(effect.displaySeconds) + effect.transitionSeconds;
        // fineFrames is added in frames, after the truncation.
        frames = truncated(seconds * rate + frames) + effect.fineFrames;
    }
    // A show of zero frames gets no opening second.
    if (frames == 0) {
        totalFrames_ = 0;
        return 0;
    }
    // One second of opening; the first photo's display time and the last photo's transition
    // are not counted.
    frames = truncated(frames + rate);
    const double uncounted =
        static_cast<double>(photos_.back()->settings.effect.transitionSeconds) +
        photos_.front()->settings.effect.displaySeconds;
    frames = truncated(frames - uncounted * rate);
    totalFrames_ = frames;
    return totalFrames_;
}

double Slideshow::totalSeconds() const
{
    if (photos_.empty())
        return 0.0;
    // The first photo's rate is used, as in recomputeTiming; the result reflects the total of the
    // last re-timing.
    return totalFrames_ / static_cast<double>(frameRate(photos_.front()->settings.videoStandard));
}

void Slideshow::recomputeMusicTimes()
{
    // Tracks of 180 s and 95 s start at 0 and 180, shown through timeText.
    int start = 0;
    for (AudioTrack& track : music_) {
        track.startSeconds = start;
        track.startText = timeText(start);
        start += track.durationSeconds;
    }
}

void Slideshow::setMusicFile(const std::string& extension, const std::string& folder)
{
    // "song.mp3" with extension "mp2" gives "<folder>/song.mp2".
    mp2Path_ = folder + "/" + fileBaseName() + "." + extension;
    for (AudioTrack& track : music_)
        track.mp2Path = folder + "/" + safeFileName(withoutExtension(track.name)) + "." + extension;
}

void Slideshow::rebase(const std::string& folder)
{
    // setPaths resets the MP2 and MPG paths to this folder as well.
    rebaseOwnFiles(folder);
    for (auto& photo : photos_)
        photo->rebase(folder);
}

void Slideshow::rebaseOwnFiles(const std::string& folder)
{
    setPaths(folder);
    // Unlike setMusicFile, the track name keeps its extension here and ".mp2" is appended.
    for (AudioTrack& track : music_)
        track.mp2Path = folder + "/" + safeFileName(track.name) + ".mp2";
}

} // namespace pictavo
