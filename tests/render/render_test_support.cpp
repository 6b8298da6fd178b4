/*
 * Builds the inputs of the render tests: solid-colour PNG photos in a temporary folder, slideshows
 * made of them with per-photo timing and transitions, a sink that records frames and can signal a
 * stop, and a production run prepared at a given size. Failures use non-fatal EXPECT checks, so
 * each helper still returns its value.
 */
#include "render_test_support.h"

#include "effects/transition_settings.h"

#include <gtest/gtest.h>

namespace pictavo::test {

std::string writeSolidPhoto(const TempDir& dir, const std::string& name, int width, int height,
                            QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    const std::string path = dir.file(name);
    EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
    return path;
}

std::unique_ptr<Slideshow> makeSlideshow(const TempDir& dir, const std::vector<PhotoSpec>& photos)
{
    auto slideshow = std::make_unique<Slideshow>("show", dir.path());
    const PhotoSettings defaults;
    for (std::size_t i = 0; i < photos.size(); ++i) {
        const PhotoSpec& wanted = photos[i];
        const std::string path =
            writeSolidPhoto(dir, "photo" + std::to_string(i) + ".png", 128, 96, wanted.colour);
        EXPECT_EQ(slideshow->addPhoto(path, defaults), 0) << path;
        PhotoEffect& effect = slideshow->photo(static_cast<int>(i))->settings.effect;
        effect.displaySeconds = wanted.displaySeconds;
        effect.transitionSeconds = wanted.transitionSeconds;
        effect.imageEffectId = wanted.motion;
        auto transition = TransitionSettings::createDefault(wanted.transition);
        EXPECT_TRUE(transition != nullptr);
        if (transition)
            transition->setParameters(wanted.transitionParameter);
        effect.setTransition(transition.get());
    }
    // Runs once all display and transition lengths are set, so the timing reflects every photo.
    slideshow->recomputeTiming();
    return slideshow;
}

int RecordingSink::deliver(RenderJob& job)
{
    // copy() detaches the kept frame from the canvas, which later frames draw over.
    if (keepFrames)
        kept.push_back(job.canvas.copy(job.frameRect));
    // The check runs before NullSink::deliver, so frames() + 1 is meant to be the frame now being
    // delivered.
    if (stopAfter > 0 && frames() + 1 == stopAfter && stopEvent != nullptr)
        stopEvent->set();
    return NullSink::deliver(job);
}

// job binds to run.job() safely because run is declared before job.
ProductionFixture::ProductionFixture(const Slideshow& slideshow, FrameSink& sink, int width,
                                     int height)
    : run(RenderMode::Production, slideshow, sink), job(run.job())
{
    EXPECT_TRUE(run.prepare(width, height));
}

} // namespace pictavo::test
