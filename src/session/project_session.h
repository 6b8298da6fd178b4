#pragma once

// The project the desktop program works on: the one Project with its preferences and output
// profiles, the current slideshow, the undo stack of the user's changes and the thumbnails.
// Pages call its commands and listen to its notifications; they never edit the model behind
// its back. Everything here runs on the thread that owns the session (the UI thread).

#include "model/photo_settings.h"
#include "model/project.h"
#include "session/thumbnail_service.h"

#include <QList>
#include <QMultiHash>
#include <QObject>
#include <QUndoStack>

#include <functional>

#include <memory>
#include <string>
#include <vector>

namespace pictavo {

struct SlideshowState;

// The four orders of the "Picture Rearrange" menu.
enum class PhotoOrder { NameAscending, NameDescending, DateAscending, DateDescending };

class ProjectSession : public QObject {
    Q_OBJECT
public:
    explicit ProjectSession(QObject* parent = nullptr);
    ~ProjectSession() override;

    // Start-up: the resource and writable folders, the preferences, a fresh project folder, the
    // output profile catalogue and the frame-rate rule; the log goes to the project's log file.
    // Empty folders mean the process's own.
    void startUp(const std::string& applicationFolder = std::string(),
                 const std::string& writableFolder = std::string());

    Project& project() { return project_; }
    const Project& project() const { return project_; }
    QUndoStack& undoStack() { return undoStack_; }
    ThumbnailService& thumbnails() { return thumbnails_; }

    // Project commands (not undoable: they clear the stack).
    // New: the old project's unsaved folders go, a fresh project folder and project file come.
    void newProject();
    // Loads a project file in place of the current project. False when it could not be read to
    // its end (what was read stays loaded).
    bool openProject(const std::string& path);
    // Save and Save As; a save marks the undo stack clean.
    bool saveProject(bool showMessage);
    bool saveProjectAs(const std::string& chosenName);
    // The project was changed outside the commands (a loader, the photo editor, a dialog that
    // edits the model itself): re-time, refresh the estimate and tell every view.
    void projectChangedOutside();

    int currentSlideshow() const { return project_.currentSlideshow(); }
    void setCurrentSlideshow(int index);

    // Slideshows (undoable). Results as the model's: 0 done, 1 refused.
    int addSlideshow(const std::string& name);
    int removeSlideshow(int index);
    int renameSlideshow(int index, const std::string& name);
    int moveSlideshowUp(int index);
    int moveSlideshowDown(int index);

    // Photos of a slideshow (undoable).
    // Adds the files in order; the result is how many were taken. After each photo the size
    // estimate is refreshed: the photo that takes it over the hard limit is taken out again,
    // the rest are left out and overLimit (when given) is set.
    int addPhotos(int slideshow, const std::vector<std::string>& paths, bool* overLimit = nullptr);
    // Gives a slideshow the program's default music (undoable).
    void addDefaultMusic(int slideshow);
    // Removes the photos at the given indices (any order).
    void removePhotos(int slideshow, std::vector<int> indices);
    // Moves the photos before or after the one at target; the result is as the model's.
    int movePhotos(int slideshow, std::vector<int> indices, int target, bool before);
    // Moves the photos (any order) into the gap before the photo at insertion (the photo count:
    // behind the last photo), together and in their old order; one undo step. The result is
    // the new index of the first moved photo, or -1 when an index lies outside the slideshow.
    // Photos that already stand there leave nothing to undo.
    int movePhotosTo(int slideshow, std::vector<int> indices, int insertion);
    void sortPhotos(int slideshow, PhotoOrder order);
    // Turns the photos by 90 degrees; the result is how many were turned. Each turned photo
    // records the turn in its edit list.
    int rotatePhotos(int slideshow, const std::vector<int>& indices, bool left);
    void setImageEffectMode(int slideshow, const std::vector<int>& indices, ImageEffectMode mode);
    void setDisplaySeconds(int slideshow, const std::vector<int>& indices, int seconds);
    void setTransition(int slideshow, const std::vector<int>& indices,
                       const TransitionSettings& settings);
    void setTransitionSeconds(int slideshow, const std::vector<int>& indices, int seconds);
    // The same four edits on every photo of the slideshow.
    std::vector<int> allPhotos(int slideshow) const;
    int setCoverIndex(int slideshow, int index);

    // The project's music (the first slideshow's list; undoable).
    void addMusic(const std::vector<std::string>& paths);
    int removeMusicTrack(int position);
    void moveMusicTrackUp(int position);
    void moveMusicTrackDown(int position);

    // The settings dialog's new defaults given to every photo (undoable, with the defaults).
    void applyDefaultsToAllPhotos(const PhotoSettings& defaults);

    // A photo was changed by the photo editor (not undoable): its thumbnails, and the cover
    // picture when it is the cover photo, are made again. The cover is written from the
    // thumbnail the editor made from the picture it saved, or decoded by the thumbnail service
    // when the photo had none; never on this thread.
    void photoEdited(int slideshow, int photo);

signals:
    // The whole project was replaced (New, Open, an undo that touches every slideshow).
    void projectReset();
    void slideshowAdded(int index);
    void slideshowRemoved(int index);
    void slideshowRenamed(int index);
    void slideshowMoved(int from, int to);
    void currentSlideshowChanged(int index);
    void photosAdded(int slideshow, int first, int count);
    void photosRemoved(int slideshow);
    void photosMoved(int slideshow);
    // Settings or pictures of these photos changed.
    void photosChanged(int slideshow, const QList<int>& indices);
    // The slideshow's photo list was given back as a whole (undo, redo, sort).
    void photosReset(int slideshow);
    void coverChanged(int slideshow);
    void timingChanged(int slideshow);
    void musicChanged(int slideshow);
    void sizeEstimateChanged(float megabytes);
    void modifiedChanged(bool modified);

private:
    // A change of one slideshow's photos or music: state before, action, state after, command.
    template <typename Action>
    void recordSlideshowChange(int slideshow, const QString& text, Action&& action,
                               bool musicChange = false);
    int moveSlideshow(int index, bool up);
    void restoreSlideshow(const Slideshow* slideshow, const SlideshowState& state,
                          bool musicChange);
    // Pushes a done action; undo and redo also give back the current slideshow of their side.
    void push(const QString& text, std::function<void()> undo, std::function<void()> redo);
    int indexOf(const Slideshow* slideshow) const;
    // Undo steps of adding and deleting a slideshow: out of the project into held, and back.
    void takeSlideshowOut(const Slideshow* slideshow, std::unique_ptr<Slideshow>& held);
    void putSlideshowBack(int index, std::unique_ptr<Slideshow>& held);
    void afterChange();
    void resetStack();
    // The cover picture of a slideshow, written into its cover file.
    void writeCover(Slideshow& slideshow, const QImage& picture);
    void coverDecoded(const QString& path, QSize box, const QImage& picture);

    Project project_;
    QUndoStack undoStack_;
    ThumbnailService thumbnails_;
    bool lastModified_ = false;
    float lastSizeMB_ = -1.0f;
    int lastCurrent_ = -1;
    // Covers waiting for the thumbnail service, by the working copy they are made from.
    QMultiHash<QString, const Slideshow*> pendingCovers_;
};

} // namespace pictavo
