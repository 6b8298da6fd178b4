#pragma once

// One run of the make-video job, on the job's worker thread. It works only from the plan the
// job made when it started (a copy of the project with every file named, and a copy of the
// output profile), so the live project can change under it; what it made comes back to the
// job as an outcome.

#include "production/production_request.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pictavo {

class AutoResetEvent;
class OutputProfile;
class Project;

// The music step (prepareAssignedMusic by default) and the production of one slideshow with
// the run's output profile (produceVideo by default); tests give their own.
using MusicStep = std::function<int(const Project&, AutoResetEvent* stopEvent)>;
using ProductionStep = std::function<int(const ProductionRequest&, const OutputProfile*)>;

// What a run works from, fixed when the job starts.
struct MakeVideoPlan {
    // The project as it was: every slideshow's mpgPath is the final name of its video, and the
    // music files are assigned (the first slideshow's joined file in every slideshow).
    std::shared_ptr<const Project> project;
    // The output profile with the values chosen for the job (null when none is selected).
    std::shared_ptr<const OutputProfile> profile;
    std::string outputFolder;
    // The music under every video: the joined file, or the silent track when there is no music.
    std::string audioPath;
    // The joined music file, removed after a complete job ("" when there is none to remove).
    std::string joinedMusic;
    // Videos of earlier jobs of the project under names this job does not write (another
    // profile's extension): removed once every video of this job was made.
    std::vector<std::string> earlierVideos;
};

// A photo whose file could not be read during the run.
struct PhotoProblem {
    std::string slideshow;
    std::string file;
    bool missing = false; // the file was not there (else: damaged or not a picture)
};

// What a run made and how it ended.
struct MakeVideoOutcome {
    // 0 success, 1 failed, 2 stopped, other values a library's code; -1 before any run ended.
    int result = -1;
    // Why the run failed, in the user's words ("" when it did not fail or cannot tell).
    std::string failure;
    // Photos whose frames show the background because their file could not be read.
    std::vector<PhotoProblem> unreadablePhotos;
    // The videos that took their final name (a stopped one among them).
    std::vector<std::string> videos;
};

// The progress scale of the job.
inline constexpr int kProgressMax = 65535;

// Where one slideshow stands within the whole job: the position at which it starts and its
// share of the 0..65535 scale (its frames over all frames).
struct ProgressContext {
    int slideshowIndex = 0;
    int base = 0;
    float share = 0.0f;
};

// The context of slideshow `index` for the frame totals of all slideshows.
ProgressContext progressContextFor(const std::vector<int>& slideshowFrames, int index);
// The overall position for a slideshow's own progress: trunc(share x min(position, 65535) +
// base).
int overallPosition(const ProgressContext& context, int position);

// The hidden name a video is written under until its run ends: ".<file name>.part" beside it.
std::string partFileOf(const std::string& videoPath);
// Whether a file name is such a hidden name.
bool isPartFileName(const std::string& fileName);

// Prepares the music, then makes the video of every slideshow in turn, each under its
// temporary name, which becomes the video's name when its run ends with success or by a stop;
// a failed run removes its temporary file and leaves an earlier video of the name as it was.
// `progress` gets the overall position (0..65535) as the runs go on. Milestones go to the log.
MakeVideoOutcome runMakeVideo(const MakeVideoPlan& plan, const MusicStep& music,
                              const ProductionStep& production, AutoResetEvent* stopEvent,
                              const std::function<void(int position)>& progress);

// Why writing into a folder failed, from the system's error number: "No space left on
// /media/stick", "No permission to write in ...", "The folder ... is gone" (when it no longer
// exists) ...
std::string folderProblem(int errorNumber, const std::string& folder);

// The photos that could not be read, for the end of a run: how many, then the first ten with
// their file and reason, and how many more there are.
std::string unreadablePhotosText(const std::vector<PhotoProblem>& photos);

} // namespace pictavo
