#pragma once

#include "model/audio_track.h"
#include "model/photo_item.h"
#include "model/project_folders.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pictavo {

class Project;
class Slideshow;

// The root element of a project file and the filter of the open and save dialogs.
inline constexpr const char* kProjectRootElement = "zovudid";
inline constexpr const char* kProjectFileFilter = "Project Files (*.prg)|*.prg||";

// Adds one music file to a slideshow's list with the project's working folder. The layers
// above the model pass the audio preparation's addMusicTrack; tests may pass their own.
using MusicTrackAdder = std::function<void(Slideshow& slideshow, const std::string& path,
                                           const std::string& workingFolder)>;

// The project file text: folders, slideshows with their music, and every photo with its
// paths, settings, transition, adjustments and edits, one element per line.
std::string projectDocumentText(const Project& project);

// The working folder a project file names ("Working Path"); empty when the file cannot be read
// or parsed, or names none.
std::string projectFileWorkingFolder(const std::string& path);

// Writes the project to its projectFile when it is modified. False when the project is not
// modified (nothing is written) or the file cannot be written: an existing file then stays as it
// was, the project stays modified, error (when given) receives the reason and, with
// showMessage, a message names the file and the reason. On success the project is no longer
// modified and, with showMessage, "Save to '<path>' Success!" is shown. When the project was
// loaded without some entries of its file (Project::fileToKeep), the file as it was is first
// copied beside it as "<file>.bak"; the save fails when that copy cannot be written.
bool saveProject(Project& project, bool showMessage, std::string* error = nullptr);

// The message of a failed save: names the file and the reason.
std::string saveFailureMessage(const std::string& path, const std::string& reason);

// The file Save As writes for a chosen name: ".prg" is appended unless the name's extension
// is exactly "prg" (case-sensitive).
std::string saveAsFileName(const std::string& chosenName);

// Save As: the project file becomes saveAsFileName(chosenName), the project counts as
// modified and is saved with the message.
bool saveProjectAs(Project& project, const std::string& chosenName);

// ---------------------------------------------------------------------------------------------
// Loading

// What loading left out: a photo, a music track or a whole slideshow of the file.
enum class DroppedKind { Photo, Track, Slideshow };

struct DroppedItem {
    DroppedKind kind = DroppedKind::Photo;
    // The photo's or track's path as the file names it, or the slideshow's name.
    std::string name;
    // Why, in a user's words ("the file is missing").
    std::string reason;
    // The line of the entry in the project file (1-based; 0 when not known).
    int line = 0;
};

// What a load did beside filling the project.
struct ProjectLoadReport {
    // False when the file could not be used at all: error says why and, when its text does not
    // parse, errorLine and errorColumn say where (1-based; 0 otherwise).
    bool read = false;
    std::string error;
    int errorLine = 0;
    int errorColumn = 0;
    // Entries of the file that are not in the loaded project, in file order.
    std::vector<DroppedItem> dropped;
    // The file named folders outside the project's own places for its working, temp and output
    // files: they are refused and the project uses replacementWorkingFolder (made fresh, with
    // its "temp" and "Output" folders) instead.
    std::string refusedWorkingFolder;
    std::string replacementWorkingFolder;

    int droppedCount(DroppedKind kind) const;
};

// The message of a load that failed: "can not set Doc!" followed by the file, where its text
// stops parsing and why.
std::string loadFailureMessage(const std::string& path, const ProjectLoadReport& report);
// The question before a save first writes over a file that was loaded without some entries:
// "<n> photos of the file could not be loaded; saving replaces the file without them" with the
// other kinds that were left out and the name of the copy that is kept.
std::string partialSaveQuestion(const std::string& path, const ProjectLoadReport& report);
// One message for what a load left out or changed: the dropped entries (the first ten, then
// how many more) with their reasons, and the refused folders. Empty when there is nothing to
// say.
std::string loadNoticeMessage(const ProjectLoadReport& report);

// A project file read and checked but not yet in a project: its folders and, for every
// slideshow that stays, its name, cover index, music and photos. Building it reads and parses
// the file, checks every photo file (its header only) and music file, and writes the covers
// into the temp folder; it touches no Project, so it may run on a worker thread.
struct ProjectFileContents {
    struct SlideshowContents {
        std::string name;
        int coverIndex = 0;
        std::vector<AudioTrack> music;
        std::vector<std::unique_ptr<PhotoItem>> photos;
    };
    std::string path;
    std::string preferencesFile;
    ProjectFolders folders;
    std::vector<SlideshowContents> slideshows;
    int photoCount() const;
};

// Reads a project file. Null when it cannot be read, does not parse or is no project file
// (the report says why; nothing has been written then). Photos that cannot be added (missing,
// not a picture, not a regular file, used twice, a damaged entry), music that cannot be used
// and slideshows that are refused or left without photos are dropped and listed in the report.
// Relative photo and music paths are taken relative to the project file's folder. Working,
// temp and output folders are accepted only as a working folder with its own "temp" and
// "Output" folders, lying inside the writable folder or the project file's folder; otherwise
// a fresh project folder is made under the writable folder and used.
struct ProjectReadOptions {
    // Where the program keeps its own folders (empty: the process's writable folder).
    std::string writableFolder;
    // The project file the text stands for when it is read from elsewhere (a recovery copy):
    // relative paths and the project's own folders are taken from it. Empty: the file read.
    std::string projectFile;
    // Called on the reading thread as photos are read: how many so far, of how many.
    std::function<void(int done, int total)> progress;
};
std::unique_ptr<ProjectFileContents> readProjectFile(const std::string& path,
                                                     const MusicTrackAdder& addMusic,
                                                     ProjectLoadReport& report,
                                                     const ProjectReadOptions& options);
std::unique_ptr<ProjectFileContents> readProjectFile(const std::string& path,
                                                     const MusicTrackAdder& addMusic,
                                                     ProjectLoadReport& report);

// Puts read contents into a project whose slideshow list the caller has emptied: the
// preferences are read again when the file names the program's own preferences file; the
// folders, the slideshows with their photos and music; every slideshow re-timed and the size
// check run (once). A load that dropped entries marks the project file to be kept as
// "<file>.bak" before its first save.
void applyProjectFile(Project& project, ProjectFileContents& contents,
                      const ProjectLoadReport& report);

// Reads the project's projectFile into the project (whose slideshow list the caller has
// emptied): readProjectFile, then applyProjectFile. True when the file was read; false when
// it cannot be read, does not parse or is no project file (the project is then not changed).
// The first form shows the failure (loadFailureMessage) and what was left out
// (loadNoticeMessage); the second shows nothing and fills the report.
bool loadProject(Project& project, const MusicTrackAdder& addMusic);
bool loadProject(Project& project, const MusicTrackAdder& addMusic, ProjectLoadReport& report);

} // namespace pictavo
