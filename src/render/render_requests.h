#pragma once

// What the effects tab and the preview window ask of a preview run. A run copies its request,
// with the transition and the slideshow it names, when it is made: the caller's records and the
// project may change while it runs. The frame mailbox and the notified objects must outlive it.

#include "effects/effect_catalogue.h"
#include "render/frame_sink.h"
#include "render/render_job.h"

#include <QRgb>
#include <functional>
#include <string>

class QObject;

namespace pictavo {

class FrameMailbox;
class Slideshow;
class TransitionSettings;

// One sample transition between two sample pictures.
struct TransitionPreviewRequest {
    int videoStandard = 0;       // non-zero means PAL
    int aspect = 0;              // 0 = 4:3, 1 = 16:9
    std::string firstImagePath;  // the outgoing sample picture
    std::string secondImagePath; // the incoming sample picture
    ImageEffectType motionEffect = kImageEffectNone;
    int displaySeconds = 0;
    const TransitionSettings* transition = nullptr;
    int transitionSeconds = 0;
    // Where the frames go (null: they are drawn and dropped).
    FrameMailbox* frames = nullptr;
    QRgb background = kDefaultBackground;
    // The clock the frames are paced by (empty: the real one).
    PreviewClock clock;
};

// A whole slideshow at preview size.
struct SlideshowPreviewRequest {
    int videoStandard = 0; // non-zero means PAL
    const Slideshow* slideshow = nullptr;
    // Where the frames go (null: they are drawn and dropped).
    FrameMailbox* frames = nullptr;
    // Receives kSlideshowPreviewEnded when the run comes to its end by itself (may be null).
    QObject* notifyTarget = nullptr;
    // Receives kPreviewRunEnded at the end of every run (may be null).
    QObject* mainWindow = nullptr;
    QRgb background = kDefaultBackground;
    // 224 x 168, or 224 x 126 for the wide aspect.
    int width = 0;
    int height = 0;
    // The pause before the first frame, while the music preview starts up.
    int openingPauseMs = 1000;
    // Called on the worker with true as the pause starts and false as it ends (the window shows
    // its wait cursor meanwhile; it hands the call on to its own thread). May be empty.
    std::function<void(bool busy)> busyHook;
    // The clock the frames are paced by (empty: the real one).
    PreviewClock clock;
};

} // namespace pictavo
