#include "production/produce_video.h"

#include "core/app_paths.h"
#include "core/log.h"
#include "core/result_codes.h"
#include "model/slideshow.h"
#include "production/encoder_sink.h"
#include "profiles/frame_sizes.h"
#include "profiles/output_profile.h"
#include "profiles/profile_catalogue.h"
#include "render/render_runs.h"
#include "render/yuv_converter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pictavo {

namespace {

std::string withLibraryError(const EncoderLibrary& library)
{
    const std::string text = library.lastError();
    return text.empty() ? std::string() : ": " + text;
}

std::string initLogLine(const EncoderInitArguments& a)
{
    return "Begin init encoder rectScreen:" + std::to_string(a.width) + "," +
           std::to_string(a.height) + ". m2vFile:" + a.outputPath +
           ", strAudioPath:" + a.audioPath + ", strACodec:" + a.audioCodec +
           ", strARate:" + a.audioBitrate + ", strASample:" + a.audioSampleRate +
           ", strAChannel:" + a.audioChannels + ", strVCodec:" + a.videoCodec +
           ", strVRate:" + a.videoBitrate;
}

// A run that cannot start: the reason goes to the log and to the caller.
int refuse(const ProductionRequest& request, const std::string& reason)
{
    writeLog("The video cannot be made: " + reason);
    if (request.report != nullptr)
        request.report->encoderError = reason;
    return kResultFailed;
}

// The encoder's words and the file's error number for the caller.
void reportFailure(const ProductionRequest& request, const EncoderLibrary& library)
{
    if (request.report == nullptr)
        return;
    request.report->encoderError = library.lastError();
    request.report->fileError = library.lastErrorNumber();
}

} // namespace

EncoderInitArguments encoderArgumentsFor(const OutputProfile& profile, const FrameSize& size,
                                         const std::string& outputPath,
                                         const std::string& audioPath,
                                         const std::string& applicationFolder)
{
    using Id = ProfileParameterId;
    // Texts are moved in whole (not assigned from literals) to keep GCC 12's overlap warning
    // about short string replacements quiet in optimised builds.
    EncoderInitArguments a;
    a.width = size.width;
    a.height = size.height;
    a.outputPath = outputPath;
    a.yuvPath = applicationFolder + "/menu_pic/in.yuv";
    a.audioPath = audioPath;

    a.audioCodec = profile.currentText(Id::AudioCodec);
    a.audioBitrate = profile.currentText(Id::AudioBitrate) + "kb";
    a.audioSampleRate = profile.currentText(Id::AudioSampleRate);
    a.audioChannels = profile.currentText(Id::AudioChannels).substr(0, 1);
    if (a.audioCodec == "aac") {
        a.audioCodec = std::string("libfaac");
    } else if (a.audioCodec == "mp3") {
        a.audioCodec = std::string("libmp3lame");
    } else if (a.audioCodec == "amr_nb") {
        // The narrow-band speech codec has one fixed form.
        a.audioCodec = std::string("libamr_nb");
        a.audioChannels = std::string("1");
        a.audioSampleRate = std::string("8000");
        a.audioBitrate = std::string("12.2k");
    }

    a.videoCodec = profile.currentText(Id::VideoCodec);
    if (a.videoCodec == "xvid")
        a.videoCodec = std::string("libxvid");
    else if (a.videoCodec == "h263")
        a.videoCodec = std::string("h263p");
    a.videoBitrate = profile.currentText(Id::VideoBitrate) + "kb";
    a.frameSize = profile.currentText(Id::VideoSize);
    a.frameRate = profile.currentText(Id::VideoFrameRate);
    return a;
}

int produceVideo(const ProductionRequest& request, const OutputProfile* profile)
{
    writeLog("begin Load BrenwickEncoder");
    const std::string folder = applicationFolder();
    EncoderLibrary library;
    if (!library.load(joinPath(folder, kEncoderLibraryName)))
        return refuse(request, "the encoder library cannot be loaded: " + library.loadError());
    writeLog("End Load BrenwickEncoder");

    if (profile == nullptr)
        return refuse(request, "no output profile is selected");
    const std::string& sizeText = profile->currentText(ProfileParameterId::VideoSize);
    const FrameSize* size = findFrameSize(sizeText);
    if (size == nullptr)
        return refuse(request, "the output profile's frame size \"" + sizeText + "\" is unknown");
    const Slideshow* slideshow = request.slideshow;
    // Nothing to show: no file is started.
    if (slideshow == nullptr || slideshow->photoCount() < 1)
        return refuse(request, "the slideshow has no photos");

    const std::string& outputPath =
        request.outputPath.empty() ? slideshow->mpgPath() : request.outputPath;
    const EncoderInitArguments arguments = encoderArgumentsFor(
        *profile, *size, outputPath,
        request.audioPath.empty() ? slideshow->mp2Path() : request.audioPath, folder);
    writeLog(initLogLine(arguments));
    const int initResult = library.initEncoder(arguments);
    writeLog("End init encoder");
    if (initResult != 0) {
        writeLog("The encoder cannot start " + arguments.outputPath + " (code " +
                 std::to_string(initResult) + ")" + withLibraryError(library));
        reportFailure(request, library);
        return initResult;
    }

    // The frame converter reads the canvas rows in place, so the YUV picture is the only
    // buffer a run needs.
    std::vector<std::uint8_t> yuv(i420Layout(size->width, size->height).totalBytes);
    EncoderSink sink(yuv.data(), yuv.size(),
                     [&library](const std::uint8_t* frame) { return library.encodeFrame(frame); });
    const int fps =
        productionFramesPerSecond(profile->currentText(ProfileParameterId::VideoFrameRate));
    const int runFrames = slideshowRunFrames(*slideshow, fps);
    if (request.musicFadeMilliseconds > 0)
        library.setMusicFade(runFrames, request.musicFadeMilliseconds);
    // The progress is spread over the frames the run emits.
    sink.setProgress(runFrames, request.progressCallback);
    sink.setStopEvent(request.stopEvent);
    if (request.report != nullptr)
        sink.setUnreadablePhotos(&request.report->unreadablePhotos);
    SlideshowRun run(RenderMode::Production, *slideshow, sink, request.background);
    int result = kResultFailed;
    if (run.prepare(size->width, size->height)) {
        result = runWithSerialPainting([&] { return run.run(fps); });
        if (result != kResultOk && result != kResultStopped) {
            writeLog("Encoding " + arguments.outputPath + " ended with code " +
                     std::to_string(result) + withLibraryError(library));
            reportFailure(request, library);
        }
    } else {
        writeLog("Cannot create the frame pictures of " + sizeText);
    }

    // The file is finished also after a stop or a refused frame, so that it plays with the
    // frames accepted so far. A stopped video need only play up to where it ends: what the
    // encoder still holds is dropped rather than encoded, so the stop is quick.
    const int closeResult =
        result == kResultStopped ? library.closeEncoderNow() : library.closeEncoder();
    if (closeResult != 0) {
        writeLog("The encoder cannot finish " + arguments.outputPath + " (code " +
                 std::to_string(closeResult) + ")" + withLibraryError(library));
        // A file that was not completely written is neither a success nor a video to keep.
        if (result == kResultOk || result == kResultStopped) {
            result = closeResult;
            reportFailure(request, library);
        }
    }
    library.unload();
    return result;
}

} // namespace pictavo
