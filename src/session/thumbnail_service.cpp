/*
 * Gives out thumbnails without making callers wait: request builds a key from the path, the file's
 * modification time and size, and the box. It answers from the byte-bounded cache or the failure
 * set at once; otherwise it records the key in scheduled_, queues a Job under mutex_ and starts
 * one pool task. Each pool task runs runOne, which takes whichever queued job ranks first at that
 * moment and decodes it off the owning thread. The result is posted back to deliver, which runs on
 * the object's thread, updates cache or failures, and emits a signal. Cancelling only drops queued
 * jobs, so any pool task left over finds the queue empty and returns.
 */
#include "session/thumbnail_service.h"

#include "model/photo_item.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QThread>

#include <algorithm>

namespace pictavo {

namespace {

// How many failed pictures are remembered before the list starts afresh.
constexpr qsizetype kFailuresKept = 4096;

} // namespace

// threads of zero or less means idealThreadCount minus one, never below one: 8 cores give 7
// workers, 1 core gives 1. The cache's cost is counted in image bytes, and a budget of zero or
// less is raised to 1.
ThumbnailService::ThumbnailService(QObject* parent, int threads, qint64 cacheBytes)
    : QObject(parent)
{
    // One core is left to the window's thread.
    pool_.setMaxThreadCount(threads > 0 ? threads : std::max(1, QThread::idealThreadCount() - 1));
    cache_.setMaxCost(static_cast<qsizetype>(std::max<qint64>(cacheBytes, 1)));
}

// With the queue empty, pool tasks that have not started yet return at once, so waitForDone only
// waits for decodes already running.
ThumbnailService::~ThumbnailService()
{
    {
        std::lock_guard lock(mutex_);
        queue_.clear();
    }
    pool_.waitForDone();
}

// A rewritten file gets a new time or size, so its old entries no longer match and are simply not
// found again. A missing file keys with time and size 0.
ThumbnailService::Key ThumbnailService::keyOf(const QString& path, QSize box)
{
    const QFileInfo info(path);
    Key key;
    key.path = path;
    if (info.exists()) {
        key.modified = info.lastModified().toMSecsSinceEpoch();
        key.bytes = info.size();
    }
    key.width = box.width();
    key.height = box.height();
    return key;
}

QImage ThumbnailService::cached(const QString& path, QSize box) const
{
    if (const QImage* image = cache_.object(keyOf(path, box)))
        return *image;
    return QImage();
}

bool ThumbnailService::failed(const QString& path, QSize box) const
{
    return failed_.contains(keyOf(path, box));
}

// The cache and the failure set are read before taking the lock; mutex_ guards only queue_ and
// scheduled_.
QImage ThumbnailService::request(const QString& path, QSize box, int group, Priority priority)
{
    if (path.isEmpty() || box.isEmpty())
        return QImage();
    const Key key = keyOf(path, box);
    if (const QImage* image = cache_.object(key))
        return *image;
    if (failed_.contains(key))
        return QImage();
    std::lock_guard lock(mutex_);
    // A key that is already running is in scheduled_ but not in queue_, so find_if misses it and
    // nothing changes. A re-queued job lands behind the visible jobs already waiting, because
    // runOne takes the first Visible job, but ahead of every Ahead job.
    if (scheduled_.contains(key)) {
        // Already waiting: a visible request moves it to the front of its kind.
        auto waiting = std::find_if(queue_.begin(), queue_.end(),
                                    [&](const Job& job) { return job.key == key; });
        if (waiting != queue_.end() && priority == Priority::Visible &&
            waiting->priority != Priority::Visible) {
            Job job = *waiting;
            job.priority = Priority::Visible;
            job.group = group;
            queue_.erase(waiting);
            queue_.push_back(job);
        }
        return QImage();
    }
    scheduled_.insert(key);
    queue_.push_back(Job{key, group, priority});
    // One task per new job, but the task runs whatever job ranks first when it starts, which need
    // not be this one.
    pool_.start([this] { runOne(); });
    return QImage();
}

void ThumbnailService::runOne()
{
    Job job;
    {
        std::lock_guard lock(mutex_);
        if (queue_.empty())
            return;
        // The oldest visible request first, else the oldest one made ahead.
        auto next = std::find_if(queue_.begin(), queue_.end(), [](const Job& waiting) {
            return waiting.priority == Priority::Visible;
        });
        if (next == queue_.end())
            next = queue_.begin();
        job = *next;
        queue_.erase(next);
    }
    std::string error;
    // Counts every attempt, including the ones that fail.
    ++decodes_;
    // Decoding runs outside the lock, so requests and cancels on other threads are not held up.
    const QImage image = letterBoxedPicture(job.key.path.toStdString(),
                                            QSize(job.key.width, job.key.height), &error);
    const QString reason = QString::fromStdString(error);
    QMetaObject::invokeMethod(
        this, [this, key = job.key, image, reason] { deliver(key, image, reason); },
        Qt::QueuedConnection);
}

// The key leaves scheduled_ only here, so a request made while the result is on its way is not
// queued a second time. The failure set is emptied completely once it reaches kFailuresKept. The
// cache owns the new QImage, and its cost is at least 1 byte.
void ThumbnailService::deliver(const Key& key, const QImage& image, const QString& error)
{
    {
        std::lock_guard lock(mutex_);
        scheduled_.remove(key);
    }
    const QSize box(key.width, key.height);
    if (image.isNull()) {
        if (failed_.size() >= kFailuresKept)
            failed_.clear();
        failed_.insert(key);
        emit thumbnailFailed(key.path, box, error);
        return;
    }
    cache_.insert(key, new QImage(image), std::max<qsizetype>(image.sizeInBytes(), 1));
    emit thumbnailReady(key.path, box, image);
}

// Running decodes are no longer in queue_, so their keys stay in scheduled_ and they still
// deliver.
void ThumbnailService::cancelGroup(int group)
{
    std::lock_guard lock(mutex_);
    for (auto it = queue_.begin(); it != queue_.end();) {
        if (it->group == group) {
            scheduled_.remove(it->key);
            it = queue_.erase(it);
        } else {
            ++it;
        }
    }
}

void ThumbnailService::cancelAllExcept(int group)
{
    std::lock_guard lock(mutex_);
    for (auto it = queue_.begin(); it != queue_.end();) {
        if (it->group != group) {
            scheduled_.remove(it->key);
            it = queue_.erase(it);
        } else {
            ++it;
        }
    }
}

// Drops entries of every version and box of the path. Queued or running jobs are not touched.
void ThumbnailService::invalidate(const QString& path)
{
    const QList<Key> keys = cache_.keys();
    for (const Key& key : keys) {
        if (key.path == path)
            cache_.remove(key);
    }
    failed_.removeIf([&path](const Key& key) { return key.path == path; });
}

// Results posted by the finished decodes are delivered only later, when the owning thread's event
// loop runs.
void ThumbnailService::waitForIdle()
{
    pool_.waitForDone();
}

} // namespace pictavo
