/*
 * Keeps the project's list of slideshows and the state derived from it. Every change to the list
 * goes through methods that set the modified and refresh flags. They also keep currentSlideshow_
 * at a valid index or -1 and call renumber, so each slideshow's stored index matches its position.
 * Photo-wide changes copy from defaults_, re-time each slideshow and end in sizeCheck. sizeCheck
 * sums the slideshows' frames and turns that length into a size estimate from the bit rates of the
 * catalogue's selected output profile.
 */
#include "model/project.h"

#include "core/app_paths.h"
#include "core/notifier.h"
#include "core/random.h"
#include "core/result_codes.h"
#include "profiles/output_profile.h"
#include "profiles/profile_catalogue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace pictavo {

namespace {

// The first maxCharacters characters of a UTF-8 text; a character is never cut in two.
std::string firstCharacters(const std::string& text, std::size_t maxCharacters)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // A byte of the form 10xxxxxx continues a character and every other byte starts one, so
        // only start bytes are counted.
        if ((byte & 0xC0) != 0x80) {
            // Reaching the limit at a start byte cuts just before it. With maxCharacters 2,
            // "héllo" is cut before the "l" that would be its third character, giving "hé"; a text
            // with no more characters than the limit is returned whole.
            if (characters == maxCharacters)
                return text.substr(0, i);
            ++characters;
        }
    }
    return text;
}

} // namespace

float estimateSizeMB(int totalSeconds, int videoKbps, int audioKbps)
{
    const double rate = static_cast<double>(videoKbps) + audioKbps;
    // 1.05f is widened to double, so the factor sits a hair under 1.05. For 8000 + 192 kbps the
    // rate is 8192, the factor is about 1.05, and 100 seconds give about 105 MB.
    const float factor = static_cast<float>(rate * static_cast<double>(1.05f) * (1.0 / 8192.0));
    return static_cast<float>(totalSeconds * static_cast<double>(factor));
}

// The catalogue pointer is the process-wide one, so every default-built project reads the same
// selected profile.
Project::Project()
    : preferences_(Preferences::defaultsFor(applicationFolder())),
      resourcePaths_(ResourcePaths::fromApplicationFolder(applicationFolder())),
      outputProfiles_(&profileCatalogue())
{
    seedRandomFromTime();
}

// Leaves every member at its default and does not seed the random generator; copy() fills the
// members in afterwards.
Project::Project(CopyTag)
{
}

std::unique_ptr<Project> Project::copy() const
{
    auto copied = std::unique_ptr<Project>(new Project(CopyTag{}));
    copied->slideshows_.reserve(slideshows_.size());
    for (const auto& slideshow : slideshows_)
        copied->slideshows_.push_back(slideshow->copy(copied.get()));
    copied->currentSlideshow_ = currentSlideshow_;
    copied->defaults_ = defaults_;
    copied->folders_ = folders_;
    copied->preferences_ = preferences_;
    copied->resourcePaths_ = resourcePaths_;
    copied->transitionStore_ = transitionStore_;
    copied->projectFile_ = projectFile_;
    copied->outputProfiles_ = outputProfiles_;
    copied->modified_ = modified_;
    copied->refreshNeeded_ = refreshNeeded_;
    copied->totalFrames_ = totalFrames_;
    // The cover observer, the cover writer and fileToKeep_ are not assigned and stay empty in the
    // copy.
    copied->estimatedSizeMB_ = estimatedSizeMB_;
    return copied;
}

Slideshow* Project::slideshowById(ItemId id)
{
    const int index = indexOfSlideshow(id);
    return index < 0 ? nullptr : slideshows_[index].get();
}

const Slideshow* Project::slideshowById(ItemId id) const
{
    const int index = indexOfSlideshow(id);
    return index < 0 ? nullptr : slideshows_[index].get();
}

int Project::indexOfSlideshow(ItemId id) const
{
    for (std::size_t i = 0; i < slideshows_.size(); ++i)
        if (slideshows_[i]->id() == id)
            return static_cast<int>(i);
    return -1;
}

int Project::addSlideshow(const std::string& requestedName)
{
    // The name is cut to its limit before the duplicate test, so two names that differ only after
    // the 15th character count as the same.
    const std::string name = firstCharacters(requestedName, kMaxSlideshowNameLength);
    modified_ = true;
    for (const auto& slideshow : slideshows_) {
        if (slideshow->name() == name)
            return kResultFailed;
    }
    if (name.empty())
        return kResultFailed;
    // The limit test comes after the name tests, so an empty or used name is refused silently even
    // when the project is full.
    if (slideshowCount() >= kMaxSlideshows) {
        char text[64];
        std::snprintf(text, sizeof text, "get to Max slideshow count %d!", kMaxSlideshows);
        notifier().showMessage(text);
        return kResultFailed;
    }
    refreshNeeded_ = true;
    slideshows_.push_back(std::make_unique<Slideshow>(name, folders_.workingFolder, this));
    // The new slideshow is last, so it becomes current before renumber gives it its index.
    currentSlideshow_ = slideshowCount() - 1;
    renumber();
    return kResultOk;
}

int Project::removeSlideshow(int index)
{
    // A refused index still marks the project changed, as it always has.
    refreshNeeded_ = true;
    modified_ = true;
    return takeSlideshow(index) ? kResultOk : kResultFailed;
}

// Always removes index 0 until the list is empty. Each removal moves the current index down and
// renumbers the rest.
void Project::removeAllSlideshows()
{
    while (slideshowCount() > 0)
        removeSlideshow(0);
}

int Project::moveSlideshowUp(int index)
{
    refreshNeeded_ = true;
    modified_ = true;
    if (index <= 0 || index >= slideshowCount())
        return kResultOk;
    // Unique pointers are swapped, so the slideshows themselves stay where they are in memory and
    // only their order changes.
    std::swap(slideshows_[index], slideshows_[index - 1]);
    if (currentSlideshow_ == index)
        currentSlideshow_ = index - 1;
    renumber();
    return kResultOk;
}

int Project::moveSlideshowDown(int index)
{
    refreshNeeded_ = true;
    modified_ = true;
    // The last valid index cannot move down. With 3 slideshows, index 2 is refused and index 1
    // swaps with 2.
    if (index < 0 || index >= slideshowCount() - 1)
        return kResultOk;
    std::swap(slideshows_[index], slideshows_[index + 1]);
    if (currentSlideshow_ == index)
        currentSlideshow_ = index + 1;
    renumber();
    return kResultOk;
}

int Project::renameSlideshow(int index, const std::string& requestedName)
{
    modified_ = true;
    Slideshow* target = slideshow(index);
    if (target == nullptr)
        return kResultFailed;
    const std::string name = firstCharacters(requestedName, kMaxSlideshowNameLength);
    if (name.empty())
        return kResultFailed;
    for (const auto& other : slideshows_) {
        // The target itself is skipped, so renaming a slideshow to its own name succeeds.
        if (other.get() != target && other->name() == name)
            return kResultFailed;
    }
    refreshNeeded_ = true;
    target->rename(name);
    return kResultOk;
}

std::unique_ptr<Slideshow> Project::takeSlideshow(int index)
{
    if (index < 0 || index >= slideshowCount())
        return nullptr;
    refreshNeeded_ = true;
    modified_ = true;
    std::unique_ptr<Slideshow> taken = std::move(slideshows_[index]);
    slideshows_.erase(slideshows_.begin() + index);
    // After an emptying removal the current index is -1. Otherwise it moves down when it was at or
    // after the removed one, but never below 0. For example, current 2 with index 1 removed gives
    // 1, and current 0 with index 0 removed stays 0 and points at the next slideshow.
    if (slideshows_.empty())
        currentSlideshow_ = -1;
    else if (currentSlideshow_ >= index && currentSlideshow_ > 0)
        --currentSlideshow_;
    renumber();
    return taken;
}

void Project::insertSlideshow(int index, std::unique_ptr<Slideshow> slideshow)
{
    if (!slideshow)
        return;
    refreshNeeded_ = true;
    modified_ = true;
    // An index past the end appends and a negative one inserts at the front; either way the
    // inserted slideshow becomes current.
    index = std::clamp(index, 0, slideshowCount());
    slideshows_.insert(slideshows_.begin() + index, std::move(slideshow));
    currentSlideshow_ = index;
    renumber();
}

std::string Project::nextSlideshowName() const
{
    // With n slideshows at most n names are taken, so one of "Slideshow_n" .. "Slideshow_2n" is
    // always free and the loop ends.
    for (int k = slideshowCount();; ++k) {
        const std::string name = "Slideshow_" + std::to_string(k);
        const bool used =
            std::any_of(slideshows_.begin(), slideshows_.end(),
                        [&](const auto& slideshow) { return slideshow->name() == name; });
        if (!used)
            return name;
    }
}

Slideshow* Project::slideshow(int index)
{
    if (index < 0 || index >= slideshowCount())
        return nullptr;
    return slideshows_[index].get();
}

const Slideshow* Project::slideshow(int index) const
{
    if (index < 0 || index >= slideshowCount())
        return nullptr;
    return slideshows_[index].get();
}

int Project::totalPhotoCount() const
{
    int count = 0;
    for (const auto& slideshow : slideshows_)
        count += slideshow->photoCount();
    return count;
}

void Project::applyDefaultsToAllPhotos()
{
    modified_ = true;
    for (auto& slideshow : slideshows_) {
        for (int i = 0; i < slideshow->photoCount(); ++i)
            slideshow->photo(i)->settings.copyFrom(defaults_);
        slideshow->recomputeTiming();
    }
    sizeCheck();
}

void Project::applyVideoStandardToAllPhotos()
{
    modified_ = true;
    for (auto& slideshow : slideshows_) {
        for (int i = 0; i < slideshow->photoCount(); ++i)
            slideshow->photo(i)->settings.videoStandard = defaults_.videoStandard;
        slideshow->recomputeTiming();
    }
    sizeCheck();
}

bool Project::applyProfileFrameRate()
{
    const OutputProfile* profile = outputProfiles_->currentProfile();
    if (profile == nullptr)
        return false;
    // Only the two frame rates recognised by frameRateTiming change the defaults; the photos keep
    // their own standard until applyVideoStandardToAllPhotos runs.
    switch (frameRateTiming(profile->currentText(ProfileParameterId::VideoFrameRate))) {
    case FrameRateTiming::Ntsc:
        defaults_.videoStandard = kVideoStandardNtsc;
        return true;
    case FrameRateTiming::Pal:
        defaults_.videoStandard = kVideoStandardPal;
        return true;
    case FrameRateTiming::Unchanged:
        break;
    }
    return false;
}

std::string Project::musicFileForJob() const
{
    if (slideshows_.empty())
        return std::string();
    const Slideshow& first = *slideshows_.front();
    return first.music().empty() ? resourcePaths_.silentMusic : first.mp2Path();
}

void Project::setOutputFiles(const std::string& folder, const std::string& extension)
{
    for (auto& slideshow : slideshows_)
        slideshow->setMpgPath(folder + "/" + slideshow->fileBaseName() + "." + extension);
}

void Project::shareFirstMusicFile()
{
    if (slideshows_.empty())
        return;
    // The path is copied first, so the first slideshow also takes its own value back unchanged.
    const std::string path = slideshows_.front()->mp2Path();
    for (auto& slideshow : slideshows_)
        slideshow->setMp2Path(path);
}

int Project::totalSeconds() const
{
    // The division is done in double and truncated. At a rate of 25, 1010 frames give 40 seconds.
    return static_cast<int>(
        std::trunc(totalFrames_ / static_cast<double>(frameRate(defaults_.videoStandard))));
}

void Project::sizeCheck()
{
    refreshSizeEstimate();
    const OutputProfile* profile = outputProfiles_->currentProfile();
    // With no profile selected no warning is shown. refreshSizeEstimate has already updated the
    // frame total, even when it left the estimate as it was.
    if (profile != nullptr && profile->discLimit() && estimatedSizeMB_ > kSizeWarningMB)
        notifier().showMessage("Length Is over 4000M! Please delete some Image or change Image "
                               "display time in Preference Screen!");
}

bool Project::overHardLimit() const
{
    const OutputProfile* profile = outputProfiles_->currentProfile();
    // Without a selected profile the hard limit still applies to the last estimate.
    if (profile != nullptr && !profile->discLimit())
        return false;
    return estimatedSizeMB_ > kHardSizeLimitMB;
}

void Project::refreshSizeEstimate()
{
    long long frames = 0;
    for (const auto& slideshow : slideshows_)
        frames += slideshow->totalFrames();
    // The sum is kept in long long and clamped, so many long slideshows cannot overflow the int
    // total.
    totalFrames_ = static_cast<int>(std::clamp<long long>(frames, std::numeric_limits<int>::min(),
                                                          std::numeric_limits<int>::max()));
    const OutputProfile* profile = outputProfiles_->currentProfile();
    // Without a profile the old estimate stays while totalFrames_ is already refreshed.
    if (!profile)
        return;
    estimatedSizeMB_ =
        estimateSizeMB(totalSeconds(), profile->expectedVideoKbps(), profile->audioBitrateValue());
}

void Project::notifyCoverChanged(Slideshow& slideshow)
{
    if (coverChanged_)
        coverChanged_(slideshow);
}

void Project::renumber()
{
    // Each slideshow learns its position; every list change calls this after it moves entries.
    for (int i = 0; i < slideshowCount(); ++i)
        slideshows_[i]->setIndex(i);
}

} // namespace pictavo
