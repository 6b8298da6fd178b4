// What the production run hands the encoder library and how it answers the library's codes,
// checked against stand-in libraries that record their calls; and the arguments a profile's
// texts become.

#include "production_fixture.h"

#include "core/app_paths.h"
#include "core/auto_reset_event.h"
#include "core/log.h"
#include "core/result_codes.h"
#include "production/encoder_library.h"
#include "production/produce_video.h"
#include "profiles/frame_sizes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace pictavo::test {
namespace {

using testing::HasSubstr;

// Splits text at each newline; a final newline adds no empty line.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// PICTAVO_STUB_ENCODER_ROOT is a macro holding the root folder, and each variant is a folder under
// it with its own build of the encoder library.
std::string stubFolder(const char* variant)
{
    return std::string(PICTAVO_STUB_ENCODER_ROOT) + "/" + variant;
}

// Points the run at a stand-in library and the stand-in at a call record and its answers; all
// is undone at the end.
class StubEncoderRun : public testing::Test {
protected:
    void SetUp() override
    {
        // The eight texts are video codec, frame size, video kb/s, frame rate, audio codec, audio
        // kb/s, sample rate and channels, in that order.
        ASSERT_TRUE(makeProfile(
            dir_, {"mpeg2video", "720x480", "6000", "29.97", "mp2", "224", "48000", "2"},
            profile_));
        slideshow_ = makeTestSlideshow(dir_, {TestPhoto{}}, "mpg");
        request_.slideshow = slideshow_.get();
        // With this variable set, the loaded library writes one line per call into calls.txt,
        // which calls() reads back.
        setenv("PICTAVO_STUB_ENCODER_LOG", dir_.file("calls.txt").c_str(), 1);
        setLogFile(dir_.file("log.txt"));
    }
    void TearDown() override
    {
        // Environment variables outlive a test in the process, so these are cleared before the
        // next one.
        unsetenv("PICTAVO_STUB_ENCODER_LOG");
        unsetenv("PICTAVO_STUB_INIT_RESULT");
        unsetenv("PICTAVO_STUB_REFUSE_FRAME");
        setApplicationFolder("");
        setLogFile("");
    }
    int run(const char* variant)
    {
        // The application folder decides where produceVideo loads the encoder library from, and so
        // which variant runs.
        setApplicationFolder(stubFolder(variant));
        return produceVideo(request_, &profile_);
    }
    std::vector<std::string> calls() const { return linesOf(readFile(dir_.file("calls.txt"))); }
    std::string log() const { return readFile(dir_.file("log.txt")); }

    TempDir dir_;
    OutputProfile profile_;
    std::unique_ptr<Slideshow> slideshow_;
    ProductionRequest request_;
};

TEST_F(StubEncoderRun, CallsInitEveryFrameAndCloseWithTheLogLinesBetween)
{
    ASSERT_EQ(run("complete"), kResultOk);
    const std::vector<std::string> c = calls();
    // A slideshow of one photo is its one-second opening: 29 frames at "29.97".
    ASSERT_EQ(c.size(), 1u + 29u + 1u);
    // The init line joins the arguments with '|'. It holds width, height, output path, the YUV
    // file under the application folder and the audio file (silentMusicPath here), then the audio
    // and video settings with kb added to both bit rates, then the frame size and rate texts.
    EXPECT_EQ(c.front(), "init 720|480|" + slideshow_->mpgPath() + "|" + stubFolder("complete") +
                             "/menu_pic/in.yuv|" + silentMusicPath() +
                             "|mp2|224kb|48000|2|mpeg2video|6000kb|720x480|29.97");
    EXPECT_EQ(std::count(c.begin(), c.end(), "frame"), 29);
    EXPECT_EQ(c.back(), "close");

    const std::vector<std::string> lines = linesOf(log());
    const std::vector<std::string> expected{
        "begin Load BrenwickEncoder",
        "End Load BrenwickEncoder",
        "Begin init encoder rectScreen:720,480. m2vFile:" + slideshow_->mpgPath() +
            ", strAudioPath:" + silentMusicPath() +
            ", strACodec:mp2, strARate:224kb, strASample:48000, strAChannel:2, "
            "strVCodec:mpeg2video, strVRate:6000kb",
        "End init encoder",
    };
    ASSERT_GE(lines.size(), expected.size());
    // Only the first four log lines are compared, in order: the load and init messages.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Each line is "<time>: <message>".
        const std::size_t colon = lines[i].find(", 20");
        ASSERT_NE(colon, std::string::npos) << lines[i];
        // The message is whatever follows the first ': ' after the ", 20" of the time stamp.
        EXPECT_EQ(lines[i].substr(lines[i].find(": ", colon) + 2), expected[i]);
    }
}

TEST_F(StubEncoderRun, TheEncodersCodesEndTheRunAndTheFileIsStillClosed)
{
    // The library refuses the fifth frame: four frames pass, the run ends with code 8, and close
    // is still called.
    setenv("PICTAVO_STUB_REFUSE_FRAME", "5", 1);
    int reports = 0;
    request_.progressCallback = [&reports](int) { ++reports; };
    EXPECT_EQ(run("complete"), 8);
    const std::vector<std::string> c = calls();
    ASSERT_EQ(c.size(), 1u + 5u + 1u);
    EXPECT_EQ(c[5], "frame refused");
    EXPECT_EQ(c.back(), "close");
    // No progress for the refused frame.
    EXPECT_EQ(reports, 4);
    // The library's own error text reaches the log.
    EXPECT_THAT(log(), HasSubstr("stub refuses the frame"));
}

TEST_F(StubEncoderRun, AStopClosesAtOnceAndAFailureCarriesTheSystemsReason)
{
    // A stop: the file is finished without encoding what the encoder still holds.
    AutoResetEvent stop;
    int reports = 0;
    request_.stopEvent = &stop;
    // The third progress report sets the stop event, so the run ends before all 29 frames.
    request_.progressCallback = [&](int) {
        if (++reports == 3)
            stop.set();
    };
    EXPECT_EQ(run("complete"), kResultStopped);
    // A stop ends with "close now" rather than "close".
    EXPECT_EQ(calls().back(), "close now");

    // A refused frame with the system's reason (a full disk): the caller learns both.
    unsetenv("PICTAVO_STUB_ENCODER_LOG");
    setenv("PICTAVO_STUB_REFUSE_FRAME", "2", 1);
    setenv("PICTAVO_STUB_ERROR_NUMBER", std::to_string(ENOSPC).c_str(), 1);
    request_.stopEvent = nullptr;
    ProductionReport report;
    request_.report = &report;
    EXPECT_EQ(run("complete"), 8);
    // TearDown does not clear this variable, so it is cleared here.
    unsetenv("PICTAVO_STUB_ERROR_NUMBER");
    // fileError carries the errno value the library gave, and encoderError its last error text.
    EXPECT_EQ(report.fileError, ENOSPC);
    EXPECT_EQ(report.encoderError, "stub refuses the frame");
}

TEST_F(StubEncoderRun, AnEncoderThatCannotStartGivesItsCodeWithoutFrames)
{
    setenv("PICTAVO_STUB_INIT_RESULT", "5", 1);
    // The init code comes back unchanged, and no frame or close call follows a failed init.
    EXPECT_EQ(run("complete"), 5);
    const std::vector<std::string> c = calls();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_THAT(c[0], testing::StartsWith("init "));
    EXPECT_THAT(log(), HasSubstr("stub refuses to start"));
}

TEST_F(StubEncoderRun, ALibraryWithoutAllThreeEntryPointsDoesNotLoad)
{
    // The without_close build lacks closeEncoder, so loading fails before init, and the log names
    // the absent entry point.
    EXPECT_EQ(run("without_close"), kResultFailed);
    EXPECT_TRUE(calls().empty());
    EXPECT_THAT(log(), HasSubstr("closeEncoder"));
    EXPECT_THAT(log(), testing::Not(HasSubstr("End Load BrenwickEncoder")));
}

TEST(EncoderLibrary, LoadsAfreshAndReportsWhatIsMissing)
{
    EncoderLibrary library;
    // A failed load leaves the object unloaded with a reason, and an encoder call on it returns
    // kResultFailed.
    EXPECT_FALSE(library.load(stubFolder("nowhere") + "/BrenwickEncoder.so"));
    EXPECT_FALSE(library.loaded());
    EXPECT_FALSE(library.loadError().empty());
    EXPECT_EQ(library.closeEncoder(), kResultFailed);

    // The same object loads again after a failure, and a fresh load has no last error.
    ASSERT_TRUE(library.load(stubFolder("complete") + "/BrenwickEncoder.so"))
        << library.loadError();
    EXPECT_TRUE(library.loaded());
    EXPECT_EQ(library.lastError(), "");
    library.unload();
    EXPECT_FALSE(library.loaded());
}

TEST(EncoderArguments, ProfileTextsBecomeTheEncodersNames)
{
    // Bit rates gain a kb suffix, and channels keep only the leading number. aac, mp3, xvid and
    // h263 become libfaac, libmp3lame, libxvid and h263p, and amr_nb becomes libamr_nb with 12.2k,
    // 8000 and 1 whatever the profile says. mpeg2video, mp2, ac3 and mpeg4 pass as they are, and
    // empty channels stay empty.
    struct Case {
        std::array<std::string, 8> profile;
        // audio codec, bit rate, sample rate, channels, video codec, video bit rate
        std::array<std::string, 6> passed;
    };
    const Case cases[] = {
        {{"mpeg2video", "720x480", "6000", "29.97", "mp2", "224", "48000", "2"},
         {"mp2", "224kb", "48000", "2", "mpeg2video", "6000kb"}},
        {{"libx264", "320x240", "768", "29.97", "aac", "128", "44100", "2"},
         {"libfaac", "128kb", "44100", "2", "libx264", "768kb"}},
        {{"xvid", "640x480", "1500", "25", "mp3", "128", "44100", "1 (mono)"},
         {"libmp3lame", "128kb", "44100", "1", "libxvid", "1500kb"}},
        {{"h263", "176x144", "128", "29.97", "amr_nb", "64", "22050", "2"},
         {"libamr_nb", "12.2k", "8000", "1", "h263p", "128kb"}},
        {{"mpeg4", "320x240", "768", "25", "ac3", "192", "48000", ""},
         {"ac3", "192kb", "48000", "", "mpeg4", "768kb"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile[0] + " / " + c.profile[4]);
        TempDir dir;
        OutputProfile profile;
        ASSERT_TRUE(makeProfile(dir, c.profile, profile));
        // The frame size text selects the width and height passed to the encoder.
        const FrameSize* size = findFrameSize(c.profile[1]);
        ASSERT_NE(size, nullptr);
        const EncoderInitArguments a =
            encoderArgumentsFor(profile, *size, "/out/show.mpg", "/tmp/music.mp2", "/app");
        EXPECT_EQ(a.width, size->width);
        EXPECT_EQ(a.height, size->height);
        EXPECT_EQ(a.outputPath, "/out/show.mpg");
        EXPECT_EQ(a.yuvPath, "/app/menu_pic/in.yuv");
        EXPECT_EQ(a.audioPath, "/tmp/music.mp2");
        const std::array<std::string, 6> passed{a.audioCodec,    a.audioBitrate, a.audioSampleRate,
                                                a.audioChannels, a.videoCodec,   a.videoBitrate};
        EXPECT_EQ(passed, c.passed);
        // Frame size and rate go through as the profile's own texts.
        EXPECT_EQ(a.frameSize, c.profile[1]);
        EXPECT_EQ(a.frameRate, c.profile[3]);
    }
}

} // namespace
} // namespace pictavo::test
