/*
 * Turns each user change to the project into an undoable step and tells the views through signals.
 * Most slideshow changes go through recordSlideshowChange: it snapshots the slideshow before and
 * after an action and gives both snapshots to push, which also puts back the current slideshow on
 * undo and redo. Slow work (rotating pictures, measuring and analysing music, writing covers) runs
 * on workPool_ or coverPool_ and returns through queued calls guarded by QPointer. turns_,
 * musicProbes_, musicReads_ and pendingCovers_ count what is still out, so waitForWorkers can wait
 * for it. afterChange keeps lastModified_, lastSizeMB_ and lastCurrent_ in step with the project
 * and signals only real changes.
 */
#include "session/project_session.h"

#include "audio/music_analysis.h"

#include "audio/audio_converter.h"
#include "audio/music_list.h"
#include "core/app_paths.h"
#include "core/log.h"
#include "core/notifier.h"
#include "core/result_codes.h"
#include "model/photo_edit.h"
#include "model/preferences_file.h"
#include "model/project_file.h"
#include "model/working_folders.h"
#include "profiles/output_profile.h"
#include "profiles/profile_catalogue.h"
#include "raster/raster_image.h"
#include "session/project_opening.h"
#include "session/slideshow_state.h"
#include "session/undo_command.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace pictavo {

namespace {

// Copies the indices into a QList for the signals, keeping their order and any duplicates.
QList<int> toList(const std::vector<int>& indices)
{
    return QList<int>(indices.begin(), indices.end());
}

// The photo comparison of the four orders: names byte by byte, dates by their seconds.
bool inOrder(const PhotoItem& a, const PhotoItem& b, PhotoOrder order)
{
    // A strict less-than for stable_sort. The descending orders swap the arguments rather than
    // negating the result, so two photos with the same name or time compare false both ways and
    // keep their earlier order.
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
    // Reached only for a value outside the four orders; such a pair counts as already in order.
    return false;
}

// Which photo a slideshow's cover shows, and which picture of it: when either changes, the cover
// file is made anew.
struct CoverMark {
    // Id 0 with an empty path is what coverMarkOf gives when the slideshow has no cover photo.
    ItemId photo = 0;
    std::string path;
};

// Taken before a change so coverMoved can tell afterwards whether the cover file must be drawn
// again.
CoverMark coverMarkOf(Slideshow& slideshow)
{
    const PhotoItem* cover = slideshow.coverPhoto();
    return cover != nullptr ? CoverMark{cover->id, cover->workingPath} : CoverMark{};
}

// True only when a cover exists after the change and it is another photo or another picture of the
// same photo. A rotation keeps the id but gives a new workingPath, so it is true. A slideshow left
// without photos has no cover, so it is false and nothing is drawn.
bool coverMoved(Slideshow& slideshow, const CoverMark& before)
{
    const PhotoItem* cover = slideshow.coverPhoto();
    return cover != nullptr && (cover->id != before.photo || cover->workingPath != before.path);
}

} // namespace

ProjectSession::ProjectSession(QObject* parent) : QObject(parent)
{
    // Steps older than the last 200 are no longer kept on the stack.
    undoStack_.setUndoLimit(200);
    // Turns and music measuring leave a core to the window; covers are written one at a time.
    workPool_.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
    // One cover thread runs the writes in the order they were asked for.
    coverPool_.setMaxThreadCount(1);
    // The model does not draw covers here: every change the session records or restores makes
    // the cover anew when its photo or picture changed (on the thumbnail service and a worker).
    project_.setCoverWriter([](Slideshow&) { return true; });
    // Covers are decoded by the thumbnail service. A failed decode reaches coverDecoded as a null
    // image, which clears the waiting entry without writing a file.
    connect(&thumbnails_, &ThumbnailService::thumbnailReady, this, &ProjectSession::coverDecoded);
    connect(&thumbnails_, &ThumbnailService::thumbnailFailed, this,
            [this](const QString& path, QSize box) { coverDecoded(path, box, QImage()); });
}

// Cancelling first makes running turn batches stop at their next photo, so the waits below are
// shorter.
ProjectSession::~ProjectSession()
{
    cancelTurns();
    workPool_.waitForDone();
    coverPool_.waitForDone();
    // Commands may hold slideshows taken out of the project: they go before the project.
    undoStack_.clear();
}

// An empty argument falls back to the application's own folder or writable folder.
void ProjectSession::startUp(const std::string& applicationFolderPath,
                             const std::string& writableFolderPath)
{
    const std::string application =
        applicationFolderPath.empty() ? applicationFolder() : applicationFolderPath;
    const std::string writable =
        writableFolderPath.empty() ? pictavo::writableFolder() : writableFolderPath;
    writableFolder_ = writable;
    initialise(project_, application, writable);
    // The log path comes from the resource paths that initialise has just set, so this must come
    // after it.
    setLogFile(project_.resourcePaths().logFile);
    project_.setModified(false);
    // The freshly set-up project becomes the clean state with no history.
    resetStack();
}

// Used after the project is replaced as a whole. It empties the history and reads again every
// cached value that afterChange compares against. All signals are sent even when a value did not
// change, so each view reloads.
void ProjectSession::resetStack()
{
    undoStack_.clear();
    undoStack_.setClean();
    lastModified_ = project_.modified();
    lastSizeMB_ = project_.estimatedSizeMB();
    lastCurrent_ = project_.currentSlideshow();
    // Remembered so saveProject can tell when the project file appears or disappears on disk.
    projectFileOnDisk_ = QFileInfo::exists(QString::fromStdString(project_.projectFile()));
    emit projectReset();
    emit modifiedChanged(lastModified_);
    emit projectFileChanged();
    emit sizeEstimateChanged(lastSizeMB_);
}

// Wraps the caller's undo and redo so each also brings back the current slideshow that went with
// it. before is lastCurrent_, which still holds the value from before the change because
// afterChange only updates it after push. after is the current slideshow now.
void ProjectSession::push(const QString& text, std::function<void()> undo,
                          std::function<void()> redo)
{
    const int before = lastCurrent_;
    const int after = project_.currentSlideshow();
    auto restoreCurrent = [this](int index) {
        // -1 (no current slideshow) is passed on. An index whose slideshow no longer exists is not
        // set, but the signal still carries the project's actual current slideshow.
        if (index == -1 || project_.slideshow(index) != nullptr)
            project_.setCurrentSlideshow(index);
        lastCurrent_ = project_.currentSlideshow();
        emit currentSlideshowChanged(lastCurrent_);
    };
    // The undo stack takes ownership of the command.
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

// Closes every step. Size and modified signals go out only when the value differs from the cached
// one, so repeated calls are harmless. lastCurrent_ is updated without a signal.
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
    // The history goes first, since its commands hold slideshows and ids of the project about to
    // be emptied.
    undoStack_.clear();
    cleanUnsavedProject(project_);
    project_.removeAllSlideshows();
    newProjectFolders(project_);
    // The new project gets a file name in the writable folder; it is not written until saved.
    project_.setProjectFile(nextProjectFile(pictavo::writableFolder()));
    project_.sizeCheck();
    project_.setModified(false);
    resetStack();
}

// Reads on the calling thread. ProjectOpening does the same read on a worker, and its result comes
// here through adoptOpenedProject.
bool ProjectSession::openProject(const std::string& path)
{
    ProjectReadOptions options;
    options.writableFolder = writableFolder_;
    OpenedProject opened = readOpenedProject(path, options);
    return adoptOpenedProject(opened);
}

bool ProjectSession::adoptOpenedProject(OpenedProject& opened, bool modified)
{
    // The report is kept even when the file could not be used, so the reason can still be shown.
    loadReport_ = opened.report;
    // On failure the open project stays untouched.
    if (!opened.contents)
        return false;
    undoStack_.clear();
    cleanUnsavedProject(project_);
    project_.removeAllSlideshows();
    project_.setProjectFile(opened.path);
    applyProjectFile(project_, *opened.contents, opened.report);
    project_.setModified(modified);
    resetStack();
    return true;
}

std::string ProjectSession::partialSaveQuestion() const
{
    const std::string& kept = project_.fileToKeep();
    // Asks only when the file to keep is the open project's file and that project has unsaved
    // changes; otherwise the empty answer means there is nothing to ask.
    if (kept.empty() || kept != project_.projectFile() || !project_.modified())
        return std::string();
    return pictavo::partialSaveQuestion(kept, loadReport_);
}

bool ProjectSession::saveProject(bool showMessage)
{
    saveError_.clear();
    const bool saved = pictavo::saveProject(project_, showMessage, &saveError_);
    // Only a successful save marks the history clean, so undoing past this point shows the project
    // as modified again.
    if (saved)
        undoStack_.setClean();
    afterChange();
    const bool onDisk = QFileInfo::exists(QString::fromStdString(project_.projectFile()));
    // Also signalled on every successful save and whenever the file appeared or vanished, even if
    // the save failed.
    if (onDisk != projectFileOnDisk_ || saved) {
        projectFileOnDisk_ = onDisk;
        emit projectFileChanged();
    }
    return saved;
}

bool ProjectSession::saveProjectAs(const std::string& chosenName)
{
    project_.setProjectFile(saveAsFileName(chosenName));
    project_.setModified(true);
    return saveProject(true);
}

// Not an undoable step. The same or an invalid index changes nothing and sends no signal.
void ProjectSession::setCurrentSlideshow(int index)
{
    if (index == project_.currentSlideshow() || project_.slideshow(index) == nullptr)
        return;
    project_.setCurrentSlideshow(index);
    lastCurrent_ = index;
    emit currentSlideshowChanged(index);
}

// Does nothing while commands are locked.
void ProjectSession::undo()
{
    if (commandsLocked_)
        return;
    // Rotations still being written are cancelled before the stack moves. Their copies are then
    // deleted rather than applied on top of the state the undo brings back; the same holds for
    // redo.
    cancelTurns();
    undoStack_.undo();
}

void ProjectSession::redo()
{
    if (commandsLocked_)
        return;
    cancelTurns();
    undoStack_.redo();
}

// Signals only a real change of the lock.
void ProjectSession::setCommandsLocked(bool locked)
{
    if (locked == commandsLocked_)
        return;
    commandsLocked_ = locked;
    emit commandsLockedChanged(locked);
}

// ---- slideshows -------------------------------------------------------------------------

void ProjectSession::takeSlideshowOut(ItemId slideshow, std::unique_ptr<Slideshow>& held)
{
    // Found by id, not by index, because later steps may have moved it. A slideshow that is gone
    // leaves held as it was. held takes ownership, so the command keeps the slideshow alive while
    // it is out of the project.
    const int at = indexOf(slideshow);
    if (at < 0)
        return;
    held = project_.takeSlideshow(at);
    project_.refreshSizeEstimate();
    emit slideshowRemoved(at);
    emit currentSlideshowChanged(project_.currentSlideshow());
    afterChange();
}

// Does nothing when held is empty, for example when the take found nothing. Afterwards held is
// empty again until the next undo.
void ProjectSession::putSlideshowBack(int index, std::unique_ptr<Slideshow>& held)
{
    if (!held)
        return;
    project_.insertSlideshow(index, std::move(held));
    project_.refreshSizeEstimate();
    emit slideshowAdded(index);
    emit currentSlideshowChanged(index);
    afterChange();
}

// When the model refuses, its result code is returned and no step is recorded. Otherwise the
// slideshow was appended, so it is the last one.
int ProjectSession::addSlideshow(const std::string& name)
{
    const int result = project_.addSlideshow(name);
    if (result != kResultOk) {
        afterChange();
        return result;
    }
    const int index = project_.slideshowCount() - 1;
    // Shared by undo and redo. Undo moves the slideshow into it, and redo moves it back to the
    // same index. Example: with three slideshows the new one is at 2; undo takes it out by id, and
    // redo puts it back at 2.
    auto held = std::make_shared<std::unique_ptr<Slideshow>>();
    const ItemId added = project_.slideshow(index)->id();
    push(
        tr("Add slideshow %1").arg(QString::fromStdString(name)),
        [this, held, added] { takeSlideshowOut(added, *held); },
        [this, held, index] { putSlideshowBack(index, *held); });
    emit slideshowAdded(index);
    emit currentSlideshowChanged(index);
    afterChange();
    return result;
}

// An index with no slideshow still goes to the model, so the caller gets the model's result code,
// and no step is recorded.
int ProjectSession::removeSlideshow(int index)
{
    Slideshow* target = project_.slideshow(index);
    if (target == nullptr) {
        const int result = project_.removeSlideshow(index);
        afterChange();
        return result;
    }
    const QString name = QString::fromStdString(target->name());
    // Taken out now rather than removed: the redo and undo closures share held, so the slideshow
    // lives on for undo.
    auto held = std::make_shared<std::unique_ptr<Slideshow>>(project_.takeSlideshow(index));
    const ItemId removed = (*held)->id();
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

// before is empty when the index has no slideshow. The name is compared after the model's rename,
// so a rename that left the name as it was records no step.
int ProjectSession::renameSlideshow(int index, const std::string& name)
{
    Slideshow* target = project_.slideshow(index);
    const std::string before = target ? target->name() : std::string();
    const int result = project_.renameSlideshow(index, name);
    if (result != kResultOk || target->name() == before) {
        afterChange();
        return result;
    }
    // The step keeps the name the slideshow has now, not the argument.
    const std::string after = target->name();
    // Looks the slideshow up by id each time, so undo and redo still work after it has been moved.
    // A slideshow that is gone is skipped.
    auto rename = [this, id = target->id()](const std::string& to) {
        const int at = indexOf(id);
        if (at < 0)
            return;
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

// Whether the move can happen is worked out before the model is called, because the model is
// called in every case and its result code is returned as it is. A move off either end records no
// step.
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
    // After a real move the slideshow sits at to. Example: index 2 moved up gives to = 1, and undo
    // shifts it from 1 back down to 2.
    const Slideshow* moved = project_.slideshow(to);
    // Found by id at undo or redo time. A slideshow that is gone, or already at the edge, is left
    // where it is.
    auto shift = [this, id = moved->id()](bool towardsStart) {
        const int at = indexOf(id);
        const int next = towardsStart ? at - 1 : at + 1;
        if (at < 0 || next < 0 || next >= project_.slideshowCount())
            return;
        if (towardsStart)
            project_.moveSlideshowUp(at);
        else
            project_.moveSlideshowDown(at);
        emit slideshowMoved(at, next);
        afterChange();
    };
    // Undo shifts the opposite way from the original move, and redo shifts the same way.
    push((up ? tr("Move slideshow %1 up") : tr("Move slideshow %1 down"))
             .arg(QString::fromStdString(moved->name())),
         [shift, up] { shift(!up); }, [shift, up] { shift(up); });
    emit slideshowMoved(index, to);
    afterChange();
    return result;
}

// ---- photos and music ---------------------------------------------------------------------

void ProjectSession::restoreSlideshow(ItemId slideshow,
                                      const std::shared_ptr<const SlideshowState>& state,
                                      bool musicChange)
{
    // Puts a recorded state back into the slideshow found by id; one that is gone is skipped.
    const int at = indexOf(slideshow);
    if (at < 0)
        return;
    // The restored state becomes the one the next recorded change shares copies with.
    lastStates_[slideshow] = state;
    Slideshow& target = *project_.slideshow(at);
    // The cover index and cover mark are taken before restoring, to decide below between drawing
    // the cover again and only signalling it.
    const int oldCover = target.coverIndex();
    const CoverMark oldMark = coverMarkOf(target);
    state->restoreInto(target);
    project_.setModified(true);
    project_.refreshSizeEstimate();
    // Music steps tell the views only about music. Photo steps reset the photo list and timing,
    // and also signal the cover when its index moved but its picture did not need drawing.
    const bool remake = coverMoved(target, oldMark);
    if (musicChange) {
        emit musicChanged(at);
    } else {
        emit photosReset(at);
        emit timingChanged(at);
        if (oldCover != target.coverIndex() && !remake)
            emit coverChanged(at);
    }
    if (remake)
        remakeCover(at);
    afterChange();
}

// The common path for a slideshow step: snapshot, run the action, snapshot again and push both. An
// action returning false means nothing changed, so no step is recorded. coverFollows false leaves
// the cover to the caller, as commitPhotoEdit does. lastStates_ holds weak pointers, so a state
// shared this way lives only while some command still holds it.
template <typename Action>
void ProjectSession::recordSlideshowChange(int slideshow, const QString& text, Action&& action,
                                           bool musicChange, bool coverFollows)
{
    // An index with no slideshow records nothing and does not call afterChange.
    Slideshow* target = project_.slideshow(slideshow);
    if (target == nullptr)
        return;
    // Photos that stayed as they were share their copies with the state recorded last.
    const std::shared_ptr<const SlideshowState> last = lastStates_[target->id()].lock();
    // last is null when no state was recorded before, or when every command holding it is gone;
    // then nothing is shared.
    auto before = std::make_shared<const SlideshowState>(SlideshowState::of(*target, last.get()));
    const CoverMark coverBefore = coverMarkOf(*target);
    // The action may have changed the project before refusing, for example the size estimate, so
    // afterChange still runs.
    if (!action(*target)) {
        afterChange();
        return;
    }
    if (coverFollows && coverMoved(*target, coverBefore))
        remakeCover(slideshow);
    // The after state shares unchanged photos with before, and becomes the last state for the next
    // change.
    auto after = std::make_shared<const SlideshowState>(SlideshowState::of(*target, before.get()));
    lastStates_[target->id()] = after;
    push(
        text,
        [this, id = target->id(), before, musicChange] {
            restoreSlideshow(id, before, musicChange);
        },
        [this, id = target->id(), after, musicChange] {
            restoreSlideshow(id, after, musicChange);
        });
    afterChange();
}

// Adds each path as a new photo with the project's default settings.
int ProjectSession::addPhotos(int slideshow, const std::vector<std::string>& paths, bool* overLimit)
{
    return addPhotosWith(
        slideshow, int(paths.size()),
        [&](Slideshow& target, int i) { return target.addPhoto(paths[i], project_.defaults()); },
        overLimit);
}

int ProjectSession::addPreparedPhotos(int slideshow, const std::vector<PhotoItem>& photos,
                                      bool* overLimit)
{
    return addPhotosWith(
        slideshow, int(photos.size()),
        [&](Slideshow& target, int i) {
            return target.addPreparedPhoto(photos[i], project_.defaults());
        },
        overLimit);
}

// Runs add for i = 0..count-1 inside one step. After each photo the size is estimated again: the
// photo that crosses the hard limit is taken out and adding stops. Example: with 10 paths and the
// 7th going over, 6 are added, the 7th is removed, paths 8–10 are not tried, and overLimit is
// true. Photos that add returns an error for are skipped. An invalid slideshow adds nothing.
int ProjectSession::addPhotosWith(int slideshow, int count,
                                  const std::function<int(Slideshow&, int)>& add, bool* overLimit)
{
    int added = 0;
    int first = 0;
    bool over = false;
    // The step text counts the photos asked for, not the photos added.
    recordSlideshowChange(slideshow, tr("Add %n photo(s)", nullptr, count), [&](Slideshow& target) {
        // The new photos are appended, so they take rows first..first+added-1.
        first = target.photoCount();
        for (int i = 0; i < count; ++i) {
            if (add(target, i) != kResultOk)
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
        // sizeCheck runs only when a photo was actually added.
        if (added > 0)
            project_.sizeCheck();
        return added > 0;
    });
    if (overLimit != nullptr)
        *overLimit = over;
    if (added > 0) {
        emit photosAdded(slideshow, first, added);
        emit timingChanged(slideshow);
        // The slideshow was empty before, so it now has a cover to show.
        if (first == 0)
            emit coverChanged(slideshow);
    }
    return added;
}

void ProjectSession::removePhotos(int slideshow, std::vector<int> indices)
{
    // Sorted and without duplicates, so each photo is removed at most once.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    bool removed = false;
    recordSlideshowChange(slideshow, tr("Delete %n photo(s)", nullptr, int(indices.size())),
                          [&](Slideshow& target) {
                              // Out-of-range indices are dropped. When none is left, nothing is
                              // removed and no step is recorded.
                              std::vector<int> valid;
                              for (int i : indices)
                                  if (i >= 0 && i < target.photoCount())
                                      valid.push_back(i);
                              if (valid.empty())
                                  return false;
                              target.removePhotos(valid);
                              project_.setModified(true);
                              project_.sizeCheck();
                              // Sets the flag for the signals below and reports the change.
                              return removed = true;
                          });
    if (removed) {
        emit photosRemoved(slideshow);
        emit timingChanged(slideshow);
    }
}

int ProjectSession::movePhotos(int slideshow, std::vector<int> indices, int target, bool before)
{
    // Sorted, but duplicates are left as they are.
    std::sort(indices.begin(), indices.end());
    int result = -1;
    recordSlideshowChange(slideshow, tr("Move photos"), [&](Slideshow& show) {
        // result stays -1 when the slideshow does not exist, since the action then never runs.
        // When it does exist, the action always reports a change, so a step is recorded even when
        // nothing moved.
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
    // insertion names a gap in the current order: 0 is before the first photo, count is after the
    // last. Indices outside the slideshow give -1 and no step.
    const Slideshow* show = project_.slideshow(slideshow);
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    const int count = show ? show->photoCount() : 0;
    // An empty selection is refused here as well.
    if (indices.empty() || indices.front() < 0 || indices.back() >= count || insertion < 0 ||
        insertion > count)
        return -1;
    auto moving = [&indices](int photo) {
        return std::binary_search(indices.begin(), indices.end(), photo);
    };
    // Where the first moved photo lands: after the photos that stay in front of the gap.
    int start = 0;
    // start counts the photos that stay in front of the gap. Example with six photos: moving {1,2}
    // to gap 5 gives start 3 (photos 0, 3 and 4 stay in front), and last is 4.
    for (int i = 0; i < insertion; ++i)
        start += moving(i) ? 0 : 1;
    const int last = start + int(indices.size()) - 1;
    // Example: {2,3} at gap 2 or gap 4 both give start 2 and last 3, so nothing moves and 2 is
    // returned.
    if (indices.front() == start && indices.back() == last)
        return start; // already there, together
    // The model's moves put photos directly before a photo in their old order, so the gap is
    // named by the next photo that stays; behind the last one that stays the moved photos go
    // before it and it then goes before them.
    int next = insertion;
    // The first photo at or after the gap that is not moving; the moved photos go in front of it.
    while (next < count && moving(next))
        ++next;
    recordSlideshowChange(slideshow, tr("Move photos"), [&](Slideshow& target) {
        std::vector<int> list = indices;
        // Example: {1,2} to gap 5 in six photos. next is 5, and one move gives the order
        // 0,3,4,1,2,5.
        if (next < count) {
            target.movePhotos(list, next, true);
        } else {
            // Gap at the end: the moved photos go before the last photo that stays, and then that
            // photo goes before the first moved one. Example: {1,2} to gap 6 gives 0,3,4,1,2,5,
            // then 5 moves before index 3, giving 0,3,4,5,1,2.
            int stays = count - 1;
            while (moving(stays))
                --stays;
            target.movePhotos(list, stays, true);
            std::vector<int> behind = {last};
            // After the first move the stayer is at last and the first moved photo is at start-1.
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
        // The sort works on a snapshot's photo list and writes the new order back. A step is
        // recorded whenever the slideshow exists, even if the order did not change.
        SlideshowState state = SlideshowState::of(target);
        std::stable_sort(state.photos.begin(), state.photos.end(),
                         [order](const auto& a, const auto& b) { return inOrder(*a, *b, order); });
        state.restoreInto(target);
        project_.setModified(true);
        return true;
    });
    emit photosReset(slideshow);
    emit timingChanged(slideshow);
}

// One rotation of the user's: the photos it turns and the copies it writes, on a worker.
struct ProjectSession::TurnBatch {
    // One photo of the batch. target is chosen before anything is written, so no two pending turns
    // share a file.
    struct Turn {
        ItemId photo = 0;
        std::string source; // the working picture when the turn started
        std::string target; // the new working copy
        std::string error;  // why it could not be written ("" when it was)
    };
    // Found again by id when the batch returns, since slideshows may have moved meanwhile.
    ItemId slideshow = 0;
    bool left = true;
    std::vector<Turn> turns;
    // Set on the UI thread and read by the worker before each photo.
    std::atomic<bool> cancelled{false};
};

// Starts writing rotated copies on a worker and returns how many photos were started; the step
// itself is recorded when the batch comes back. A photo is skipped when its index is invalid, it
// is already turning in another batch, it appears twice in indices, or its picture cannot be
// turned.
int ProjectSession::rotatePhotos(int slideshow, const std::vector<int>& indices, bool left)
{
    const Slideshow* target = project_.slideshow(slideshow);
    if (target == nullptr)
        return 0;
    const std::string tempFolder = project_.folders().workingFolder + "/temp";
    auto batch = std::make_shared<TurnBatch>();
    batch->slideshow = target->id();
    batch->left = left;
    // Tells newWorkingCopyPath which names are already promised to turns not yet written, in
    // running batches and in this one, so two turns never pick the same file.
    auto promised = [this, &batch](const std::string& path) {
        for (const auto& running : turns_)
            for (const TurnBatch::Turn& turn : running->turns)
                if (turn.target == path)
                    return true;
        for (const TurnBatch::Turn& turn : batch->turns)
            if (turn.target == path)
                return true;
        return false;
    };
    std::vector<ItemId> started;
    for (int index : indices) {
        const PhotoItem* photo = target->photo(index);
        if (photo == nullptr || turning(photo->id) ||
            std::find(started.begin(), started.end(), photo->id) != started.end() ||
            !canTurnPicture(photo->workingPath))
            continue;
        TurnBatch::Turn turn;
        turn.photo = photo->id;
        turn.source = photo->workingPath;
        turn.target = photo->newWorkingCopyPath(tempFolder, promised);
        batch->turns.push_back(std::move(turn));
        started.push_back(photo->id);
    }
    if (batch->turns.empty())
        return 0;
    // The batch is listed as running before the worker starts, so turning() and cancelTurns see it
    // at once.
    turns_.push_back(batch);
    emit photosBusyChanged(slideshow, rowsOf(*target, started));
    // The worker holds only the batch and a guarded pointer. A session destroyed before the batch
    // ends makes the queued call do nothing.
    QPointer<ProjectSession> self(this);
    // Turns are written one after another; a cancel stops the loop before the next photo.
    workPool_.start([self, batch, tempFolder] {
        std::error_code ignored;
        // Any failure to create the folder shows up as an error on each turn that then cannot be
        // written.
        std::filesystem::create_directories(tempFolder, ignored);
        for (TurnBatch::Turn& turn : batch->turns) {
            if (batch->cancelled.load())
                break;
            turn.error = turnPictureFile(turn.source, turn.target, batch->left);
        }
        // turnsWritten runs on the session's thread, even after a cancel, so written copies are
        // always dealt with there.
        QMetaObject::invokeMethod(
            self.data(),
            [self, batch] {
                if (self)
                    self->turnsWritten(batch);
            },
            Qt::QueuedConnection);
    });
    return static_cast<int>(batch->turns.size());
}

// Takes the batch off the running list, then either deletes its written copies or applies them as
// one undoable step.
void ProjectSession::turnsWritten(const std::shared_ptr<TurnBatch>& batch)
{
    turns_.erase(std::remove(turns_.begin(), turns_.end(), batch), turns_.end());
    std::vector<ItemId> photos;
    for (const TurnBatch::Turn& turn : batch->turns)
        photos.push_back(turn.photo);
    // Deletes each copy that was written but is not kept; a copy that failed was never written.
    auto removeWritten = [&batch](auto keep) {
        for (const TurnBatch::Turn& turn : batch->turns) {
            std::error_code ignored;
            if (turn.error.empty() && !keep(turn))
                std::filesystem::remove(turn.target, ignored);
        }
    };
    // The index is looked up now, because the slideshow may have moved or gone since the batch
    // started.
    const int at = indexOf(batch->slideshow);
    Slideshow* target = project_.slideshow(at);
    // A cancelled batch, or one whose slideshow is gone, keeps nothing. Its photos are still
    // marked not busy when the slideshow exists.
    if (batch->cancelled.load() || target == nullptr) {
        removeWritten([](const TurnBatch::Turn&) { return false; });
        if (target != nullptr)
            emit photosBusyChanged(at, rowsOf(*target, photos));
        return;
    }
    // A photo removed or given another picture while its turn was written keeps what it has.
    auto applies = [target](const TurnBatch::Turn& turn) {
        const PhotoItem* photo = target->photoById(turn.photo);
        return turn.error.empty() && photo != nullptr && photo->workingPath == turn.source;
    };
    // Copies that will not be applied are deleted before the step is recorded.
    removeWritten(applies);
    // Failures are counted even for photos that no longer apply. turned counts only the photos
    // whose picture was changed.
    int turned = 0;
    int failed = 0;
    std::vector<ItemId> changed;
    // The step is recorded only when at least one photo turned. The cover is drawn again when the
    // cover photo was among them.
    recordSlideshowChange(at, tr("Rotate %n photo(s)", nullptr, int(batch->turns.size())),
                          [&](Slideshow& show) {
                              for (const TurnBatch::Turn& turn : batch->turns) {
                                  // A failed turn also fails applies below, so it is counted but
                                  // skips the edit.
                                  if (!turn.error.empty())
                                      ++failed;
                                  if (!applies(turn))
                                      continue;
                                  PhotoItem& photo = *show.photoById(turn.photo);
                                  photo.workingPath = turn.target;
                                  PhotoEdit edit;
                                  edit.kind = batch->left ? PhotoEditKind::RotateLeft90
                                                          : PhotoEditKind::RotateRight90;
                                  photo.edits.push_back(edit);
                                  changed.push_back(turn.photo);
                                  ++turned;
                              }
                              if (turned > 0)
                                  project_.setModified(true);
                              return turned > 0;
                          });
    // A turned cover photo has had its cover made anew with the step.
    emit photosBusyChanged(at, rowsOf(*target, photos));
    // Rows are worked out after the step, so they show where the photos are now.
    if (turned > 0)
        emit photosChanged(at, rowsOf(*target, changed));
    emit photosTurned(at, turned, failed);
}

// True when any running batch contains the photo.
bool ProjectSession::turning(ItemId photo) const
{
    for (const auto& batch : turns_)
        for (const TurnBatch::Turn& turn : batch->turns)
            if (turn.photo == photo)
                return true;
    return false;
}

// Empties turns_ at once, so new rotations of the same photos can start. The workers stop at their
// next photo, and their queued turnsWritten then deletes what they wrote.
void ProjectSession::cancelTurns()
{
    std::vector<std::shared_ptr<TurnBatch>> running;
    running.swap(turns_);
    for (const auto& batch : running) {
        // The busy marks are cleared now, not when the batch comes back.
        batch->cancelled = true;
        if (const Slideshow* target = project_.slideshowById(batch->slideshow)) {
            std::vector<ItemId> photos;
            for (const TurnBatch::Turn& turn : batch->turns)
                photos.push_back(turn.photo);
            emit photosBusyChanged(indexOf(batch->slideshow), rowsOf(*target, photos));
        }
    }
}

// Returns only when no turn, music probe, music read or cover is outstanding and both pools are
// idle.
void ProjectSession::waitForWorkers()
{
    // Each kind of work may start another (a turn remakes a cover, which the service decodes
    // and a cover worker writes): go round until all are quiet after the events ran.
    for (;;) {
        workPool_.waitForDone();
        thumbnails_.waitForIdle();
        coverPool_.waitForDone();
        // Runs the queued results, which may start new work and make the loop go round again.
        QCoreApplication::processEvents();
        if (turns_.empty() && musicProbes_ == 0 && musicReads_ == 0 && pendingCovers_.isEmpty() &&
            workPool_.activeThreadCount() == 0 && coverPool_.activeThreadCount() == 0)
            break;
    }
    QCoreApplication::processEvents();
}

// Turns photo ids into their current rows, sorted. Ids no longer in the slideshow are left out.
QList<int> ProjectSession::rowsOf(const Slideshow& slideshow,
                                  const std::vector<ItemId>& photos) const
{
    QList<int> rows;
    for (ItemId photo : photos) {
        const int row = slideshow.indexOfPhoto(photo);
        if (row >= 0)
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The indices pass straight to the model. The signal carries them as given, without sorting or
// checks.
void ProjectSession::setImageEffectMode(int slideshow, const std::vector<int>& indices,
                                        ImageEffectMode mode)
{
    recordSlideshowChange(slideshow, tr("Change motion"), [&](Slideshow& target) {
        target.setImageEffectMode(indices, mode);
        return true;
    });
    emit photosChanged(slideshow, toList(indices));
}

// Display time changes the length, and with it the size estimate and the timing.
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

// Every row of the slideshow, or none when the index has no slideshow.
std::vector<int> ProjectSession::allPhotos(int slideshow) const
{
    std::vector<int> all;
    if (const Slideshow* target = project_.slideshow(slideshow)) {
        for (int i = 0; i < target->photoCount(); ++i)
            all.push_back(i);
    }
    return all;
}

// A step is recorded only when the cover index changed, and then the cover is drawn again if it
// shows another photo. coverChanged is sent in every case, and the model's result code is
// returned.
int ProjectSession::setCoverIndex(int slideshow, int index)
{
    int result = kResultFailed;
    recordSlideshowChange(slideshow, tr("Set as menu thumbnail"), [&](Slideshow& target) {
        const int before = target.coverIndex();
        // An in-range index is stored directly and also marks the project for refresh.
        if (index < 0 || index > target.photoCount() - 1) {
            // Nothing to draw: the model stores the index and answers with the last photo.
            result = target.setCoverIndex(index);
        } else {
            target.setCoverIndexValue(index);
            project_.setModified(true);
            project_.setRefreshNeeded(true);
            result = kResultOk;
        }
        return target.coverIndex() != before;
    });
    // The step has had the cover made anew when it shows another photo.
    emit coverChanged(slideshow);
    return result;
}

// A music step, recorded only when the default music added at least one track.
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

namespace {

// How long a music file may take to be measured before it is refused.
constexpr std::chrono::seconds kMusicMeasureLimit(20);

// The length of a music file in seconds, measured on a thread of its own; -1 when it took longer
// than the limit (the thread is left to end by itself).
int measureMusicWithLimit(const std::string& path, std::chrono::seconds limit)
{
    // Held by shared_ptr, so a detached thread can still write its result after this function has
    // returned. Example with the 20 s limit: a file measured in 3 s gives its seconds and the
    // thread is joined; a file still busy at 20 s gives -1 and its thread is left running.
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        int seconds = 0;
    };
    auto shared = std::make_shared<Shared>();
    std::thread measuring([shared, path] {
        const int seconds = queryAudioDuration(path);
        std::lock_guard lock(shared->mutex);
        shared->seconds = seconds;
        shared->finished = true;
        shared->done.notify_all();
    });
    std::unique_lock lock(shared->mutex);
    // The predicate also catches a thread that finished before the wait began, and any spurious
    // wakeups.
    const bool finished = shared->done.wait_for(lock, limit, [&] { return shared->finished; });
    const int seconds = shared->seconds;
    lock.unlock();
    // A file that never answers keeps its thread to itself; any other ends here.
    if (!finished) {
        measuring.detach();
        return -1;
    }
    // The thread has already stored its result, so this join returns once its lambda ends.
    measuring.join();
    return seconds;
}

} // namespace

// Music files chosen by the user, measured on a worker.
struct ProjectSession::MusicProbe {
    // paths are the files the user chose, measured the files actually measured, and seconds their
    // lengths in the same order. seconds is filled on the worker and read only after the queued
    // call returns.
    std::vector<std::string> paths;
    std::vector<std::string> measured;
    std::vector<int> seconds;
};

// Music is checked against slideshow 0, and later added to it. Without slideshows nothing happens.
void ProjectSession::addMusic(const std::vector<std::string>& paths)
{
    const Slideshow* first = project_.slideshow(0);
    if (first == nullptr)
        return;
    const std::string working = project_.folders().workingFolder;
    auto probe = std::make_shared<MusicProbe>();
    for (const std::string& path : paths) {
        // Names that are not music files, and files with nothing to measure, are dropped before
        // any work starts.
        if (!isMusicFileName(path))
            continue;
        const std::string measured = musicFileToMeasure(*first, path, working);
        if (measured.empty())
            continue;
        probe->paths.push_back(path);
        probe->measured.push_back(measured);
    }
    if (probe->paths.empty())
        return;
    // Counted so waitForWorkers waits for the result. musicMeasured counts it down.
    ++musicProbes_;
    QPointer<ProjectSession> self(this);
    // Files are measured one after another, so each file that does not answer adds up to the limit
    // to the wait.
    workPool_.start([self, probe] {
        for (const std::string& path : probe->measured)
            probe->seconds.push_back(measureMusicWithLimit(path, kMusicMeasureLimit));
        QMetaObject::invokeMethod(
            self.data(),
            [self, probe] {
                if (self)
                    self->musicMeasured(*probe);
            },
            Qt::QueuedConnection);
    });
}

// Shared by the music-reading workers. It keeps each successful analysis under a key made of the
// file's path, size and write time.
struct ProjectSession::MusicCache {
    std::mutex mutex;
    std::map<std::string, MusicAnalysis> analyses;

    // The analysis of a file as it is now, read once per version.
    MusicAnalysis analysisOf(const std::string& path)
    {
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        const auto changed = std::filesystem::last_write_time(path, error);
        // When the size or time cannot be read, 0 takes its place in the key.
        const std::string key = path + "|" + std::to_string(error ? 0 : size) + "|" +
                                std::to_string(error ? 0 : changed.time_since_epoch().count());
        {
            std::lock_guard lock(mutex);
            if (const auto found = analyses.find(key); found != analyses.end())
                return found->second;
        }
        // The lock is not held while analysing, so two workers may analyse the same file at once;
        // the later one overwrites the entry with an equal key.
        MusicAnalysis analysis = analyseMusicFile(path);
        // Only successful analyses are kept, so a file that failed is tried again next time.
        if (analysis.ok()) {
            std::lock_guard lock(mutex);
            analyses[key] = analysis;
        }
        return analysis;
    }
};

// Reads the music of slideshow 0 on a worker, then times the chosen slideshow to it as one step in
// musicRead. Without music a message is shown and nothing starts.
void ProjectSession::timeToMusic(int slideshow, MusicTiming timing)
{
    const Slideshow* show = project_.slideshow(slideshow);
    const Slideshow* first = project_.slideshow(0);
    if (show == nullptr || first == nullptr)
        return;
    if (first->music().empty()) {
        notifier().showMessage("The slideshow has no music to time it to: add music first.");
        return;
    }
    std::vector<std::string> files;
    for (const AudioTrack& track : first->music())
        files.push_back(track.originalPath);
    // Made on first use. The workers hold it by shared_ptr, so it outlives any one read.
    if (!musicCache_)
        musicCache_ = std::make_shared<MusicCache>();
    // The reading signal goes out only when the first of several overlapping reads starts.
    if (musicReads_++ == 0)
        emit musicReadingChanged(true);
    emit statusMessage(tr("Reading the music..."));
    QPointer<ProjectSession> self(this);
    const ItemId id = show->id();
    // The slideshow is passed by id, so the result still finds it after moves. A removed slideshow
    // drops the result.
    workPool_.start([self, cache = musicCache_, files, id, timing] {
        auto tracks = std::make_shared<std::vector<MusicAnalysis>>();
        for (const std::string& file : files)
            tracks->push_back(cache->analysisOf(file));
        QMetaObject::invokeMethod(
            self.data(),
            [self, tracks, id, timing] {
                if (self)
                    self->musicRead(id, timing, *tracks);
            },
            Qt::QueuedConnection);
    });
}

void ProjectSession::musicRead(ItemId slideshowId, MusicTiming timing,
                               const std::vector<MusicAnalysis>& tracks)
{
    // Counted down before anything else, so every way out of this method ends the reading state
    // correctly.
    if (--musicReads_ == 0)
        emit musicReadingChanged(false);
    const int index = project_.indexOfSlideshow(slideshowId);
    const Slideshow* show = project_.slideshow(index);
    if (show == nullptr)
        return; // removed meanwhile
    // One unreadable track leaves the timing as it is; only the first failure is reported.
    for (const MusicAnalysis& track : tracks) {
        if (!track.ok()) {
            notifier().showMessage("The music could not be read, so the slideshow keeps its "
                                   "timing: " +
                                   track.error);
            emit statusMessage(QString());
            return;
        }
    }
    // The plan uses the frame clock of the current output profile and the loop-audio preference.
    const OutputProfile* profile = project_.outputProfiles().currentProfile();
    const VideoClock clock = videoClockFor(profile);
    const TimingPlan plan =
        planMusicTiming(*show, timing, tracks, project_.preferences().loopAudio, clock);
    const QString text = timing == MusicTiming::FitToMusic ? tr("Fit slideshow to music")
                                                           : tr("Changes on the beat");
    // A plan the planner refuses shows its reason and records no step.
    if (!plan.ok()) {
        notifier().showMessage(plan.refusal);
        emit statusMessage(QString());
        return;
    }
    applyTimingPlanAsStep(index, text, plan);
    emit statusMessage(plan.note.empty() ? (timing == MusicTiming::FitToMusic
                                                ? tr("The slideshow now ends with its music.")
                                                : tr("The photo changes now fall on the beat."))
                                         : QString::fromStdString(plan.note));
}

// Records the plan as one step and tells the views that every photo and the timing changed.
void ProjectSession::applyTimingPlanAsStep(int slideshow, const QString& text,
                                           const TimingPlan& plan)
{
    recordSlideshowChange(slideshow, text, [&](Slideshow& target) {
        // The plan gives one display time per photo. A slideshow whose photo count changed since
        // it was planned is left as it is, with no step.
        if (target.photoCount() != static_cast<int>(plan.displaySeconds.size()))
            return false;
        applyTimingPlan(target, plan);
        project_.setModified(true);
        project_.sizeCheck();
        return true;
    });
    // Rows are those of the slideshow now; an invalid index gives none.
    emit photosChanged(slideshow, toList(allPhotos(slideshow)));
    emit timingChanged(slideshow);
}

// Does nothing unless some photo carries fine timing.
void ProjectSession::removeFineTiming(int slideshow)
{
    const Slideshow* show = project_.slideshow(slideshow);
    if (show == nullptr || !hasFineTiming(slideshow))
        return;
    applyTimingPlanAsStep(slideshow, tr("Remove fine timing"), withoutFineTiming(*show));
}

// True when any photo has a nonzero fineFrames.
bool ProjectSession::hasFineTiming(int slideshow) const
{
    const Slideshow* show = project_.slideshow(slideshow);
    if (show == nullptr)
        return false;
    for (int i = 0; i < show->photoCount(); ++i)
        if (show->photo(i)->settings.effect.fineFrames != 0)
            return true;
    return false;
}

// Adds the measured files to slideshow 0 as one music step; timed-out files are only reported.
// Runs on the session's thread from the queued call.
void ProjectSession::musicMeasured(const MusicProbe& probe)
{
    --musicProbes_;
    const std::string working = project_.folders().workingFolder;
    recordSlideshowChange(
        0, tr("Add music"),
        [&](Slideshow& target) {
            const std::size_t before = target.music().size();
            for (std::size_t i = 0; i < probe.paths.size(); ++i) {
                // -1 from measureMusicWithLimit means the file did not answer within
                // kMusicMeasureLimit, which is 20 seconds as the message says.
                if (probe.seconds[i] < 0)
                    notifier().showMessage("file:'" + probe.paths[i] +
                                           "' could not be read within 20 seconds, so it will "
                                           "not be added!");
                else
                    addMeasuredMusicTrack(target, probe.paths[i], working, probe.seconds[i]);
            }
            if (target.music().size() == before)
                return false;
            project_.setModified(true);
            return true;
        },
        true);
    emit musicChanged(0);
}

// A music step recorded only when the model removed the track; its result code is returned.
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

// A music step on slideshow 0, in the same way as moveMusicTrackDown below.
void ProjectSession::moveMusicTrackUp(int position)
{
    recordSlideshowChange(
        0, tr("Move music up"),
        [&](Slideshow& target) {
            // Position 0 cannot move up, and positions past the end are refused, so no step is
            // recorded.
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
            // The last track cannot move down. Example: with 3 tracks, positions 0 and 1 move down
            // and 2 does not.
            if (position < 0 || position + 1 >= static_cast<int>(target.music().size()))
                return false;
            pictavo::moveMusicTrackDown(project_, target, position);
            return true;
        },
        true);
    emit musicChanged(0);
}

// Keeps the current preferences and gives no fallback display time, so the size limit is not
// checked here.
void ProjectSession::applyDefaultsToAllPhotos(const PhotoSettings& defaults)
{
    applySettings(tr("Apply settings to all photos"), project_.preferences(), defaults, nullptr);
}

// The old default display time is the fallback if the new one makes the project too large. The
// count returned covers every photo of the project.
int ProjectSession::saveSettings(const Preferences& preferences, PhotoSettings defaults)
{
    const int oldDisplaySeconds = project_.defaults().effect.displaySeconds;
    // One undoable step covers the preferences, the defaults and all photos.
    const int photos = applySettings(tr("Settings"), preferences, defaults, &oldDisplaySeconds);
    emit statusMessage(
        tr("%n photo(s) got the new settings; Ctrl+Z brings back what they had.", nullptr, photos));
    return photos;
}

// Applies preferences and defaults to every photo of every slideshow as one step. The before and
// after states cover the whole project, so undo also brings back the preferences.
int ProjectSession::applySettings(const QString& text, const Preferences& preferences,
                                  PhotoSettings defaults, const int* fallbackDisplaySeconds)
{
    // Preferences, defaults and a snapshot per slideshow id.
    struct ProjectState {
        Preferences preferences;
        PhotoSettings defaults;
        std::map<ItemId, std::shared_ptr<const SlideshowState>> slideshows;
    };
    // Photos that stay as they were share their copies with the state recorded last.
    auto capture = [this](const ProjectState* sharing) {
        // Each slideshow's snapshot shares copies with the matching one in sharing if given, else
        // with its last recorded state, and becomes that last state.
        auto state = std::make_shared<ProjectState>();
        state->preferences = project_.preferences();
        state->defaults = project_.defaults();
        for (int i = 0; i < project_.slideshowCount(); ++i) {
            const Slideshow& show = *project_.slideshow(i);
            std::shared_ptr<const SlideshowState> shared = lastStates_[show.id()].lock();
            if (sharing != nullptr && sharing->slideshows.count(show.id()) != 0)
                shared = sharing->slideshows.at(show.id());
            auto taken =
                std::make_shared<const SlideshowState>(SlideshowState::of(show, shared.get()));
            lastStates_[show.id()] = taken;
            state->slideshows.emplace(show.id(), std::move(taken));
        }
        return state;
    };
    auto restore = [this](const ProjectState& state) {
        project_.preferences() = state.preferences;
        project_.defaults() = state.defaults;
        // Slideshows are found by id. One that is gone is skipped, but its state is still
        // remembered.
        for (const auto& [slideshow, photos] : state.slideshows) {
            const int at = indexOf(slideshow);
            if (at >= 0)
                photos->restoreInto(*project_.slideshow(at));
            lastStates_[slideshow] = photos;
        }
        project_.setModified(true);
        project_.setRefreshNeeded(true);
        project_.refreshSizeEstimate();
        emit projectReset();
        afterChange();
    };
    // Taken before anything is applied, so undo gives back exactly this state.
    auto before = capture(nullptr);
    project_.preferences() = preferences;
    project_.defaults() = defaults;
    project_.applyDefaultsToAllPhotos();
    // Example: the old display time is 5 s and the new one is 8 s, and 8 s puts the project over
    // the hard limit. The photos are set again with 5 s, while the other new settings stay.
    if (fallbackDisplaySeconds != nullptr && project_.overHardLimit() &&
        defaults.effect.displaySeconds != *fallbackDisplaySeconds) {
        // Withdrawn to the old photo duration when the project would grow over the size limit.
        defaults.effect.displaySeconds = *fallbackDisplaySeconds;
        project_.defaults() = defaults;
        project_.applyDefaultsToAllPhotos();
    }
    // A new aspect ratio or video standard marks the project for refresh.
    if (before->preferences.aspectRatio != preferences.aspectRatio ||
        before->defaults.videoStandard != defaults.videoStandard)
        project_.setRefreshNeeded(true);
    // Shares unchanged photos with before.
    auto after = capture(before.get());
    push(
        text, [restore, before] { restore(*before); }, [restore, after] { restore(*after); });
    emit projectReset();
    afterChange();
    return project_.totalPhotoCount();
}

// Moves the project's working folder, and the default output folder inside it, to folder. This
// empties the undo history.
bool ProjectSession::moveWorkingFolder(const std::string& folder, std::string* error,
                                       bool* historyCleared)
{
    if (historyCleared != nullptr)
        *historyCleared = false;
    // The same folder succeeds without touching anything.
    if (folder == project_.folders().workingFolder)
        return true;
    const QFileInfo info(QString::fromStdString(folder));
    // The folder is created first, then it must be a writable directory.
    if (!QDir().mkpath(info.filePath()) || !info.isDir() || !info.isWritable()) {
        if (error != nullptr)
            *error = "it cannot be created or written to";
        return false;
    }
    // Rotation and music workers are stopped or waited for before the folder changes under them.
    cancelTurns();
    workPool_.waitForDone();
    project_.folders().workingFolder = folder;
    project_.defaults().outputFolder = folder + "/Output";
    changeWorkingFolder(project_, folder);
    project_.setModified(true);
    // When there were steps to lose, the history is emptied and historyCleared tells the caller.
    if (undoStack_.count() > 0) {
        undoStack_.clear();
        if (historyCleared != nullptr)
            *historyCleared = true;
    }
    emit projectReset();
    afterChange();
    // The temp folder's absence is taken as the files not having moved. The folder has still been
    // switched by then.
    if (!QFileInfo(QString::fromStdString(project_.folders().tempFolder)).isDir()) {
        if (error != nullptr)
            *error = "the project's files could not be moved there";
        return false;
    }
    return true;
}

// The same folder goes into the folders, the defaults and the preferences. It is not an undoable
// step.
void ProjectSession::setOutputFolder(const std::string& folder)
{
    project_.folders().outputFolder = folder;
    project_.defaults().outputFolder = folder;
    project_.preferences().outputPath = folder;
    afterChange();
}

// Negative positions are ignored; any upper bound is left to the group.
void ProjectSession::chooseOutputProfile(int position)
{
    ProfileGroup* group = project_.outputProfiles().currentGroup();
    // Without a current group nothing changes.
    if (group == nullptr || position < 0)
        return;
    group->setCurrentProfile(position);
    // Another profile has other bit rates: the size estimate follows.
    project_.refreshSizeEstimate();
    afterChange();
}

// Applies the chosen profile parameters. Not an undoable step.
void ProjectSession::applyProfileChoices(
    const std::array<std::string, kProfileParameterCount>& texts)
{
    OutputProfile* profile = project_.outputProfiles().currentProfile();
    if (profile == nullptr)
        return;
    profile->applyChoices(texts);
    // The frame rate decides the TV system of every photo, and with it the durations.
    project_.applyProfileFrameRate();
    // Every slideshow's timing may change, so each one is signalled.
    project_.applyVideoStandardToAllPhotos();
    project_.refreshSizeEstimate();
    for (int i = 0; i < project_.slideshowCount(); ++i)
        emit timingChanged(i);
    afterChange();
}

// Not an undoable step; the result comes from the transition store.
bool ProjectSession::editTransitionTemplate(int position)
{
    return project_.transitionStore().editTemplate(position);
}

// Takes the picture, edits and thumbnail that the photo editor produced as one step. The photo is
// found by id, and a photo that is gone gives false.
bool ProjectSession::commitPhotoEdit(int slideshow, const PhotoItem& edited)
{
    Slideshow* target = project_.slideshow(slideshow);
    const int row = target != nullptr ? target->indexOfPhoto(edited.id) : -1;
    if (row < 0)
        return false;
    // A rotation still being written would start from the picture the editor replaced; cancelled,
    // its copy is deleted rather than applied.
    cancelTurns();
    // coverFollows is false, so the cover is dealt with below, not when the step is recorded.
    recordSlideshowChange(
        slideshow, tr("Edit photo"),
        [&](Slideshow& show) {
            PhotoItem& photo = *show.photo(row);
            photo.workingPath = edited.workingPath;
            photo.edits = edited.edits;
            photo.listWrittenByEditor = edited.listWrittenByEditor;
            photo.thumbnail = edited.thumbnail;
            photo.thumbnailSize = edited.thumbnailSize;
            project_.setModified(true);
            return true;
        },
        false, false); // the cover is written below, from the editor's thumbnail when it has one
    // row is still valid, because the step changed the photo in place.
    const PhotoItem* item = target->photo(row);
    const QString path = QString::fromStdString(item->workingPath);
    // The thumbnail service must not answer with an old picture cached under this path.
    thumbnails_.invalidate(path);
    emit photosChanged(slideshow, {row});
    // A cover-size thumbnail from the editor is written as it is; otherwise the picture is decoded
    // first.
    if (target->coverPhoto() == item) {
        // The editor has made the photo's thumbnail again from the picture it saved: that is
        // the cover. A photo without one has its cover decoded on the thumbnail service.
        if (item->thumbnailSize == kCoverThumbnailSize && !item->thumbnail.isNull())
            writeCover(*target, item->thumbnail);
        else
            remakeCover(slideshow);
    }
    afterChange();
    return true;
}

// Takes the photo back to its original file with no edits, as one step. A photo not found gives
// false.
bool ProjectSession::resetPhotoEdits(int slideshow, ItemId photo)
{
    Slideshow* target = project_.slideshow(slideshow);
    const int row = target != nullptr ? target->indexOfPhoto(photo) : -1;
    if (row < 0)
        return false;
    const PhotoItem& item = *target->photo(row);
    // A photo already at its original has nothing to reset, so no step is recorded.
    if (item.edits.empty() && item.workingPath == item.originalPath)
        return true;
    // Rotations still being written for this photo are dropped, as for an edit.
    cancelTurns();
    recordSlideshowChange(slideshow, tr("Reset photo"), [&](Slideshow& show) {
        PhotoItem& reset = *show.photo(row);
        reset.edits.clear();
        reset.workingPath = reset.originalPath;
        reset.listWrittenByEditor = false;
        reset.thumbnail = QImage();
        reset.thumbnailSize = kNoThumbnail;
        project_.setModified(true);
        return true;
    });
    emit photosChanged(slideshow, {row});
    afterChange();
    return true;
}

// Asks the thumbnail service for the cover picture, and writes the file when it arrives. It needs
// both a cover photo and a cover file path.
void ProjectSession::remakeCover(int slideshow)
{
    Slideshow* target = project_.slideshow(slideshow);
    const PhotoItem* cover = target != nullptr ? target->coverPhoto() : nullptr;
    if (cover == nullptr || target->coverPath().empty())
        return;
    const QString path = QString::fromStdString(cover->workingPath);
    const QSize box = kThumbnailSizes[kCoverThumbnailSize];
    // Several slideshows may wait on the same picture; each is listed under the path.
    pendingCovers_.insert(path, target->id());
    // A picture the service already has comes back at once and is written now. Otherwise
    // thumbnailReady or thumbnailFailed brings it later.
    const QImage ready = thumbnails_.request(path, box);
    if (!ready.isNull())
        coverDecoded(path, box, ready);
}

// Only cover-size pictures that some slideshow waits for are handled. Other thumbnails of the
// service pass through untouched.
void ProjectSession::coverDecoded(const QString& path, QSize box, const QImage& picture)
{
    if (box != kThumbnailSizes[kCoverThumbnailSize] || !pendingCovers_.contains(path))
        return;
    // Every slideshow waiting on this path is served, and the entry is cleared even if the decode
    // failed.
    const QList<ItemId> waiting = pendingCovers_.values(path);
    pendingCovers_.remove(path);
    for (ItemId slideshow : waiting) {
        Slideshow* target = project_.slideshowById(slideshow);
        if (target == nullptr)
            continue;
        PhotoItem* cover = target->coverPhoto();
        // The cover photo may have changed while the picture was decoded.
        if (cover == nullptr || QString::fromStdString(cover->workingPath) != path)
            continue;
        // A decoded picture becomes the photo's cover-size thumbnail. A null one leaves the
        // thumbnail as it was and writes nothing.
        if (!picture.isNull()) {
            cover->thumbnail = picture;
            cover->thumbnailSize = kCoverThumbnailSize;
        }
        writeCover(*target, picture);
    }
}

// Writes the picture to the slideshow's cover file on the cover thread. coverChanged follows only
// after a successful write.
void ProjectSession::writeCover(Slideshow& slideshow, const QImage& picture)
{
    if (picture.isNull() || slideshow.coverPath().empty())
        return;
    // Written on a worker of its own, one after the other, so the last picture asked for is
    // the one the file keeps.
    QPointer<ProjectSession> self(this);
    // The path and id are copied now, so later changes to the slideshow do not affect this write.
    coverPool_.start([self, picture, path = slideshow.coverPath(), id = slideshow.id()] {
        if (!PhotoItem::writeCover(picture, path))
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, id] {
                if (!self)
                    return;
                // The index is looked up when the write ends, because the slideshow may have moved
                // or gone.
                const int at = self->indexOf(id);
                if (at >= 0)
                    emit self->coverChanged(at);
            },
            Qt::QueuedConnection);
    });
}

} // namespace pictavo
