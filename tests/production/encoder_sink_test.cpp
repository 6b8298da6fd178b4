/*
 * Drives a production slideshow run into an encoder sink and checks what reaches the encoder.
 * EncoderRun sizes an I420 buffer for the frame and hands its pointer and a per-frame encode
 * callback to the sink. It then prepares a production SlideshowRun that delivers each rendered
 * frame into that sink. The tests check three things: a nonzero encoder return ends the run with
 * that code, progress is scaled to 65535 over a frame total and can be cut short by a stop event,
 * and the encoder's bytes equal a reference BT.601 or BT.709 conversion of the canvas.
 */
#include "core/auto_reset_event.h"
#include "core/result_codes.h"
#include "production/encoder_sink.h"
#include "render/render_runs.h"
#include "render/yuv_converter.h"
#include "render_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace pictavo {
namespace {

using test::makeSlideshow;
using test::TempDir;

// Opaque colours in QRgb's 0xAARRGGBB layout.
constexpr QRgb kRed = 0xFFFF0000u;
constexpr QRgb kGreen = 0xFF00FF00u;

// A production run of the slideshow at 64 x 48 into an encoder sink with the given encoder.
struct EncoderRun {
    // Declared first so the buffer exists before sink takes its data pointer and size; members are
    // built in declaration order.
    std::vector<std::uint8_t> yuv;
    EncoderSink sink;
    // Built after sink because the run delivers into it.
    SlideshowRun run;

    EncoderRun(const Slideshow& slideshow, EncoderSink::EncodeFrameFunction encode, int width = 64,
               int height = 48)
        : yuv(i420Layout(width, height).totalBytes),
          sink(yuv.data(), yuv.size(), std::move(encode)),
          run(RenderMode::Production, slideshow, sink)
    {
        // EXPECT rather than ASSERT, since a fatal gtest assertion cannot return out of a
        // constructor.
        EXPECT_TRUE(run.prepare(width, height));
    }
};

TEST(EncoderSink, EncoderRefusalEndsTheRunWithItsCodeWithoutAProgressReport)
{
    TempDir dir;
    const auto slideshow = makeSlideshow(dir, {{kRed, 1, 1}, {kGreen, 1, 1}});
    int encoded = 0;
    // The encoder accepts frames 1 to 13 and refuses frame 14 with code 7.
    EncoderRun production(*slideshow, [&](const std::uint8_t*) { return ++encoded == 14 ? 7 : 0; });
    std::vector<int> progress;
    production.sink.setProgress(slideshow->totalFrames(),
                                [&](int value) { progress.push_back(value); });
    // The refusal code becomes the run's result unchanged.
    EXPECT_EQ(production.run.run(10), 7);
    EXPECT_EQ(encoded, 14);
    // Only the 13 accepted frames produced a progress report; the refused frame added none.
    ASSERT_EQ(progress.size(), 13u);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST(EncoderSink, ProgressCoversTheRunAndTheStopEventEndsIt)
{
    TempDir dir;
    const auto slideshow = makeSlideshow(dir, {{kRed, 1, 1}, {kGreen, 1, 1}});
    EncoderRun production(*slideshow, [](const std::uint8_t*) { return 0; });
    std::vector<int> progress;
    AutoResetEvent stop;
    production.sink.setStopEvent(&stop);
    // Progress over a total of 30 frames; the 20th report sets the stop event, so the next
    // delivery sees it.
    production.sink.setProgress(30, [&](int value) {
        progress.push_back(value);
        if (progress.size() == 20)
            stop.set();
    });
    // The stop ends the run with kResultStopped rather than success.
    EXPECT_EQ(production.run.run(10), kResultStopped);
    ASSERT_EQ(progress.size(), 20u);
    EXPECT_EQ(progress[0], 2184);   // trunc(65535 / 30)
    EXPECT_EQ(progress[19], 43690); // trunc(20 x 65535 / 30)

    // a frame total below the frames run never reports beyond the whole
    std::vector<int> reports;
    // The stop event is detached so that the direct deliveries below are not stopped.
    production.sink.setStopEvent(nullptr);
    // A total of 2 while 3 frames are delivered: 1 × 65535 / 2 truncates to 32767, 2 gives 65535,
    // and 3 would give 98302 but is capped at 65535.
    production.sink.setProgress(2, [&](int value) { reports.push_back(value); });
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(production.sink.deliver(production.run.job()), kResultOk);
    EXPECT_EQ(reports, (std::vector<int>{32767, 65535, 65535}));
    // A zero frame total yields a step of 0 instead of dividing by zero.
    EXPECT_EQ(progressStepFor(0), 0.0);
}

// The encoder receives what the plain conversion makes of the frame read back as bottom-up
// 24-bit rows: with BT.601 below 720 lines, with BT.709 from there up.
TEST(EncoderSink, HandsTheEncoderTheI420PictureOfTheFrame)
{
    TempDir dir;
    // Each channel follows its own function of x and y, so a swapped channel or a flipped row
    // changes the bytes; (x ^ y) × 2 stays at or below 254 for these sizes.
    QImage photo(128, 96, QImage::Format_RGB32);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 128; ++x)
            photo.setPixel(x, y,
                           qRgb((x * 37 + y * 11) & 255, (x * 5 + y * 29) & 255, (x ^ y) * 2));
    ASSERT_TRUE(photo.save(QString::fromStdString(dir.file("pattern.png")), "PNG"));
    auto slideshow = makeSlideshow(dir, {});
    ASSERT_EQ(slideshow->addPhoto(dir.file("pattern.png"), PhotoSettings()), 0);
    slideshow->photo(0)->settings.effect.imageEffectId = 8; // a zoom: scaled, fractional

    struct Case {
        int width, height;
        YuvMatrix matrix;
    };
    // 576 lines still use BT.601; exactly 720 lines switch to BT.709.
    for (const Case c : {Case{160, 120, YuvMatrix::Bt601}, Case{720, 576, YuvMatrix::Bt601},
                         Case{1280, 720, YuvMatrix::Bt709}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const int width = c.width;
        const int height = c.height;
        const I420Layout layout = i420Layout(width, height);
        int frames = 0;
        int mismatches = 0;
        // Filled in only after the run exists; the encoder lambda reads it only while the run
        // renders.
        const QImage* canvas = nullptr;
        EncoderRun production(
            *slideshow,
            [&](const std::uint8_t* frame) {
                ++frames;
                std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3 + 1);
                for (int y = 0; y < height; ++y) {
                    const auto* row = reinterpret_cast<const QRgb*>(canvas->constScanLine(y));
                    // Canvas row y lands at row height − 1 − y, giving bottom-up rows.
                    std::uint8_t* out = rgb.data() + std::size_t(height - 1 - y) * width * 3;
                    for (int x = 0; x < width; ++x) {
                        // Each pixel is written blue, green, red.
                        out[x * 3] = static_cast<std::uint8_t>(qBlue(row[x]));
                        out[x * 3 + 1] = static_cast<std::uint8_t>(qGreen(row[x]));
                        out[x * 3 + 2] = static_cast<std::uint8_t>(qRed(row[x]));
                    }
                }
                std::vector<std::uint8_t> reference(layout.totalBytes);
                EXPECT_TRUE(convertRgb24ToI420(reference.data(), reference.data() + layout.cbOffset,
                                               reference.data() + layout.crOffset, rgb.data(),
                                               width, height, width, c.matrix));
                // The whole frame, luma and both chroma planes, must equal the reference byte for
                // byte.
                if (!std::equal(reference.begin(), reference.end(), frame))
                    ++mismatches;
                return 0;
            },
            width, height);
        canvas = &production.run.job().canvas;
        EXPECT_EQ(production.run.run(5), kResultOk);
        // run(5) led to exactly five encoder calls here.
        EXPECT_EQ(frames, 5);
        EXPECT_EQ(mismatches, 0);
    }
}

} // namespace
} // namespace pictavo
