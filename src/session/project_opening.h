#pragma once

// Opening a project file off the UI thread: the file is read, parsed and checked (photo headers,
// music, covers) on a worker while the window keeps painting; the result comes back on the thread
// that started the read, and only then does the session put it in place of the open project.

#include "model/project_file.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace pictavo {

class Slideshow;

// A project file read and checked, ready for the session (contents null when it could not be
// used; the report says why).
struct OpenedProject {
    std::string path;
    std::unique_ptr<ProjectFileContents> contents;
    ProjectLoadReport report;
};

// The music of a project being loaded: a track is probed on the loading thread and one that is
// not usable audio is left out without a message of its own (the load's notice lists it); a
// missing file is replaced by the default music as when a track is added.
void addLoadedMusicTrack(Slideshow& slideshow, const std::string& path,
                         const std::string& workingFolder);

// Reads a project file on the calling thread with addLoadedMusicTrack. options.progress, when
// set, is called on this thread.
OpenedProject readOpenedProject(const std::string& path,
                                const ProjectReadOptions& options = ProjectReadOptions());

// One read at a time on a worker thread. finished() is emitted on the thread that owns the object
// once the read has ended; progress() on the same thread while photos are read (at most every
// few hundred photos).
class ProjectOpening : public QObject {
    Q_OBJECT
public:
    explicit ProjectOpening(QObject* parent = nullptr);
    // Waits for a read still running; its result is dropped.
    ~ProjectOpening() override;

    // Starts reading; false while another read runs.
    bool start(const std::string& path, const ProjectReadOptions& options = ProjectReadOptions());
    bool running() const { return running_; }
    // The result of the read that ended last (taken once).
    std::shared_ptr<OpenedProject> takeResult();

signals:
    void progress(int done, int total);
    void finished();

private:
    void deliver(std::shared_ptr<OpenedProject> result);

    std::thread worker_;
    std::atomic<bool> alive_{true};
    bool running_ = false;
    std::shared_ptr<OpenedProject> result_;
};

} // namespace pictavo
