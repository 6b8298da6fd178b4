#include "session/project_opening.h"

#include "audio/audio_converter.h"
#include "audio/music_list.h"
#include "model/slideshow.h"

#include <QMetaObject>

namespace pictavo {

namespace {

// Progress reaches the UI thread at most this often (in photos read).
constexpr int kProgressStep = 250;

} // namespace

void addLoadedMusicTrack(Slideshow& slideshow, const std::string& path,
                         const std::string& workingFolder)
{
    // Measured here, on the loading thread; a file that is not playable audio is left out here
    // instead of being refused with a message box of its own (the load's notice names it).
    const std::string measured = musicFileToMeasure(slideshow, path, workingFolder);
    if (measured.empty())
        return;
    const int seconds = queryAudioDuration(measured);
    if (seconds != 0)
        addMeasuredMusicTrack(slideshow, path, workingFolder, seconds);
}

OpenedProject readOpenedProject(const std::string& path, const ProjectReadOptions& options)
{
    OpenedProject opened;
    opened.path = options.projectFile.empty() ? path : options.projectFile;
    opened.contents = readProjectFile(path, addLoadedMusicTrack, opened.report, options);
    return opened;
}

ProjectOpening::ProjectOpening(QObject* parent) : QObject(parent)
{
}

ProjectOpening::~ProjectOpening()
{
    alive_ = false;
    if (worker_.joinable())
        worker_.join();
}

bool ProjectOpening::start(const std::string& path, const ProjectReadOptions& options)
{
    if (running_)
        return false;
    if (worker_.joinable())
        worker_.join();
    running_ = true;
    result_.reset();
    // The object outlives the worker (its destructor joins it) and calls queued for an object
    // that is gone are dropped by Qt.
    ProjectReadOptions workerOptions = options;
    workerOptions.progress = [this, lastShown = 0](int done, int total) mutable {
        if (done - lastShown < kProgressStep && done != total)
            return;
        lastShown = done;
        if (alive_)
            QMetaObject::invokeMethod(
                this, [this, done, total] { emit progress(done, total); }, Qt::QueuedConnection);
    };
    worker_ = std::thread([this, path, workerOptions] {
        auto result = std::make_shared<OpenedProject>(readOpenedProject(path, workerOptions));
        if (alive_)
            QMetaObject::invokeMethod(
                this, [this, result] { deliver(result); }, Qt::QueuedConnection);
    });
    return true;
}

void ProjectOpening::deliver(std::shared_ptr<OpenedProject> result)
{
    if (worker_.joinable())
        worker_.join();
    running_ = false;
    result_ = std::move(result);
    emit finished();
}

std::shared_ptr<OpenedProject> ProjectOpening::takeResult()
{
    return std::move(result_);
}

} // namespace pictavo
