#pragma once

// The production run's frame sink: every frame converted to I420 and handed to the encoder.

#include "render/frame_sink.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pictavo {

class AutoResetEvent;
struct UnreadablePhoto;

// Converts the canvas to I420 into the run's YUV buffer, hands it to the encoder, reports the
// progress (0..65535, spread over the frames of the run) and tests the stop event. An
// encoder code other than 0 ends the run at once, without a progress report for that frame.
class EncoderSink : public FrameSink {
public:
    // The encoder's frame entry point: takes one I420 picture, returns 0 or the encoder's code.
    using EncodeFrameFunction = std::function<int(const std::uint8_t* yuvFrame)>;

    // The buffer belongs to the production run and must hold the I420 picture of the frame.
    EncoderSink(std::uint8_t* yuvBuffer, std::size_t yuvBytes, EncodeFrameFunction encode);

    // The progress after every encoded frame: trunc(frames x 65535 / totalFrames), never more
    // than 65535 (no reports when the callback is empty).
    void setProgress(int totalFrames, std::function<void(int)> callback);
    // Tested after every encoded frame (null: never stopped).
    void setStopEvent(AutoResetEvent* event) { stopEvent_ = event; }
    // Where the photos that could not be read are listed, each once (null: nowhere).
    void setUnreadablePhotos(std::vector<UnreadablePhoto>* list) { unreadable_ = list; }

    int deliver(RenderJob& job) override;
    void photoUnreadable(int index, const std::string& path, const std::string& reason) override;

private:
    std::uint8_t* buffer_;
    std::size_t bytes_;
    EncodeFrameFunction encode_;
    std::function<void(int)> progressCallback_;
    double progress_ = 0;
    double progressStep_ = 0;
    AutoResetEvent* stopEvent_ = nullptr;
    std::vector<UnreadablePhoto>* unreadable_ = nullptr;
};

// 65535 spread over the slideshow's frame total (0 when the total is not positive).
double progressStepFor(int totalFrames);

} // namespace pictavo
