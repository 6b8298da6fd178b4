#pragma once

// Thumbnails for every view: made on a pool of worker threads by the model's letter-box rule
// (the photo's working picture, upright), kept in a memory cache bounded in bytes and handed to
// the thread that owns the service with a ready notification. A view asks for what it shows;
// the answer is immediate when the picture is cached, otherwise it arrives later by
// thumbnailReady. No caller ever waits for a decode.

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <deque>
#include <mutex>

namespace pictavo {

class ThumbnailService : public QObject {
    Q_OBJECT
public:
    // Requests of the visible cells go before those made ahead of scrolling.
    enum class Priority { Visible, Ahead };

    // threads: the pool's size (one less than the number of cores by default, at least one);
    // cacheBytes: how much decoded
    // thumbnail memory stays cached.
    explicit ThumbnailService(QObject* parent = nullptr, int threads = 0,
                              qint64 cacheBytes = qint64(256) << 20);
    // Drops the waiting requests and waits for the decodes in progress.
    ~ThumbnailService() override;

    // The thumbnail of a picture file in a box of the given size: returned at once when cached
    // (for the file as it is now: same modification time and size), otherwise a null image and
    // the decode is scheduled (once, however often it is asked for). group tags the request
    // (for example the slideshow it is shown for) so that it can be cancelled with its group.
    QImage request(const QString& path, QSize box, int group = 0,
                   Priority priority = Priority::Visible);
    // The cached thumbnail or a null image; never schedules anything.
    QImage cached(const QString& path, QSize box) const;
    // True when the thumbnail could not be made of the file as it is now. Such a request is
    // answered with a null image and not decoded again (thumbnailFailed came once) until the
    // file changes or is invalidated.
    bool failed(const QString& path, QSize box) const;
    // Forgets the waiting requests of a group (decodes in progress still deliver).
    void cancelGroup(int group);
    // Forgets the waiting requests of every group but one.
    void cancelAllExcept(int group);
    // Forgets what is cached of a file, and that it failed (it was rewritten: a rotation, an
    // edit).
    void invalidate(const QString& path);

    // How many decodes have been run (tests, benchmarks).
    int decodeCount() const { return decodes_; }
    // Blocks until nothing waits or runs (tests and benchmarks only; never on a UI thread).
    void waitForIdle();

signals:
    void thumbnailReady(const QString& path, QSize box, const QImage& image);
    void thumbnailFailed(const QString& path, QSize box, const QString& error);

private:
    struct Key {
        QString path;
        qint64 modified = 0;
        qint64 bytes = 0;
        int width = 0;
        int height = 0;
        friend bool operator==(const Key& a, const Key& b)
        {
            return a.path == b.path && a.modified == b.modified && a.bytes == b.bytes &&
                   a.width == b.width && a.height == b.height;
        }
    };
    friend size_t qHash(const Key& key, size_t seed) noexcept
    {
        return qHashMulti(seed, key.path, key.modified, key.bytes, key.width, key.height);
    }
    struct Job {
        Key key;
        int group = 0;
        Priority priority = Priority::Visible;
    };

    static Key keyOf(const QString& path, QSize box);
    void runOne();
    void deliver(const Key& key, const QImage& image, const QString& error);

    QThreadPool pool_;
    QCache<Key, QImage> cache_;
    QSet<Key> failed_; // pictures that could not be made, on the owner's thread only
    std::mutex mutex_; // guards queue_ and scheduled_
    std::deque<Job> queue_;
    QSet<Key> scheduled_; // waiting or running
    std::atomic<int> decodes_{0};
};

} // namespace pictavo
