#pragma once

// The state of one render run and the frame pipeline operations every step uses.
//
// A run is a chain of steps: the opening (photo 0 fading in from white, or in the transition
// preview a still of the first sample picture), then one step per later photo: the transition
// from the frame on screen to that photo, then the photo's own display frames, with the photo
// moving by its motion effect throughout the step. Every finished frame goes to a FrameSink.

#include "effects/effect_catalogue.h"
#include "render/photo_frame.h"

#include <QImage>
#include <QRect>
#include <QRgb>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace pictavo {

class AutoResetEvent;
class FrameSink;
class PhotoReadAhead;
class Slideshow;
class TransitionSettings;

enum class RenderMode : int {
    TransitionPreview = 0,
    SlideshowPreview = 1,
    Production = 2,
};

// The opaque black background every caller uses.
inline constexpr QRgb kDefaultBackground = 0xFF000000u;

// What a run shows, supplied by its driver: the incoming photo of every step (by the index the
// job's counter holds when the step starts), its transition and motion, and the background.
class RenderSource {
public:
    virtual ~RenderSource() = default;
    // The picture file of photo `index`.
    virtual std::string photoPath(int index) const = 0;
    // The transition into photo `index` (null when it has none).
    virtual const TransitionSettings* transition(int index) const = 0;
    virtual ImageEffectType motionEffect(int index) const = 0;
    virtual QRgb background() const = 0;
    // The picture of the opening still (the transition sample's outgoing picture); photo 0
    // otherwise.
    virtual std::string stillPath() const { return photoPath(0); }
};

// The state of one run: created by the run's driver (render_runs.h, the preview runs, the
// production run) and passed to every step and transition.
struct RenderJob {
    RenderMode mode = RenderMode::Production;
    // The frame on which every output frame is composed: Format_RGB32 in production,
    // Format_ARGB32_Premultiplied (created transparent) in the previews. Between steps it holds
    // the last frame emitted: the outgoing picture of the next transition.
    QImage canvas;
    QRect frameRect;
    // The photo at the start of a step, then one more for every motion frame drawn (the frame
    // index of the rotating zooms).
    int counter = 0;
    int stepFrames = 0;
    int transitionFrames = 0;
    // Signalled to stop the run; the sink tests it after every frame (may be null).
    AutoResetEvent* stopEvent = nullptr;
    std::uint32_t lastPresentTick = 0;
    int frameIntervalMs = 40;
    PhotoFrame photo;
    // What the run shows.
    const RenderSource* source = nullptr;
    // Where finished frames go.
    FrameSink* sink = nullptr;
    // The next photo, read on a worker while a step renders (production slideshow runs only).
    std::shared_ptr<PhotoReadAhead> readAhead;
};

// Sets up the canvas, the motion canvas and the frame rectangle for a frame of width x height
// in the canvas format of the job's mode. False when the size is empty or the pictures cannot
// be allocated.
bool prepareJobFrame(RenderJob& job, int width, int height);

// The outgoing frame: a Format_RGB32 copy of the canvas inside frameRect.
QImage snapshotCanvas(const RenderJob& job);

// The transition of the incoming photo (null when it has none).
const TransitionSettings* transitionSettingsOf(const RenderJob& job);
// The motion effect of the incoming photo.
ImageEffectType motionEffectOf(const RenderJob& job);
QRgb backgroundOf(const RenderJob& job);
// The picture file of the incoming photo.
std::string photoPathOf(const RenderJob& job);

// Decodes the incoming photo (only as large as the frame needs), prepares its motion for
// stepFrames frames and replaces photo.image with it scaled to the fitted size. A file that
// cannot be decoded leaves an empty picture: the step shows the background only.
void loadPhotoFrame(RenderJob& job);

// Hands the finished canvas to the sink: 0 = go on, 2 = a stop was requested, any other value
// ends the run with that code (the encoder's refusal).
int emitFrame(RenderJob& job);

// Draws the picture of a file onto the canvas fitted whole and centred, without clearing first
// (where it does not cover the frame the canvas keeps what it had). A file that cannot be
// decoded draws nothing.
void drawPhotoStill(RenderJob& job, const std::string& path);

// The first step of a run. In the transition preview a still of the first sample picture
// (result 0); otherwise photo 0 fading in from white over stepFrames frames.
int renderOpening(RenderJob& job);

// Frames per second of a run: in production the leading digits of the frame-rate text
// ("29.97" gives 29); in the slideshow preview 25 for PAL and 30 otherwise.
int productionFramesPerSecond(const std::string& frameRateText);
int previewFramesPerSecond(int videoStandard);
// Milliseconds between preview frames: 40 for PAL (non-zero), 33 for NTSC.
int previewFrameIntervalMs(int videoStandard);

// The frames runSlideshowSteps emits for the slideshow at that rate when it runs to its end
// (the progress of a run is spread over them).
int slideshowRunFrames(const Slideshow& slideshow, int framesPerSecond);

// The whole chain of a slideshow run (production or slideshow preview): the opening, then a
// step per photo from the second one on. The result is the first non-zero result of a step
// (2 when stopped, the encoder's code when it refused a frame), else 0. A slideshow without
// photos renders nothing and gives 1.
int runSlideshowSteps(RenderJob& job, const Slideshow& slideshow, int framesPerSecond);

// Runs work on a thread of Qt's shared thread pool and waits for its result. Qt splits large
// fills and scaled drawing across that pool unless the painting thread belongs to it; a
// production run paints every frame while the encoder keeps the other cores busy, so handing
// each drawing to the pool only adds thread switches. Work already on a pool thread runs in
// place.
int runWithSerialPainting(const std::function<int()>& work);

} // namespace pictavo
