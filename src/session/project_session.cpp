#include "session/project_session.h"

#include "audio/music_list.h"
#include "core/app_paths.h"
#include "core/log.h"
#include "core/result_codes.h"
#include "model/photo_edit.h"
#include "model/preferences_file.h"
#include "model/project_file.h"
#include "model/working_folders.h"
#include "profiles/output_profile.h"
#include "profiles/profile_catalogue.h"
#include "raster/raster_image.h"
#include "session/slideshow_state.h"
#include "session/undo_command.h"

#include <algorithm>
#include <map>
#include <memory>

namespace pictavo {

namespace {

QList<int> toList(const std::vector<int>& indices)
{
    return QList<int>(indices.begin(), indices.end());
}

// The photo comparison of the four orders: names byte by byte, dates by their seconds.
bool inOrder(const PhotoItem& a, const PhotoItem& b, PhotoOrder order)
{
    switch (order) {
    case PhotoOrder::NameAscending:
        return a.displayName < b.displayName;
    case PhotoOrder::NameDescending:
        return b.displayName < a.displayName;
    case PhotoOrder::DateAscending:
        return a.modifiedTime < b.modifiedTime;
    case PhotoOrder::DateDescending:
        return b.modifiedTime < a.modifiedTime;
    }
    return false;
}

} // namespace

ProjectSession::ProjectSession(QObject* parent) : QObject(parent)
{
    undoStack_.setUndoLimit(200);
    connect(&thumbnails_, &ThumbnailService::thumbnailReady, this, &ProjectSession::coverDecoded);
    connect(&thumbnails_, &ThumbnailService::thumbnailFailed, this,
            [this](const QString& path, QSize box) { coverDecoded(path, box, QImage()); });
}

ProjectSession::~ProjectSession()
{
    // Commands may hold slideshows taken out of the project: they go before the project.
    undoStack_.clear();
}

void ProjectSession::startUp(const std::string& applicationFolderPath,
                             const std::string& writableFolderPath)
{
    const std::string application =
        applicationFolderPath.empty() ? applicationFolder() : applicationFolderPath;
    const std::string writable = writableFolderPath.empty() ? writableFolder() : writableFolderPath;
    initialise(project_, application, writable);
    setLogFile(project_.resourcePaths().logFile);
    project_.setModified(false);
    resetStack();
}

void ProjectSession::resetStack()
{
    undoStack_.clear();
    undoStack_.setClean();
    lastModified_ = project_.modified();
    lastSizeMB_ = project_.estimatedSizeMB();
    lastCurrent_ = project_.currentSlideshow();
    emit projectReset();
    emit modifiedChanged(lastModified_);
    emit sizeEstimateChanged(lastSizeMB_);
}

void ProjectSession::push(const QString& text, std::function<void()> undo,
                          std::function<void()> redo)
{
    const int before = lastCurrent_;
    const int after = project_.currentSlideshow();
    auto restoreCurrent = [this](int index) {
        if (index == -1 || project_.slideshow(index) != nullptr)
            project_.setCurrentSlideshow(index);
        lastCurrent_ = project_.currentSlideshow();
        emit currentSlideshowChanged(lastCurrent_);
    };
    undoStack_.push(new UndoCommand(
        text,
        [undo = std::move(undo), restoreCurrent, before] {
            undo();
            restoreCurrent(before);
        },
        [redo = std::move(redo), restoreCurrent, after] {
            redo();
            restoreCurrent(after);
        }));
}

void ProjectSession::afterChange()
{
    lastCurrent_ = project_.currentSlideshow();
    if (project_.estimatedSizeMB() != lastSizeMB_) {
        lastSizeMB_ = project_.estimatedSizeMB();
        emit sizeEstimateChanged(lastSizeMB_);
    }
    if (project_.modified() != lastModified_) {
        lastModified_ = project_.modified();
        emit modifiedChanged(lastModified_);
    }
}

void ProjectSession::newProject()
{
    undoStack_.clear();
    cleanUnsavedProject(project_);
    project_.removeAllSlideshows();
    newProjectFolders(project_);
    project_.setProjectFile(nextProjectFile(writableFolder()));
    project_.sizeCheck();
    project_.setModified(false);
    resetStack();
}

bool ProjectSession::openProject(const std::string& path)
{
    undoStack_.clear();
    project_.removeAllSlideshows();
    project_.setProjectFile(path);
    const bool loaded = loadProject(project_, addMusicTrack);
    project_.sizeCheck();
    resetStack();
    return loaded;
}

bool ProjectSession::saveProject(bool showMessage)
{
    const bool saved = pictavo::saveProject(project_, showMessage);
    if (saved)
        undoStack_.setClean();
    afterChange();
    return saved;
}

bool ProjectSession::saveProjectAs(const std::string& chosenName)
{
    const bool saved = pictavo::saveProjectAs(project_, chosenName);
    if (saved)
        undoStack_.setClean();
    afterChange();
    return saved;
}

void ProjectSession::projectChangedOutside()
{
    for (int i = 0; i < project_.slideshowCount(); ++i)
        project_.slideshow(i)->recomputeTiming();
    project_.refreshSizeEstimate();
    emit projectReset();
    afterChange();
}

void ProjectSession::setCurrentSlideshow(int index)
{
    if (index == project_.currentSlideshow() || project_.slideshow(index) == nullptr)
        return;
    project_.setCurrentSlideshow(index);
    lastCurrent_ = index;
    emit currentSlideshowChanged(index);
}

int ProjectSession::indexOf(const Slideshow* slideshow) const
{
    for (int i = 0; i < project_.slideshowCount(); ++i) {
        if (project_.slideshow(i) == slideshow)
            return i;
    }
    return -1;
}

// ---- slideshows -------------------------------------------------------------------------

void ProjectSession::takeSlideshowOut(const Slideshow* slideshow, std::unique_ptr<Slideshow>& held)
{
    const int at = indexOf(slideshow);
    held = project_.takeSlideshow(at);
    project_.refreshSizeEstimate();
    emit slideshowRemoved(at);
    emit currentSlideshowChanged(project_.currentSlideshow());
    afterChange();
}

void ProjectSession::putSlideshowBack(int index, std::unique_ptr<Slideshow>& held)
{
    project_.insertSlideshow(index, std::move(held));
    project_.refreshSizeEstimate();
    emit slideshowAdded(index);
    emit currentSlideshowChanged(index);
    afterChange();
}

int ProjectSession::addSlideshow(const std::string& name)
{
    const int result = project_.addSlideshow(name);
    if (result != kResultOk) {
        afterChange();
        return result;
    }
    const int index = project_.slideshowCount() - 1;
    auto held = std::make_shared<std::unique_ptr<Slideshow>>();
    const Slideshow* added = project_.slideshow(index);
    push(
        tr("Add slideshow %1").arg(QString::fromStdString(name)),
        [this, held, added] { takeSlideshowOut(added, *held); },
        [this, held, index] { putSlideshowBack(index, *held); });
    emit slideshowAdded(index);
    emit currentSlideshowChanged(index);
    afterChange();
    return result;
}

int ProjectSession::removeSlideshow(int index)
{
    Slideshow* target = project_.slideshow(index);
    if (target == nullptr) {
        const int result = project_.removeSlideshow(index);
        afterChange();
        return result;
    }
    const QString name = QString::fromStdString(target->name());
    auto held = std::make_shared<std::unique_ptr<Slideshow>>(project_.takeSlideshow(index));
    const Slideshow* removed = held->get();
    project_.sizeCheck();
    push(
        tr("Delete slideshow %1").arg(name),
        [this, held, index] { putSlideshowBack(index, *held); },
        [this, held, removed] { takeSlideshowOut(removed, *held); });
    emit slideshowRemoved(index);
    emit currentSlideshowChanged(project_.currentSlideshow());
    afterChange();
    return kResultOk;
}

int ProjectSession::renameSlideshow(int index, const std::string& name)
{
    Slideshow* target = project_.slideshow(index);
    const std::string before = target ? target->name() : std::string();
    const int result = project_.renameSlideshow(index, name);
    if (result != kResultOk || target->name() == before) {
        afterChange();
        return result;
    }
    const std::string after = target->name();
    auto rename = [this, target](const std::string& to) {
        const int at = indexOf(target);
        project_.renameSlideshow(at, to);
        emit slideshowRenamed(at);
        afterChange();
    };
    push(
        tr("Rename slideshow %1").arg(QString::fromStdString(after)),
        [rename, before] { rename(before); }, [rename, after] { rename(after); });
    emit slideshowRenamed(index);
    afterChange();
    return result;
}

int ProjectSession::moveSlideshowUp(int index)
{
    return moveSlideshow(index, true);
}

int ProjectSession::moveSlideshowDown(int index)
{
    return moveSlideshow(index, false);
}

int ProjectSession::moveSlideshow(int index, bool up)
{
    const int to = up ? index - 1 : index + 1;
    const bool moves = index >= 0 && index < project_.slideshowCount() && to >= 0 &&
                       to < project_.slideshowCount();
    const int result = up ? project_.moveSlideshowUp(index) : project_.moveSlideshowDown(index);
    if (!moves) {
        afterChange();
        return result;
    }
    const Slideshow* moved = project_.slideshow(to);
    auto shift = [this, moved](bool towardsStart) {
        const int at = indexOf(moved);
        if (towardsStart)
            project_.moveSlideshowUp(at);
        else
            project_.moveSlideshowDown(at);
        emit slideshowMoved(at, towardsStart ? at - 1 : at + 1);
        afterChange();
    };
    push((up ? tr("Move slideshow %1 up") : tr("Move slideshow %1 down"))
             .arg(QString::fromStdString(moved->name())),
         [shift, up] { shift(!up); }, [shift, up] { shift(up); });
    emit slideshowMoved(index, to);
    afterChange();
    return result;
}

// ---- photos and music ---------------------------------------------------------------------

void ProjectSession::restoreSlideshow(const Slideshow* slideshow, const SlideshowState& state,
                                      bool musicChange)
{
    const int at = indexOf(slideshow);
    if (at < 0)
        return;
    Slideshow& target = *project_.slideshow(at);
    const int oldCover = target.coverIndex();
    state.restoreInto(target);
    project_.setModified(true);
    project_.refreshSizeEstimate();
    if (musicChange) {
        emit musicChanged(at);
    } else {
        emit photosReset(at);
        emit timingChanged(at);
        if (oldCover != target.coverIndex())
            emit coverChanged(at);
    }
    afterChange();
}

template <typename Action>
void ProjectSession::recordSlideshowChange(int slideshow, const QString& text, Action&& action,
                                           bool musicChange)
{
    Slideshow* target = project_.slideshow(slideshow);
    if (target == nullptr)
        return;
    auto before = std::make_shared<SlideshowState>(SlideshowState::of(*target));
    if (!action(*target)) {
        afterChange();
        return;
    }
    auto after = std::make_shared<SlideshowState>(SlideshowState::of(*target));
    push(
        text,
        [this, target, before, musicChange] { restoreSlideshow(target, *before, musicChange); },
        [this, target, after, musicChange] { restoreSlideshow(target, *after, musicChange); });
    afterChange();
}

int ProjectSession::addPhotos(int slideshow, const std::vector<std::string>& paths, bool* overLimit)
{
    int added = 0;
    int first = 0;
    bool over = false;
    recordSlideshowChange(slideshow, tr("Add %n photo(s)", nullptr, int(paths.size())),
                          [&](Slideshow& target) {
                              first = target.photoCount();
                              for (const std::string& path : paths) {
                                  if (target.addPhoto(path, project_.defaults()) != kResultOk)
                                      continue;
                                  project_.refreshSizeEstimate();
                                  if (project_.overHardLimit()) {
                                      target.removePhoto(target.photoCount() - 1);
                                      project_.refreshSizeEstimate();
                                      over = true;
                                      break;
                                  }
                                  ++added;
                              }
                              if (added > 0)
                                  project_.sizeCheck();
                              return added > 0;
                          });
    if (overLimit != nullptr)
        *overLimit = over;
    if (added > 0) {
        emit photosAdded(slideshow, first, added);
        emit timingChanged(slideshow);
        if (first == 0)
            emit coverChanged(slideshow);
    }
    return added;
}

void ProjectSession::removePhotos(int slideshow, std::vector<int> indices)
{
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    bool removed = false;
    recordSlideshowChange(slideshow, tr("Delete %n photo(s)", nullptr, int(indices.size())),
                          [&](Slideshow& target) {
                              std::vector<int> valid;
                              for (int i : indices)
                                  if (i >= 0 && i < target.photoCount())
                                      valid.push_back(i);
                              if (valid.empty())
                                  return false;
                              target.removePhotos(valid);
                              project_.setModified(true);
                              project_.sizeCheck();
                              return removed = true;
                          });
    if (removed) {
        emit photosRemoved(slideshow);
        emit timingChanged(slideshow);
    }
}

int ProjectSession::movePhotos(int slideshow, std::vector<int> indices, int target, bool before)
{
    std::sort(indices.begin(), indices.end());
    int result = -1;
    recordSlideshowChange(slideshow, tr("Move photos"), [&](Slideshow& show) {
        result = show.movePhotos(indices, target, before);
        project_.sizeCheck();
        return true;
    });
    emit photosMoved(slideshow);
    emit timingChanged(slideshow);
    return result;
}

int ProjectSession::movePhotosTo(int slideshow, std::vector<int> indices, int insertion)
{
    const Slideshow* show = project_.slideshow(slideshow);
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    const int count = show ? show->photoCount() : 0;
    if (indices.empty() || indices.front() < 0 || indices.back() >= count || insertion < 0 ||
        insertion > count)
        return -1;
    auto moving = [&indices](int photo) {
        return std::binary_search(indices.begin(), indices.end(), photo);
    };
    // Where the first moved photo lands: after the photos that stay in front of the gap.
    int start = 0;
    for (int i = 0; i < insertion; ++i)
        start += moving(i) ? 0 : 1;
    const int last = start + int(indices.size()) - 1;
    if (indices.front() == start && indices.back() == last)
        return start; // already there, together
    // The model's moves put photos directly before a photo in their old order, so the gap is
    // named by the next photo that stays; behind the last one that stays the moved photos go
    // before it and it then goes before them.
    int next = insertion;
    while (next < count && moving(next))
        ++next;
    recordSlideshowChange(slideshow, tr("Move photos"), [&](Slideshow& target) {
        std::vector<int> list = indices;
        if (next < count) {
            target.movePhotos(list, next, true);
        } else {
            int stays = count - 1;
            while (moving(stays))
                --stays;
            target.movePhotos(list, stays, true);
            std::vector<int> behind = {last};
            target.movePhotos(behind, start - 1, true);
        }
        project_.sizeCheck();
        return true;
    });
    emit photosMoved(slideshow);
    emit timingChanged(slideshow);
    return start;
}

void ProjectSession::sortPhotos(int slideshow, PhotoOrder order)
{
    recordSlideshowChange(slideshow, tr("Arrange photos"), [&](Slideshow& target) {
        SlideshowState state = SlideshowState::of(target);
        std::stable_sort(
            state.photos.begin(), state.photos.end(),
            [order](const PhotoItem& a, const PhotoItem& b) { return inOrder(a, b, order); });
        state.restoreInto(target);
        project_.setModified(true);
        return true;
    });
    emit photosReset(slideshow);
    emit timingChanged(slideshow);
}

int ProjectSession::rotatePhotos(int slideshow, const std::vector<int>& indices, bool left)
{
    int turned = 0;
    QList<int> changed;
    const std::string workingFolder = project_.folders().workingFolder;
    Slideshow* target = project_.slideshow(slideshow);
    if (target == nullptr)
        return 0;
    // Turning writes the working copy; giving the old state back must also give back the
    // picture, so the undo turns the other way (or returns to the original file).
    struct Turn {
        PhotoItem* photo;
        std::string pathBefore;
        std::string pathAfter;
    };
    auto turns = std::make_shared<std::vector<Turn>>();
    for (int index : indices) {
        PhotoItem* photo = target->photo(index);
        if (photo == nullptr)
            continue;
        const std::string pathBefore = photo->workingPath;
        const int result =
            left ? photo->rotateLeft(workingFolder) : photo->rotateRight(workingFolder);
        if (result != 0)
            continue;
        PhotoEdit edit;
        edit.kind = left ? PhotoEditKind::RotateLeft90 : PhotoEditKind::RotateRight90;
        photo->edits.push_back(edit);
        turns->push_back({photo, pathBefore, photo->workingPath});
        thumbnails_.invalidate(QString::fromStdString(photo->workingPath));
        changed.append(index);
        ++turned;
    }
    if (turned == 0)
        return 0;
    project_.setModified(true);
    auto apply = [this, target, turns, workingFolder, left](bool undo) {
        const int at = indexOf(target);
        QList<int> indices;
        for (const Turn& turn : *turns) {
            PhotoItem* photo = turn.photo;
            if (undo) {
                if (!photo->edits.empty())
                    photo->edits.pop_back();
                if (turn.pathBefore != photo->workingPath)
                    photo->workingPath = turn.pathBefore; // this turn made the copy
                else if (left)
                    photo->rotateRight(workingFolder);
                else
                    photo->rotateLeft(workingFolder);
            } else {
                if (turn.pathBefore != turn.pathAfter)
                    photo->workingPath = turn.pathAfter; // the turned copy is still there
                else if (left)
                    photo->rotateLeft(workingFolder);
                else
                    photo->rotateRight(workingFolder);
                PhotoEdit edit;
                edit.kind = left ? PhotoEditKind::RotateLeft90 : PhotoEditKind::RotateRight90;
                photo->edits.push_back(edit);
            }
            thumbnails_.invalidate(QString::fromStdString(photo->workingPath));
            thumbnails_.invalidate(QString::fromStdString(turn.pathBefore));
            for (int i = 0; i < project_.slideshow(at)->photoCount(); ++i)
                if (project_.slideshow(at)->photo(i) == photo)
                    indices.append(i);
        }
        project_.setModified(true);
        emit photosChanged(at, indices);
        afterChange();
    };
    push(
        tr("Rotate %n photo(s)", nullptr, turned), [apply] { apply(true); },
        [apply] { apply(false); });
    emit photosChanged(slideshow, changed);
    afterChange();
    return turned;
}

void ProjectSession::setImageEffectMode(int slideshow, const std::vector<int>& indices,
                                        ImageEffectMode mode)
{
    recordSlideshowChange(slideshow, tr("Change motion"), [&](Slideshow& target) {
        target.setImageEffectMode(indices, mode);
        return true;
    });
    emit photosChanged(slideshow, toList(indices));
}

void ProjectSession::setDisplaySeconds(int slideshow, const std::vector<int>& indices, int seconds)
{
    recordSlideshowChange(slideshow, tr("Change display time"), [&](Slideshow& target) {
        target.setDisplaySeconds(indices, seconds);
        project_.sizeCheck();
        return true;
    });
    emit photosChanged(slideshow, toList(indices));
    emit timingChanged(slideshow);
}

void ProjectSession::setTransition(int slideshow, const std::vector<int>& indices,
                                   const TransitionSettings& settings)
{
    recordSlideshowChange(slideshow, tr("Change transition"), [&](Slideshow& target) {
        target.setTransition(indices, settings);
        return true;
    });
    emit photosChanged(slideshow, toList(indices));
}

void ProjectSession::setTransitionSeconds(int slideshow, const std::vector<int>& indices,
                                          int seconds)
{
    recordSlideshowChange(slideshow, tr("Change transition time"), [&](Slideshow& target) {
        target.setTransitionSeconds(indices, seconds);
        project_.sizeCheck();
        return true;
    });
    emit photosChanged(slideshow, toList(indices));
    emit timingChanged(slideshow);
}

std::vector<int> ProjectSession::allPhotos(int slideshow) const
{
    std::vector<int> all;
    if (const Slideshow* target = project_.slideshow(slideshow)) {
        for (int i = 0; i < target->photoCount(); ++i)
            all.push_back(i);
    }
    return all;
}

int ProjectSession::setCoverIndex(int slideshow, int index)
{
    int result = kResultFailed;
    recordSlideshowChange(slideshow, tr("Set as menu thumbnail"), [&](Slideshow& target) {
        const int before = target.coverIndex();
        result = target.setCoverIndex(index);
        return target.coverIndex() != before;
    });
    emit coverChanged(slideshow);
    return result;
}

void ProjectSession::addDefaultMusic(int slideshow)
{
    recordSlideshowChange(
        slideshow, tr("Add music"),
        [&](Slideshow& target) {
            const std::size_t before = target.music().size();
            pictavo::addDefaultMusic(target, project_.folders().workingFolder);
            return target.music().size() != before;
        },
        true);
    emit musicChanged(slideshow);
}

void ProjectSession::addMusic(const std::vector<std::string>& paths)
{
    recordSlideshowChange(
        0, tr("Add music"),
        [&](Slideshow& target) {
            const std::size_t before = target.music().size();
            addMusicFromDialog(project_, paths);
            return target.music().size() != before;
        },
        true);
    emit musicChanged(0);
}

int ProjectSession::removeMusicTrack(int position)
{
    int result = kResultFailed;
    recordSlideshowChange(
        0, tr("Remove music"),
        [&](Slideshow& target) {
            result = pictavo::removeMusicTrack(project_, target, position);
            return result == kResultOk;
        },
        true);
    emit musicChanged(0);
    return result;
}

void ProjectSession::moveMusicTrackUp(int position)
{
    recordSlideshowChange(
        0, tr("Move music up"),
        [&](Slideshow& target) {
            if (position < 1 || position >= static_cast<int>(target.music().size()))
                return false;
            pictavo::moveMusicTrackUp(project_, target, position);
            return true;
        },
        true);
    emit musicChanged(0);
}

void ProjectSession::moveMusicTrackDown(int position)
{
    recordSlideshowChange(
        0, tr("Move music down"),
        [&](Slideshow& target) {
            if (position < 0 || position + 1 >= static_cast<int>(target.music().size()))
                return false;
            pictavo::moveMusicTrackDown(project_, target, position);
            return true;
        },
        true);
    emit musicChanged(0);
}

void ProjectSession::applyDefaultsToAllPhotos(const PhotoSettings& defaults)
{
    struct ProjectState {
        PhotoSettings defaults;
        std::map<const Slideshow*, SlideshowState> slideshows;
    };
    auto capture = [this] {
        auto state = std::make_shared<ProjectState>();
        state->defaults = project_.defaults();
        for (int i = 0; i < project_.slideshowCount(); ++i)
            state->slideshows.emplace(project_.slideshow(i),
                                      SlideshowState::of(*project_.slideshow(i)));
        return state;
    };
    auto before = capture();
    project_.defaults() = defaults;
    project_.applyDefaultsToAllPhotos();
    auto after = capture();
    auto restore = [this](const ProjectState& state) {
        project_.defaults() = state.defaults;
        for (const auto& [slideshow, photos] : state.slideshows) {
            const int at = indexOf(slideshow);
            if (at >= 0)
                photos.restoreInto(*project_.slideshow(at));
        }
        project_.setModified(true);
        project_.refreshSizeEstimate();
        emit projectReset();
        afterChange();
    };
    push(
        tr("Apply settings to all photos"), [restore, before] { restore(*before); },
        [restore, after] { restore(*after); });
    emit projectReset();
    afterChange();
}

void ProjectSession::photoEdited(int slideshow, int photo)
{
    Slideshow* target = project_.slideshow(slideshow);
    const PhotoItem* item = target ? target->photo(photo) : nullptr;
    if (item == nullptr)
        return;
    const QString path = QString::fromStdString(item->workingPath);
    thumbnails_.invalidate(path);
    emit photosChanged(slideshow, {photo});
    if (target->coverPhoto() == item) {
        // The editor has made the photo's thumbnail again from the picture it saved: that is
        // the cover. A photo without one has its cover decoded on the thumbnail service.
        if (item->thumbnailSize == kCoverThumbnailSize && !item->thumbnail.isNull()) {
            writeCover(*target, item->thumbnail);
        } else {
            const QSize box = kThumbnailSizes[kCoverThumbnailSize];
            pendingCovers_.insert(path, target);
            const QImage ready = thumbnails_.request(path, box);
            if (!ready.isNull())
                coverDecoded(path, box, ready);
        }
    }
    afterChange();
}

void ProjectSession::coverDecoded(const QString& path, QSize box, const QImage& picture)
{
    if (box != kThumbnailSizes[kCoverThumbnailSize] || !pendingCovers_.contains(path))
        return;
    const QList<const Slideshow*> waiting = pendingCovers_.values(path);
    pendingCovers_.remove(path);
    for (const Slideshow* slideshow : waiting) {
        const int at = indexOf(slideshow);
        if (at < 0)
            continue;
        Slideshow& target = *project_.slideshow(at);
        PhotoItem* cover = target.coverPhoto();
        // The cover photo may have changed while the picture was decoded.
        if (cover == nullptr || QString::fromStdString(cover->workingPath) != path)
            continue;
        if (!picture.isNull()) {
            cover->thumbnail = picture;
            cover->thumbnailSize = kCoverThumbnailSize;
        }
        writeCover(target, picture);
    }
}

void ProjectSession::writeCover(Slideshow& slideshow, const QImage& picture)
{
    if (picture.isNull() || slideshow.coverPath().empty() ||
        !PhotoItem::writeCover(picture, slideshow.coverPath()))
        return;
    emit coverChanged(indexOf(&slideshow));
}

} // namespace pictavo
