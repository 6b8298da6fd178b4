#pragma once

// The project the desktop program works on: the one Project with its preferences and output
// profiles, the current slideshow, the undo stack of the user's changes and the thumbnails.
// Pages call its commands and listen to its notifications; they never edit the model behind
// its back. Everything here runs on the thread that owns the session (the UI thread).

#include "audio/music_analysis.h"
#include "model/item_id.h"
#include "model/photo_settings.h"
#include "model/preferences.h"
#include "model/project.h"
#include "model/project_file.h"
#include "profiles/output_profile.h"
#include "session/thumbnail_service.h"

#include <QList>
#include <QMultiHash>
#include <QObject>
#include <QThreadPool>
#include <QUndoStack>

#include <array>
#include <functional>
#include <map>

#include <memory>
#include <string>
#include <vector>

namespace pictavo {

struct OpenedProject;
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
    // The folder the program writes its own files to (preferences, log, project folders).
    const std::string& writableFolder() const { return writableFolder_; }
    QUndoStack& undoStack() { return undoStack_; }
    ThumbnailService& thumbnails() { return thumbnails_; }

    // Project commands (not undoable: they clear the stack).
    // New: the old project's unsaved folders go, a fresh project folder and project file come.
    void newProject();
    // Reads a project file here and puts it in place of the current project. False when it
    // could not be read (the current project then stays exactly as it was; lastLoadReport()
    // says why).
    bool openProject(const std::string& path);
    // Puts a project file read elsewhere (readOpenedProject, ProjectOpening) in place of the
    // current project: the unsaved folders of the current project go (as for New), the file's
    // project comes in unmodified. False, with nothing changed, when it could not be read.
    // A restored recovery copy comes in marked modified.
    bool adoptOpenedProject(OpenedProject& opened, bool modified = false);
    // What the last open dropped, refused or failed on.
    const ProjectLoadReport& lastLoadReport() const { return loadReport_; }
    // The question to ask before a save first writes over a file that was loaded without some
    // of its entries; empty when the next save needs no question.
    std::string partialSaveQuestion() const;
    // Save and Save As; a save marks the undo stack clean. A failed save leaves the file as it
    // was and says why (with showMessage); lastSaveError() keeps the reason.
    bool saveProject(bool showMessage);
    bool saveProjectAs(const std::string& chosenName);
    const std::string& lastSaveError() const { return saveError_; }
    // Whether the project file has been written or was opened (false for a new project until
    // its first save); projectFileChanged tells when this or the file's name changes.
    bool projectFileOnDisk() const { return projectFileOnDisk_; }

    // Undo and redo of the user's commands. Turns still running are cancelled first (what they
    // wrote is removed), so the step undone is the one the user sees on the stack. Nothing
    // happens while the commands are locked.
    void undo();
    void redo();
    // While a make-video job runs the window is locked, and undo and redo with it.
    void setCommandsLocked(bool locked);
    bool commandsLocked() const { return commandsLocked_; }
    // A short note for the window's status line (statusMessage).
    void showStatus(const QString& text) { emit statusMessage(text); }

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
    // The same with photos a worker has read already (Slideshow::preparePhoto); requested is
    // how many files were chosen, for the step's name.
    int addPreparedPhotos(int slideshow, const std::vector<PhotoItem>& photos,
                          bool* overLimit = nullptr);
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
    // Turns the photos by 90 degrees on a worker; the result is how many turns were started.
    // Each turned picture is written as a new working copy (the one before stays for undo);
    // when all are written, the photos take their copies and record the turn in their edit
    // lists as one undoable step, and photosTurned tells how it went. A photo changed or
    // removed meanwhile keeps what it has.
    int rotatePhotos(int slideshow, const std::vector<int>& indices, bool left);
    // Whether a turn of the photo is still being written (its row shows it is busy).
    bool turning(ItemId photo) const;
    bool turnsRunning() const { return !turns_.empty(); }
    // Forgets the turns still running; what they write is removed when they end.
    void cancelTurns();
    // Lets the thread's events run until no turn runs and every cover asked for is written
    // (tests and benchmarks; never on a window's thread in use).
    void waitForWorkers();
    void setImageEffectMode(int slideshow, const std::vector<int>& indices, ImageEffectMode mode);
    void setDisplaySeconds(int slideshow, const std::vector<int>& indices, int seconds);
    void setTransition(int slideshow, const std::vector<int>& indices,
                       const TransitionSettings& settings);
    void setTransitionSeconds(int slideshow, const std::vector<int>& indices, int seconds);
    // The same four edits on every photo of the slideshow.
    std::vector<int> allPhotos(int slideshow) const;
    int setCoverIndex(int slideshow, int index);

    // The project's music (the first slideshow's list; undoable).
    // Adds music files: they are measured on a worker (a file that takes longer than 20 s, or
    // is not a plain file, is refused with a message) and added as one step when all are
    // measured; musicChanged tells.
    void addMusic(const std::vector<std::string>& paths);
    bool musicBeingAdded() const { return musicProbes_ > 0; }
    int removeMusicTrack(int position);
    void moveMusicTrackUp(int position);
    void moveMusicTrackDown(int position);

    // Timing a slideshow to the project's music (Music page). The music is read on a worker
    // (each file once per version: its length and beats are kept); then the plan, made from the
    // slideshow as it is at that moment, is taken as one undoable step. A slideshow that cannot
    // be timed so keeps its timing and the reason is said in a message; anything worth knowing
    // about a change goes to the status line.
    using MusicTiming = pictavo::MusicTiming;
    void timeToMusic(int slideshow, MusicTiming timing);
    bool musicBeingRead() const { return musicReads_ > 0; }
    // Every photo of the slideshow back to whole seconds (undoable).
    void removeFineTiming(int slideshow);
    bool hasFineTiming(int slideshow) const;

    // The settings dialog's new defaults given to every photo (undoable, with the defaults).
    void applyDefaultsToAllPhotos(const PhotoSettings& defaults);
    // The settings dialog's Save: the preferences and the defaults, given to every photo, as
    // one undoable step. A display time that would take the project over the size limit is
    // not taken: the old one stays. The result is how many photos got the defaults.
    int saveSettings(const Preferences& preferences, PhotoSettings defaults);
    // Moves the project's working folder and its files there. Not undoable: the files move on
    // disk. The undo history names the files at their old place, so it is cleared; the result
    // says whether it was (the caller tells the user). error says why a move failed.
    bool moveWorkingFolder(const std::string& folder, std::string* error, bool* historyCleared);

    // Output settings of the Create video page: where videos go and the profile they are made
    // with. Not undoable and the history stays: they decide how videos are made, not what the
    // project shows. The profile's frame rate gives every photo its TV system; a later undo may
    // give photos the system they had, which the next make-video job sets right again when it
    // applies the profile's rate to every photo.
    void setOutputFolder(const std::string& folder);
    void chooseOutputProfile(int position);
    void applyProfileChoices(const std::array<std::string, kProfileParameterCount>& texts);
    // Runs the settings dialog of a transition template (the program's preferences, not the
    // project: not undoable). False when nothing changed.
    bool editTransitionTemplate(int position);

    // The photo editor saved a photo: the photo takes the edited record's working copy, edit
    // list and thumbnail, as one undoable step (the working copy before stays on disk for the
    // undo). Its thumbnails, and the cover picture when it is the cover photo, are made again:
    // the cover from the thumbnail the editor made from the picture it saved, or decoded by the
    // thumbnail service when the photo had none; never on this thread. False when the photo is
    // no longer in the slideshow.
    bool commitPhotoEdit(int slideshow, const PhotoItem& edited);
    // The photo editor's Reset: the photo shows its original file again without edits
    // (undoable).
    bool resetPhotoEdits(int slideshow, ItemId photo);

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
    void projectFileChanged();
    // A rotation ended: how many photos were turned and how many could not be.
    void photosTurned(int slideshow, int turned, int failed);
    // The photos whose turn started or ended (their rows show or stop showing it).
    void photosBusyChanged(int slideshow, const QList<int>& indices);
    void commandsLockedChanged(bool locked);
    // A short note for the window's status line.
    void statusMessage(const QString& text);
    // The music is being read for timing (true), or that reading ended (false).
    void musicReadingChanged(bool reading);

private:
    // A change of one slideshow's photos or music: state before, action, state after, command.
    // With coverFollows, a cover photo that the action replaced or gave another picture has
    // its cover made again.
    template <typename Action>
    void recordSlideshowChange(int slideshow, const QString& text, Action&& action,
                               bool musicChange = false, bool coverFollows = true);
    int moveSlideshow(int index, bool up);
    void musicRead(ItemId slideshowId, MusicTiming timing,
                   const std::vector<MusicAnalysis>& tracks);
    void applyTimingPlanAsStep(int slideshow, const QString& text, const TimingPlan& plan);
    // Adds count photos, the i-th by add(slideshow, i), with the size limit and one undo step.
    int addPhotosWith(int slideshow, int count, const std::function<int(Slideshow&, int)>& add,
                      bool* overLimit);
    // One undoable step that gives the project new preferences and defaults and every photo the
    // defaults; fallbackDisplaySeconds (when given) is the display time kept when the new one
    // would take the project over the size limit.
    int applySettings(const QString& text, const Preferences& preferences, PhotoSettings defaults,
                      const int* fallbackDisplaySeconds);
    void restoreSlideshow(ItemId slideshow, const std::shared_ptr<const SlideshowState>& state,
                          bool musicChange);
    // Pushes a done action; undo and redo also give back the current slideshow of their side.
    void push(const QString& text, std::function<void()> undo, std::function<void()> redo);
    int indexOf(ItemId slideshow) const { return project_.indexOfSlideshow(slideshow); }
    // Undo steps of adding and deleting a slideshow: out of the project into held, and back.
    void takeSlideshowOut(ItemId slideshow, std::unique_ptr<Slideshow>& held);
    void putSlideshowBack(int index, std::unique_ptr<Slideshow>& held);
    void afterChange();
    void resetStack();
    // The cover picture of a slideshow, written into its cover file.
    void writeCover(Slideshow& slideshow, const QImage& picture);
    // The cover of a slideshow made again from its cover photo by the thumbnail service.
    void remakeCover(int slideshow);
    void coverDecoded(const QString& path, QSize box, const QImage& picture);
    struct TurnBatch;
    struct MusicProbe;
    void musicMeasured(const MusicProbe& probe);
    void turnsWritten(const std::shared_ptr<TurnBatch>& batch);
    QList<int> rowsOf(const Slideshow& slideshow, const std::vector<ItemId>& photos) const;

    Project project_;
    std::string writableFolder_;
    ProjectLoadReport loadReport_;
    std::string saveError_;
    QUndoStack undoStack_;
    ThumbnailService thumbnails_;
    bool lastModified_ = false;
    bool projectFileOnDisk_ = false;
    float lastSizeMB_ = -1.0f;
    int lastCurrent_ = -1;
    // Covers waiting for the thumbnail service, by the working copy they are made from.
    QMultiHash<QString, ItemId> pendingCovers_;
    // Turns being written. The pool writes turns and measures music; covers have their own.
    std::vector<std::shared_ptr<TurnBatch>> turns_;
    QThreadPool workPool_;
    QThreadPool coverPool_;
    bool commandsLocked_ = false;
    // The state each slideshow was last recorded or restored in: the next step shares the
    // copies of the photos that did not change.
    std::map<ItemId, std::weak_ptr<const SlideshowState>> lastStates_;
    int musicProbes_ = 0;
    int musicReads_ = 0;
    // Lengths and beats of music files by path, size and time of change; filled by workers.
    struct MusicCache;
    std::shared_ptr<MusicCache> musicCache_;
};

} // namespace pictavo
