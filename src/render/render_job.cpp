#include "render/render_job.h"

#include "core/result_codes.h"
#include "effects/transition_settings.h"
#include "model/slideshow.h"
#include "profiles/output_profile.h"
#include "raster/raster_image.h"
#include "render/frame_sink.h"
#include "render/motion_effects.h"
#include "render/transition_renderer.h"

#include <QPainter>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <utility>

namespace pictavo {

namespace {

// The largest picture any fit of the frame asks for: a quarter more than the frame (the
// zoom-outs), so decoding needs no more detail than that.
QSize decodeBoundFor(int frameWidth, int frameHeight)
{
    return QSize(frameWidth + (frameWidth + 3) / 4, frameHeight + (frameHeight + 3) / 4);
}

// The decoded picture scaled to width x height with a smooth, area-averaging filter, opaque
// (transparent parts over black).
QImage fittedPicture(const QImage& decoded, int width, int height)
{
    if (decoded.isNull() || width <= 0 || height <= 0)
        return QImage();
    QImage scaled =
        decoded.size() == QSize(width, height)
            ? decoded
            : decoded.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!scaled.hasAlphaChannel())
        return scaled.convertToFormat(QImage::Format_RGB32);
    QImage opaque(width, height, QImage::Format_RGB32);
    if (opaque.isNull())
        return QImage();
    opaque.fill(Qt::black);
    QPainter painter(&opaque);
    painter.drawImage(0, 0, scaled);
    return opaque;
}

int clampedFrames(int framesPerSecond, long long seconds)
{
    const long long frames = static_cast<long long>(framesPerSecond) * seconds;
    return static_cast<int>(std::clamp<long long>(frames, INT_MIN, INT_MAX));
}

// A photo's step: transition and display frames together, with the photo's fine timing (never
// cutting into the transition).
int stepFramesOf(const PhotoEffect& effect, int framesPerSecond)
{
    const int whole = clampedFrames(framesPerSecond, static_cast<long long>(effect.displaySeconds) +
                                                         effect.transitionSeconds);
    if (effect.fineFrames == 0)
        return whole;
    const int transition = clampedFrames(framesPerSecond, effect.transitionSeconds);
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(whole) + effect.fineFrames,
                                                  std::max(transition, 1), INT_MAX));
}

// The opening: a second of the first photo fading in, with that photo's fine timing.
int openingFramesOf(const PhotoEffect& first, int framesPerSecond)
{
    const long long frames =
        static_cast<long long>(std::max(framesPerSecond, 0)) + first.fineFrames;
    return static_cast<int>(std::clamp<long long>(frames, first.fineFrames == 0 ? 0 : 1, INT_MAX));
}

// The transition a photo's step is drawn with (-1 when it has none).
TransitionType stepTransitionOf(const PhotoEffect& effect)
{
    return effect.transition ? effect.transition->type() : static_cast<TransitionType>(-1);
}

} // namespace

bool prepareJobFrame(RenderJob& job, int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    const bool production = job.mode == RenderMode::Production;
    job.canvas = QImage(width, height,
                        production ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    job.photo.motionCanvas = QImage(width, height, QImage::Format_RGB32);
    if (job.canvas.isNull() || job.photo.motionCanvas.isNull())
        return false;
    job.canvas.fill(production ? 0xFF000000u : 0u);
    job.photo.motionCanvas.fill(0xFF000000u);
    job.frameRect = QRect(0, 0, width, height);
    job.photo.frameWidth = width;
    job.photo.frameHeight = height;
    return true;
}

QImage snapshotCanvas(const RenderJob& job)
{
    return job.canvas.copy(job.frameRect).convertToFormat(QImage::Format_RGB32);
}

const TransitionSettings* transitionSettingsOf(const RenderJob& job)
{
    return job.source != nullptr ? job.source->transition(job.counter) : nullptr;
}

ImageEffectType motionEffectOf(const RenderJob& job)
{
    return job.source != nullptr ? job.source->motionEffect(job.counter) : kImageEffectNone;
}

QRgb backgroundOf(const RenderJob& job)
{
    return job.source != nullptr ? job.source->background() : kDefaultBackground;
}

std::string photoPathOf(const RenderJob& job)
{
    return job.source != nullptr ? job.source->photoPath(job.counter) : std::string();
}

namespace {

// A photo decoded and scaled to its fit for a motion effect in a frame, ready for its step.
struct PreparedPhoto {
    std::string path;
    ImageEffectType effect = kImageEffectNone;
    QSize frame;
    // The upright size of the whole photo (empty when it could not be read) and why not.
    QSize full;
    std::string error;
    // The photo at its fitted size, opaque (null when it could not be read).
    QImage image;
};

PreparedPhoto preparePhoto(const std::string& path, ImageEffectType effect, QSize frame)
{
    PreparedPhoto prepared{path, effect, frame, {}, {}, {}};
    if (path.empty()) {
        prepared.error = "the photo has no file";
        return prepared;
    }
    PhotoFrame fit;
    fit.frameWidth = frame.width();
    fit.frameHeight = frame.height();
    // The photo's size, which the decoder reads first, gives the fit the motion needs: decoding
    // to that fit instead of to the largest any photo could need lets a 12-megapixel JPEG be
    // reduced while it is read for a 1080p frame.
    DecodedImage decoded = decodeImage(path, [&](QSize upright) {
        prepareMotion(effect, fit, 0, upright.width(), upright.height());
        return QSize(fit.fitWidth, fit.fitHeight)
            .boundedTo(decodeBoundFor(fit.frameWidth, fit.frameHeight));
    });
    if (!decoded.ok() || decoded.image.isNull()) {
        prepared.error = decoded.ok() ? "the photo could not be decoded" : decoded.error;
        return prepared;
    }
    prepared.full = decoded.fullSize.isEmpty() ? decoded.image.size() : decoded.fullSize;
    prepareMotion(effect, fit, 0, prepared.full.width(), prepared.full.height());
    prepared.image = fittedPicture(decoded.image, fit.fitWidth, fit.fitHeight);
    return prepared;
}

} // namespace

// The next photo of a production run, read on a worker thread while the current step renders,
// so that the frames of the step boundary do not wait for the decoder.
class PhotoReadAhead {
public:
    explicit PhotoReadAhead(int photoCount) : photoCount_(photoCount) {}
    ~PhotoReadAhead() { wait(); }
    PhotoReadAhead(const PhotoReadAhead&) = delete;
    PhotoReadAhead& operator=(const PhotoReadAhead&) = delete;

    // Starts reading photo `index` (nothing beyond the last photo).
    void start(int index, const RenderSource& source, QSize frame)
    {
        wait();
        if (index >= photoCount_)
            return;
        index_ = index;
        pending_ = std::async(std::launch::async, preparePhoto, source.photoPath(index),
                              source.motionEffect(index), frame);
    }

    // The photo read ahead for `index` when it is the one asked for (same file, motion and
    // frame); otherwise nothing, and what was read is dropped.
    std::optional<PreparedPhoto> take(int index, const std::string& path, ImageEffectType effect,
                                      QSize frame)
    {
        if (!pending_.valid())
            return std::nullopt;
        PreparedPhoto prepared = pending_.get();
        if (index != index_ || prepared.path != path || prepared.effect != effect ||
            prepared.frame != frame)
            return std::nullopt;
        return prepared;
    }

private:
    void wait()
    {
        if (pending_.valid())
            pending_.wait();
        pending_ = {};
    }

    int photoCount_ = 0;
    int index_ = -1;
    std::future<PreparedPhoto> pending_;
};

void loadPhotoFrame(RenderJob& job)
{
    PhotoFrame& photo = job.photo;
    const std::string path = photoPathOf(job);
    const ImageEffectType effect = motionEffectOf(job);
    const QSize frame(photo.frameWidth, photo.frameHeight);
    // The photo before is no longer drawn (a transition keeps the last frame it made): let it
    // go before the next one is read.
    photo.image = QImage();
    std::optional<PreparedPhoto> prepared;
    if (job.readAhead)
        prepared = job.readAhead->take(job.counter, path, effect, frame);
    if (!prepared)
        prepared = preparePhoto(path, effect, frame);
    if (job.readAhead && job.source != nullptr)
        job.readAhead->start(job.counter + 1, *job.source, frame);
    if (prepared->image.isNull() && job.sink != nullptr)
        job.sink->photoUnreadable(job.counter, path, prepared->error);
    prepareMotion(effect, photo, job.stepFrames, prepared->full.width(), prepared->full.height());
    photo.image = prepared->image.size() == QSize(photo.fitWidth, photo.fitHeight)
                      ? std::move(prepared->image)
                      : fittedPicture(prepared->image, photo.fitWidth, photo.fitHeight);
}

int emitFrame(RenderJob& job)
{
    return job.sink != nullptr ? job.sink->deliver(job) : kResultFailed;
}

void drawPhotoStill(RenderJob& job, const std::string& path)
{
    const int fw = job.frameRect.width();
    const int fh = job.frameRect.height();
    const DecodedImage decoded = path.empty() ? DecodedImage{} : decodeImage(path, QSize(fw, fh));
    if (!decoded.ok() || decoded.image.isNull())
        return;
    const QSize full = decoded.fullSize.isEmpty() ? decoded.image.size() : decoded.fullSize;
    const double w0 = full.width();
    const double h0 = full.height();
    QRectF rect;
    if (static_cast<double>(fh) / fw < h0 / w0) {
        const double w = w0 * fh / h0;
        rect = QRectF((fw - w) * 0.5, 0, w, fh);
    } else {
        const double h = h0 * fw / w0;
        rect = QRectF(0, (fh - h) * 0.5, fw, h);
    }
    QPainter painter(&job.canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(rect.translated(job.frameRect.topLeft()), decoded.image);
}

int renderOpening(RenderJob& job)
{
    if (job.mode == RenderMode::TransitionPreview) {
        drawPhotoStill(job, job.source != nullptr ? job.source->stillPath() : std::string());
        if (job.sink != nullptr) {
            job.sink->startClock(job);
            job.sink->showStill(job);
        }
        return kResultOk;
    }
    const ImageEffectType effect = motionEffectOf(job);
    const QRgb colour = backgroundOf(job);
    loadPhotoFrame(job);
    if (job.sink != nullptr)
        job.sink->startClock(job);
    int result = kResultOk;
    for (int k = 0; k < job.stepFrames; ++k) {
        composeMotionFrame(job.photo, job.counter++, effect, colour);
        {
            QPainter painter(&job.canvas);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(job.frameRect, Qt::white);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.setOpacity(static_cast<float>(static_cast<double>(k + 1) / job.stepFrames));
            painter.drawImage(job.frameRect.topLeft(), job.photo.motionCanvas);
        }
        result = emitFrame(job);
        if (result != kResultOk)
            break;
    }
    return result;
}

int productionFramesPerSecond(const std::string& frameRateText)
{
    return std::clamp(decimalValue(frameRateText), 0, 1000);
}

int previewFramesPerSecond(int videoStandard)
{
    return videoStandard != 0 ? 25 : 30;
}

int previewFrameIntervalMs(int videoStandard)
{
    return videoStandard != 0 ? 40 : 33;
}

int slideshowRunFrames(const Slideshow& slideshow, int framesPerSecond)
{
    if (slideshow.photoCount() < 1)
        return 0;
    long long frames = openingFramesOf(slideshow.photo(0)->settings.effect, framesPerSecond);
    for (int i = 1; i < slideshow.photoCount(); ++i) {
        const PhotoEffect& effect = slideshow.photo(i)->settings.effect;
        if (isConcreteTransition(stepTransitionOf(effect)))
            frames += std::max(0, stepFramesOf(effect, framesPerSecond));
    }
    return static_cast<int>(std::min<long long>(frames, INT_MAX));
}

int runSlideshowSteps(RenderJob& job, const Slideshow& slideshow, int framesPerSecond)
{
    if (slideshow.photoCount() < 1)
        return kResultFailed;
    job.counter = 0;
    job.transitionFrames = 0;
    job.stepFrames = openingFramesOf(slideshow.photo(0)->settings.effect, framesPerSecond);
    if (job.mode == RenderMode::Production)
        job.readAhead = std::make_shared<PhotoReadAhead>(slideshow.photoCount());
    int result = renderOpening(job);
    for (int i = 1; i < slideshow.photoCount() && result == kResultOk; ++i) {
        const PhotoItem* photo = slideshow.photo(i);
        const PhotoEffect& effect = photo->settings.effect;
        job.counter = i;
        job.stepFrames = stepFramesOf(effect, framesPerSecond);
        job.transitionFrames = clampedFrames(framesPerSecond, effect.transitionSeconds);
        const TransitionType type = stepTransitionOf(effect);
        if (isConcreteTransition(type))
            result = renderTransitionStep(type, job);
    }
    job.readAhead.reset(); // waits for a photo still being read
    return result;
}

namespace {

// A long run holds one of the pool's threads; the pool gets one more meanwhile, so that the
// short drawing tasks of other threads (the window's own painting) never wait for the run.
class PoolThreadLoan {
public:
    explicit PoolThreadLoan(QThreadPool* pool) : pool_(pool)
    {
        std::lock_guard lock(mutex());
        pool_->setMaxThreadCount(pool_->maxThreadCount() + 1);
    }
    ~PoolThreadLoan()
    {
        std::lock_guard lock(mutex());
        pool_->setMaxThreadCount(std::max(1, pool_->maxThreadCount() - 1));
    }
    PoolThreadLoan(const PoolThreadLoan&) = delete;
    PoolThreadLoan& operator=(const PoolThreadLoan&) = delete;

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    QThreadPool* pool_;
};

} // namespace

int runWithSerialPainting(const std::function<int()>& work)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    if (pool == nullptr || pool->contains(QThread::currentThread()))
        return work();
    const PoolThreadLoan loan(pool);
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    int result = kResultFailed;
    // A task of our own instead of waitForDone: other users of the pool are not waited for.
    pool->start([&] {
        int value = kResultFailed;
        try {
            value = work();
        } catch (...) { // nothing may leave a pool task; the run counts as failed
        }
        std::lock_guard lock(mutex);
        result = value;
        done = true;
        finished.notify_one();
    });
    std::unique_lock lock(mutex);
    finished.wait(lock, [&] { return done; });
    return result;
}

} // namespace pictavo
