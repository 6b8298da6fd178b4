#include "production/encoder_sink.h"

#include "core/auto_reset_event.h"
#include "core/log.h"
#include "core/result_codes.h"
#include "production/production_request.h"
#include "render/render_job.h"
#include "render/yuv_converter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

namespace pictavo {

namespace {

bool fileExists(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::exists(path, error);
}

} // namespace

double progressStepFor(int totalFrames)
{
    return totalFrames > 0 ? 65535.0 / static_cast<double>(totalFrames) : 0.0;
}

EncoderSink::EncoderSink(std::uint8_t* yuvBuffer, std::size_t yuvBytes, EncodeFrameFunction encode)
    : buffer_(yuvBuffer), bytes_(yuvBytes), encode_(std::move(encode))
{
}

void EncoderSink::setProgress(int totalFrames, std::function<void(int)> callback)
{
    progress_ = 0;
    progressStep_ = progressStepFor(totalFrames);
    progressCallback_ = std::move(callback);
}

int EncoderSink::deliver(RenderJob& job)
{
    // A stop that came while the frame was drawn ends the run before the encoder is handed
    // another frame, which it may take long to make room for.
    if (stopEvent_ != nullptr && stopEvent_->test())
        return kResultStopped;
    // The frame inside frameRect, read in place, with the matrix the encoder tags the video with.
    const YuvMatrix matrix = yuvMatrixForFrame(job.frameRect.width(), job.frameRect.height());
    if (!convertCanvasToI420(job.canvas, job.frameRect, buffer_, bytes_, matrix)) {
        writeLog("Frame conversion failed: the picture buffer does not fit the frame");
        return kResultFailed;
    }
    if (!encode_) {
        writeLog("Frame conversion failed: no encoder");
        return kResultFailed;
    }
    const int code = encode_(buffer_);
    if (code != 0)
        return code;
    progress_ += progressStep_;
    if (progressCallback_) {
        // The frame total the step is scaled by comes from the model's timing, which can count
        // a few frames fewer than the run emits: never report more than the whole.
        const double value = std::min(std::trunc(progress_), 65535.0);
        progressCallback_(static_cast<int>(std::max(value, 0.0)));
    }
    return stopEvent_ != nullptr && stopEvent_->test() ? kResultStopped : kResultOk;
}

void EncoderSink::photoUnreadable(int index, const std::string& path, const std::string& reason)
{
    writeLog("Cannot read the photo " + path + (reason.empty() ? "" : ": " + reason));
    if (unreadable_ == nullptr)
        return;
    const bool listed = std::any_of(unreadable_->begin(), unreadable_->end(),
                                    [index](const UnreadablePhoto& p) { return p.index == index; });
    if (!listed)
        unreadable_->push_back(UnreadablePhoto{index, path, reason, !fileExists(path)});
}

} // namespace pictavo
