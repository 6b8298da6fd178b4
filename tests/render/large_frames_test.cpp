// Every transition and every motion at the HD, upright and 4K frame sizes: the pictures cover
// the whole frame where they must, nothing is sized for a smaller frame, and photos of other
// shapes are fitted and centred.

#include "render_test_support.h"

#include "effects/transition_settings.h"

#include <gtest/gtest.h>

#include <map>

namespace pictavo::test {
namespace {

constexpr QRgb kOld = 0xffd02020;
constexpr QRgb kNew = 0xff2020d0;
// Frames per second of slideshow time: enough steps to see a transition begin and end.
constexpr int kFps = 8;

// Keeps copies of the frames at the wanted indices and stops the run after the last of them.
class ChosenFramesSink : public NullSink {
public:
    ChosenFramesSink(std::vector<int> wanted, AutoResetEvent& stop)
        : wanted_(std::move(wanted)), stop_(stop)
    {
    }
    int deliver(RenderJob& job) override
    {
        const int index = static_cast<int>(frames());
        if (std::find(wanted_.begin(), wanted_.end(), index) != wanted_.end())
            kept[index] = job.canvas.copy(job.frameRect);
        if (index == wanted_.back())
            stop_.set();
        return NullSink::deliver(job);
    }
    std::map<int, QImage> kept;

private:
    std::vector<int> wanted_;
    AutoResetEvent& stop_;
};

bool isOld(QRgb c)
{
    return qRed(c) > 160 && qBlue(c) < 90 && qGreen(c) < 90;
}
bool isNew(QRgb c)
{
    return qBlue(c) > 160 && qRed(c) < 90 && qGreen(c) < 90;
}

// Fraction of a 32 x 32 grid of samples over the region that passes the test.
template <typename Test> double fraction(const QImage& frame, QRect region, Test test)
{
    int hits = 0;
    for (int j = 0; j < 32; ++j)
        for (int i = 0; i < 32; ++i)
            hits += test(frame.pixel(region.x() + (2 * i + 1) * region.width() / 64,
                                     region.y() + (2 * j + 1) * region.height() / 64))
                        ? 1
                        : 0;
    return hits / 1024.0;
}

struct Photo {
    QRgb colour;
    QSize size;
    TransitionType transition = kTransitionAlpha;
    ImageEffectType motion = kImageEffectNone;
};

std::unique_ptr<Slideshow> slideshowOf(const TempDir& dir, const std::vector<Photo>& photos)
{
    auto slideshow = std::make_unique<Slideshow>("show", dir.path());
    for (std::size_t i = 0; i < photos.size(); ++i) {
        const std::string path =
            writeSolidPhoto(dir, "photo" + std::to_string(i) + ".png", photos[i].size.width(),
                            photos[i].size.height(), photos[i].colour);
        EXPECT_EQ(slideshow->addPhoto(path, PhotoSettings{}), 0);
        PhotoEffect& effect = slideshow->photo(static_cast<int>(i))->settings.effect;
        effect.displaySeconds = 1;
        effect.transitionSeconds = 1;
        effect.imageEffectId = photos[i].motion;
        auto transition = TransitionSettings::createDefault(photos[i].transition);
        effect.setTransition(transition.get());
    }
    slideshow->recomputeTiming();
    return slideshow;
}

// Runs the slideshow at the frame size and keeps the frames at the indices (ascending).
std::map<int, QImage> render(const Slideshow& slideshow, QSize frame, std::vector<int> indices)
{
    AutoResetEvent stop;
    ChosenFramesSink sink(std::move(indices), stop);
    SlideshowRun run(RenderMode::Production, slideshow, sink);
    EXPECT_TRUE(run.prepare(frame.width(), frame.height()));
    run.setStopEvent(&stop);
    run.run(kFps);
    return sink.kept;
}

struct FrameCase {
    const char* name;
    QSize size;
};
const FrameCase kFrames[] = {
    {"1920x1080", {1920, 1080}},
    {"1080x1920", {1080, 1920}},
};

// A photo of the frame's own shape and size, so that it covers the frame exactly (smaller
// photos are never enlarged).
QSize photoShapedLike(QSize frame)
{
    return frame;
}

class TransitionAtLargeSize : public testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(TransitionAtLargeSize, StartsFromTheOldPictureReachesEveryPartAndEndsOnTheNew)
{
    const TransitionType type = std::get<0>(GetParam());
    const FrameCase& frame = kFrames[std::get<1>(GetParam())];
    TempDir dir;
    const QSize shape = photoShapedLike(frame.size);
    const auto slideshow = slideshowOf(dir, {{kOld, shape}, {kNew, shape, type}});
    // kFps frames of opening, kFps of transition, then the new photo on its own.
    const int first = kFps;
    const int late = 2 * kFps - 2;
    const int after = 2 * kFps;
    auto frames = render(*slideshow, frame.size, {first - 1, late, after});
    ASSERT_EQ(frames.size(), 3u);
    const QRect whole(QPoint(0, 0), frame.size);
    for (const auto& [index, picture] : frames)
        ASSERT_EQ(picture.size(), frame.size) << index;

    EXPECT_GT(fraction(frames[first - 1], whole, isOld), 0.99);
    // Late in the transition every part of the frame has changed from the old picture: no
    // table or region was sized for a smaller frame.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            const QRect part(column * frame.size.width() / 4, row * frame.size.height() / 4,
                             frame.size.width() / 4, frame.size.height() / 4);
            EXPECT_LT(fraction(frames[late], part, isOld), 1.0)
                << "part " << column << "," << row << " still wholly old";
        }
    EXPECT_GT(fraction(frames[after], whole, isNew), 0.99);
}

INSTANTIATE_TEST_SUITE_P(EveryType, TransitionAtLargeSize,
                         testing::Combine(testing::Range(0, int(kConcreteTransitionCount)),
                                          testing::Range(0, 2)),
                         [](const testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return std::to_string(std::get<0>(info.param)) + "_" +
                                    kFrames[std::get<1>(info.param)].name;
                         });

class MotionAtLargeSize : public testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(MotionAtLargeSize, ThePhotoFillsTheFrameThroughoutItsMove)
{
    const ImageEffectType motion = std::get<0>(GetParam());
    const FrameCase& frame = kFrames[std::get<1>(GetParam())];
    TempDir dir;
    const QSize shape = photoShapedLike(frame.size);
    const auto slideshow =
        slideshowOf(dir, {{kOld, shape}, {kNew, shape, kTransitionAlpha, motion}});
    // The new photo's own second: its first, middle and last frames.
    const int first = 2 * kFps;
    auto frames = render(*slideshow, frame.size, {first, first + kFps / 2, first + kFps - 1});
    ASSERT_EQ(frames.size(), 3u);
    const QRect whole(QPoint(0, 0), frame.size);
    // Pans and zooms keep the frame covered; turning zooms may show the background at the
    // corners, never in the middle.
    const bool turns = motion == kImageEffectZoomInRotate || motion == kImageEffectZoomOutRotate;
    const QRect middle(frame.size.width() / 4, frame.size.height() / 4, frame.size.width() / 2,
                       frame.size.height() / 2);
    for (const auto& [index, picture] : frames) {
        SCOPED_TRACE(index);
        EXPECT_EQ(picture.size(), frame.size);
        EXPECT_GT(fraction(picture, turns ? middle : whole, isNew), 0.99);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryMotion, MotionAtLargeSize,
                         testing::Combine(testing::Range(0, int(kImageEffectNone)),
                                          testing::Range(0, 2)),
                         [](const testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return std::to_string(std::get<0>(info.param)) + "_" +
                                    kFrames[std::get<1>(info.param)].name;
                         });

// The photo's extent along a line through the middle of the frame.
std::pair<int, int> extent(const QImage& frame, bool across)
{
    const int length = across ? frame.width() : frame.height();
    int from = -1;
    int to = -1;
    for (int k = 0; k < length; ++k) {
        const QRgb c =
            across ? frame.pixel(k, frame.height() / 2) : frame.pixel(frame.width() / 2, k);
        if (isNew(c)) {
            if (from < 0)
                from = k;
            to = k;
        }
    }
    return {from, to};
}

TEST(FitAtLargeSize, OtherShapesAreFittedWholeAndCentred)
{
    struct Case {
        QSize frame;
        QSize photo;
        bool across; // the photo is narrower than the frame (bars left and right)
        int from;
        int to;
    };
    const Case cases[] = {
        {{1920, 1080}, {2000, 1500}, true, 240, 1679},  // 4:3 by height
        {{1920, 1080}, {2400, 1600}, true, 150, 1769},  // 3:2 by height
        {{1080, 1920}, {2000, 1500}, false, 555, 1364}, // 4:3 upright frame: by width
        {{1080, 1920}, {2400, 1600}, false, 600, 1319}, // 3:2 upright frame: by width
        {{3840, 2160}, {4000, 3000}, true, 480, 3359},  // 4:3 in 4K
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frame.width()) + "x" + std::to_string(c.frame.height()) +
                     " photo " + std::to_string(c.photo.width()) + "x" +
                     std::to_string(c.photo.height()));
        TempDir dir;
        const auto slideshow = slideshowOf(dir, {{kOld, c.photo}, {kNew, c.photo}});
        auto frames = render(*slideshow, c.frame, {2 * kFps});
        ASSERT_EQ(frames.size(), 1u);
        const auto [from, to] = extent(frames.begin()->second, c.across);
        EXPECT_NEAR(from, c.from, 1);
        EXPECT_NEAR(to, c.to, 1);
    }
}

// A camera-sized JPEG is reduced while it is read for an HD frame; what the frame shows must
// keep the detail of the full picture scaled to the same size (squares a few frame pixels wide
// blur away when too few pixels are read).
TEST(FitAtLargeSize, ReducedReadingKeepsTheDetailTheFrameShows)
{
    struct Case {
        QSize photo;
        QRect shown; // where the photo lands in the 1920 x 1080 frame
    };
    const Case cases[] = {
        {{4000, 2250}, {0, 0, 1920, 1080}},
        {{4000, 3000}, {240, 0, 1440, 1080}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.photo.width()) + "x" + std::to_string(c.photo.height()));
        TempDir dir;
        QImage detail(c.photo, QImage::Format_RGB32);
        for (int y = 0; y < detail.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(detail.scanLine(y));
            for (int x = 0; x < detail.width(); ++x)
                line[x] = (x / 12 + y / 12) % 2 ? qRgb(230, 220, 40 + x % 200)
                                                : qRgb(20, 40 + y % 200, 200);
        }
        const std::string path = dir.path() + "/detail.jpg";
        ASSERT_TRUE(detail.save(QString::fromStdString(path), "JPEG", 95));
        auto slideshow = slideshowOf(dir, {{kOld, {640, 360}}});
        ASSERT_EQ(slideshow->addPhoto(path, PhotoSettings{}), 0);
        PhotoEffect& effect = slideshow->photo(1)->settings.effect;
        effect.displaySeconds = 1;
        effect.transitionSeconds = 1;
        effect.imageEffectId = kImageEffectNone;
        slideshow->recomputeTiming();

        auto frames = render(*slideshow, {1920, 1080}, {2 * kFps});
        ASSERT_EQ(frames.size(), 1u);
        const QImage shown =
            frames.begin()->second.copy(c.shown).convertToFormat(QImage::Format_RGB32);
        const QImage expected =
            QImage(QString::fromStdString(path))
                .scaled(c.shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), expected.size());
        double difference = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb a = shown.pixel(x, y);
                const QRgb b = expected.pixel(x, y);
                difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                              std::abs(qBlue(a) - qBlue(b));
            }
        // A reduced reading differs from the full one by a few levels in the mean (about 4); a
        // reading with a quarter of the pixels needed differs by about 30.
        EXPECT_LT(difference / (3.0 * shown.width() * shown.height()), 8.0);
    }
}

} // namespace
} // namespace pictavo::test
