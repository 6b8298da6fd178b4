/*
 * Makes every video of a job on the worker thread. runMakeVideo first runs the music step, then a
 * Run hands each slideshow in turn to the production step and stops at the first result other than
 * success. Each video is written under a hidden part name and takes its final name only when
 * production ends in success or a stop and a regular file was written; otherwise the part file is
 * removed and a reason goes into the outcome. Each slideshow's progress is mapped onto the
 * 0..65535 scale by its share of all frames.
 */
#include "production/make_video_run.h"

#include "core/log.h"
#include "core/result_codes.h"
#include "model/project.h"
#include "profiles/output_profile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace pictavo {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPartSuffix = ".part";
// At most this many unreadable photos are named in unreadablePhotosText; the rest are only
// counted.
constexpr std::size_t kPhotosNamed = 10;

bool endsWith(const std::string& text, const std::string& end)
{
    // The size test comes first, so the offset given to compare never wraps below zero.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Makes the videos of a plan one after another; the outcome gathers what they made.
class Run {
public:
    // Run keeps references to the plan, the production step, the progress callback and the
    // outcome, so it must not outlive them; runMakeVideo creates it only for the length of its own
    // call.
    Run(const MakeVideoPlan& plan, const ProductionStep& production, AutoResetEvent* stopEvent,
        const std::function<void(int)>& progress, MakeVideoOutcome& outcome)
        : plan_(plan), project_(*plan.project), production_(production), stopEvent_(stopEvent),
          progress_(progress), outcome_(outcome)
    {
    }

    // All frame totals are counted before the first video starts, so each slideshow's base and
    // share stay fixed for the whole job. The loop ends at the first result other than success, a
    // stop included, so later slideshows are never started.
    int makeAll()
    {
        // The bar is spread over the frames the runs will emit.
        const int fps = productionFramesPerSecond(
            plan_.profile != nullptr
                ? plan_.profile->currentText(ProfileParameterId::VideoFrameRate)
                : std::string());
        std::vector<int> frames;
        for (int i = 0; i < project_.slideshowCount(); ++i)
            frames.push_back(slideshowRunFrames(*project_.slideshow(i), fps));
        int result = kResultOk;
        for (int i = 0; i < project_.slideshowCount() && result == kResultOk; ++i)
            result = makeSlideshow(i, frames);
        return result;
    }

private:
    int makeSlideshow(int index, const std::vector<int>& frames)
    {
        const Slideshow& slideshow = *project_.slideshow(index);
        const std::string& video = slideshow.mpgPath();
        const std::string part = partFileOf(video);
        std::error_code error;
        // A part file a killed run left behind is removed first; a failure to remove it is
        // ignored.
        fs::remove(part, error);

        const ProgressContext context = progressContextFor(frames, index);
        ProductionReport report;
        ProductionRequest request;
        request.videoStandard = project_.defaults().videoStandard;
        request.aspect = project_.preferences().aspectRatio;
        request.slideshow = &slideshow;
        request.outputPath = part;
        request.audioPath = plan_.audioPath;
        if (plan_.profile != nullptr)
            request.frameRateText = plan_.profile->currentText(ProfileParameterId::VideoFrameRate);
        // The context is captured by value; progress_ refers to runMakeVideo's own parameter,
        // which stays alive while production runs.
        request.progressCallback = [this, context](int position) {
            if (progress_)
                progress_(overallPosition(context, position));
        };
        request.stopEvent = stopEvent_;
        request.background = kDefaultBackground;
        request.musicFadeMilliseconds =
            project_.preferences().fadeOutMusic ? kMusicFadeMilliseconds : 0;
        request.report = &report;

        writeLog("Begin make Slideshow video index:" + std::to_string(index));
        int result = production_(request, plan_.profile.get());
        writeLog("End make Slideshow return value:" + std::to_string(result));

        // Unreadable photos are collected before the result is looked at, so a failed or stopped
        // slideshow still reports its photos.
        for (const UnreadablePhoto& photo : report.unreadablePhotos)
            outcome_.unreadablePhotos.push_back(
                PhotoProblem{slideshow.name(), photo.path, photo.missing});

        if (result == kResultOk || result == kResultStopped) {
            // A stopped video plays up to where it ends: it is kept as well.
            const bool written = fs::is_regular_file(part, error);
            if (written) {
                // The rename replaces an existing video of the same name; if it fails, the earlier
                // video stays where it was.
                fs::rename(part, video, error);
                if (!error) {
                    outcome_.videos.push_back(video);
                    return result;
                }
            }
            if (result == kResultStopped && !written)
                return result;
            fs::remove(part, error);
            writeLog("The video " + video + " cannot take its name: " +
                     (written ? error.message() : std::string("the encoder wrote no file")));
            // With no file written but the folder still present, the encoder is blamed; otherwise
            // the rename's error number (0 when nothing was written) picks the folder message.
            const int errorNumber = written ? error.value() : 0;
            fail(slideshow, !written && fs::is_directory(plan_.outputFolder)
                                ? "The encoder wrote no file"
                                : folderProblem(errorNumber, plan_.outputFolder));
            return kResultFailed;
        }
        fs::remove(part, error);
        // Any other result is returned as it is, so a library's own code reaches the job; a file
        // error or a missing folder is blamed on the folder, and otherwise on the encoder.
        if (report.fileError != 0 || !fs::is_directory(plan_.outputFolder, error)) {
            fail(slideshow, folderProblem(report.fileError, plan_.outputFolder));
        } else {
            const std::string words =
                report.encoderError.empty() ? std::string() : " (" + report.encoderError + ")";
            fail(slideshow, (result == kResultFailed ? "The video could not be started"
                                                     : "The encoder failed") +
                                words);
        }
        return result;
    }

    void fail(const Slideshow& slideshow, const std::string& reason)
    {
        // Each call overwrites the previous reason, and because the loop stops at the first
        // failure, only one slideshow ends up named.
        outcome_.failure = reason + ": the video of " + slideshow.name() + " was not finished";
    }

    const MakeVideoPlan& plan_;
    const Project& project_;
    const ProductionStep& production_;
    AutoResetEvent* stopEvent_;
    const std::function<void(int)>& progress_;
    MakeVideoOutcome& outcome_;
};

} // namespace

ProgressContext progressContextFor(const std::vector<int>& slideshowFrames, int index)
{
    ProgressContext context;
    context.slideshowIndex = index;
    long long total = 0;
    long long before = 0;
    for (int i = 0; i < static_cast<int>(slideshowFrames.size()); ++i) {
        total += slideshowFrames[i];
        if (i < index)
            before += slideshowFrames[i];
    }
    // When the total is zero or the index is out of range, base and share both stay 0, so every
    // position maps to 0.
    if (total <= 0 || index < 0 || index >= static_cast<int>(slideshowFrames.size()))
        return context;
    context.base = static_cast<int>(
        std::trunc(static_cast<double>(before) / static_cast<double>(total) * kProgressMax));
    context.share = static_cast<float>(static_cast<double>(slideshowFrames[index]) /
                                       static_cast<double>(total));
    return context;
}

int overallPosition(const ProgressContext& context, int position)
{
    // Positions are capped at kProgressMax but have no lower bound, so a negative position passes
    // through unchanged.
    const float x = static_cast<float>(std::min(position, kProgressMax));
    return static_cast<int>(
        std::trunc(static_cast<double>(context.share) * static_cast<double>(x) + context.base));
}

std::string partFileOf(const std::string& videoPath)
{
    const fs::path path(videoPath);
    // Example: "/out/show.mpg" becomes "/out/.show.mpg.part".
    return (path.parent_path() / ("." + path.filename().string() + kPartSuffix)).string();
}

bool isPartFileName(const std::string& fileName)
{
    // At least one character must sit between the leading dot and the suffix, so "..part" is
    // rejected.
    return fileName.size() > 1 + std::strlen(kPartSuffix) && fileName[0] == '.' &&
           endsWith(fileName, kPartSuffix);
}

std::string folderProblem(int errorNumber, const std::string& folder)
{
    std::error_code error;
    // A missing folder is checked before the error number, so it overrides whatever the number
    // says.
    if (!fs::is_directory(folder, error))
        return "The folder " + folder + " is gone";
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
        return "No space left on " + folder;
    case EACCES:
    case EPERM:
        return "No permission to write in " + folder;
    case EROFS:
        return folder + " is read-only";
    case EFBIG:
        return "The video is too large for the drive of " + folder;
    // 0 means no error number is known.
    case 0:
        return "Cannot write in " + folder;
    default:
        return "Cannot write in " + folder + " (" + std::strerror(errorNumber) + ")";
    }
}

std::string unreadablePhotosText(const std::vector<PhotoProblem>& photos)
{
    if (photos.empty())
        return std::string();
    std::string text = photos.size() == 1
                           ? std::string("1 photo could not be read")
                           : std::to_string(photos.size()) + " photos could not be read";
    text += "; the video shows the background in their place:";
    for (std::size_t i = 0; i < photos.size() && i < kPhotosNamed; ++i) {
        text += "\n" + photos[i].file + ": ";
        text += photos[i].missing ? "the file is missing" : "the file is damaged or not a picture";
    }
    if (photos.size() > kPhotosNamed)
        text += "\n... and " + std::to_string(photos.size() - kPhotosNamed) + " more";
    return text;
}

MakeVideoOutcome runMakeVideo(const MakeVideoPlan& plan, const MusicStep& music,
                              const ProductionStep& production, AutoResetEvent* stopEvent,
                              const std::function<void(int)>& progress)
{
    MakeVideoOutcome outcome;
    writeLog("Begin make Video files process");
    if (progress)
        progress(0);
    // If the music step ends in a stop, the run returns 2 with no failure text and makes no
    // videos.
    int result = music(*plan.project, stopEvent);
    if (result != kResultOk && result != kResultStopped)
        outcome.failure = "The music for the videos could not be prepared (the log file " +
                          logFile() + " tells why)";
    if (result == kResultOk) {
        Run run(plan, production, stopEvent, progress, outcome);
        result = run.makeAll();
    }
    // Only a complete job removes the joined music and the earlier videos; a failed or stopped job
    // leaves both in place.
    if (result == kResultOk) {
        if (progress)
            progress(kProgressMax);
        std::error_code error;
        if (!plan.joinedMusic.empty())
            fs::remove(plan.joinedMusic, error);
        // The folder holds this job's videos only, as after a job into an empty folder.
        for (const std::string& earlier : plan.earlierVideos)
            fs::remove(earlier, error);
    }
    outcome.result = result;
    return outcome;
}

} // namespace pictavo
