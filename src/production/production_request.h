#pragma once

#include "render/render_job.h"

#include <QRgb>
#include <functional>
#include <string>
#include <vector>

namespace pictavo {

class AutoResetEvent;
class Slideshow;

// A photo whose picture file could not be read during a run: its frames show the background.
struct UnreadablePhoto {
    int index = 0; // in the slideshow
    std::string path;
    std::string reason;   // the decoder's words ("" when it gave none)
    bool missing = false; // the file was not there when the run looked for it
};

// What a production run tells its caller beside its result. Written by the run on its own
// thread while it lasts; the caller reads it afterwards.
struct ProductionReport {
    // The system's error number when the video file could not be created or written (ENOSPC,
    // EACCES, ENOENT ...); 0 when the run did not fail on the file.
    int fileError = 0;
    // The encoder's own words for its failure ("" when it gave none).
    std::string encoderError;
    // Photos that could not be read, each once, in the order the run met them.
    std::vector<UnreadablePhoto> unreadablePhotos;
};

// What the make-video job asks of the production run: one slideshow rendered for the encoder.
struct ProductionRequest {
    int videoStandard = 0; // not read by the run
    int aspect = 0;        // not read by the run
    const Slideshow* slideshow = nullptr;
    // The file the run writes (the job's temporary name in the output folder); empty for the
    // slideshow's own output file.
    std::string outputPath;
    // The music under the video; empty for the slideshow's own prepared music file.
    std::string audioPath;
    // The current output profile's frame-rate text ("25", "29.97"); its leading digits give the
    // frames per second of the run.
    std::string frameRateText;
    // Receives the progress 0..65535 after every encoded frame (may be empty).
    std::function<void(int)> progressCallback;
    // Signalled by the job to stop the run; tested after every encoded frame (may be null).
    AutoResetEvent* stopEvent = nullptr;
    QRgb background = kDefaultBackground;
    // The music fades out over this many milliseconds at the end of the video (0: no fade).
    int musicFadeMilliseconds = 0;
    // Filled by the run (may be null).
    ProductionReport* report = nullptr;
};

} // namespace pictavo
