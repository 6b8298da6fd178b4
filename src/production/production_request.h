#pragma once

#include "render/render_job.h"

#include <QRgb>
#include <functional>
#include <string>

namespace pictavo {

class AutoResetEvent;
class Slideshow;

// What the make-video job asks of the production run: one slideshow rendered for the encoder.
struct ProductionRequest {
    int videoStandard = 0; // not read by the run
    int aspect = 0;        // not read by the run
    const Slideshow* slideshow = nullptr;
    // The current output profile's frame-rate text ("25", "29.97"); its leading digits give the
    // frames per second of the run.
    std::string frameRateText;
    // Receives the progress 0..65535 after every encoded frame (may be empty).
    std::function<void(int)> progressCallback;
    // Signalled by the job to stop the run; tested after every encoded frame (may be null).
    AutoResetEvent* stopEvent = nullptr;
    QRgb background = kDefaultBackground;
};

} // namespace pictavo
