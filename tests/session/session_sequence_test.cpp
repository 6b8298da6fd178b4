// Long random sequences of the user's commands, undo and redo: after every step the project is
// exactly the state a plain record of the steps says it must be. Every undo gives back the state
// before its command, every redo the state after it, whatever came in between.

#include "core/notifier.h"
#include "effects/transition_settings.h"
#include "model_fixtures.h"
#include "project_text.h"
#include "session/project_session.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QImage>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <sstream>

using namespace pictavo;
using pictavo::test::TempDir;

namespace {

// The state compared after every step is the whole text that projectText writes, so two states are
// equal exactly when everything it lists matches.
std::string stateOf(const Project& project)
{
    return test::projectText(project);
}

// Each test starts from two slideshows of four and three photos, three tracks on the first, and an
// empty undo stack, so undo stack index 0 means there is nothing to undo.
class CommandSequence : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recording notifier is installed before startUp so that messages from the whole test
        // reach it; TearDown puts the previous one back.
        previous_ = installNotifier(&notifier_);
        ASSERT_TRUE(test::writeCatalogue(appFolder_.path(), 4000, 224));
        session_.startUp(appFolder_.path(), writable_.path());
        // Eight pictures with widths 32, 36, …, 60 and different colours, so photos told apart by
        // size or content differ.
        for (int i = 0; i < 8; ++i) {
            const std::string path = pictures_.file("p" + std::to_string(i) + ".png");
            ASSERT_TRUE(test::writePicture(path, QSize(32 + 4 * i, 24), QColor(30 * i, 90, 40)));
            files_.push_back(path);
        }
        ASSERT_EQ(session_.addSlideshow("Summer"), 0);
        ASSERT_EQ(session_.addPhotos(0, {files_[0], files_[1], files_[2], files_[3]}), 4);
        ASSERT_EQ(session_.addSlideshow("Winter"), 0);
        ASSERT_EQ(session_.addPhotos(1, {files_[4], files_[5], files_[6]}), 3);
        // The tracks are pushed into the model directly, past the undo stack, and
        // recomputeMusicTimes then sets their start times; at 10 s each the paths under /music
        // need not exist.
        for (const char* name : {"one.mp3", "two.mp3", "three.mp3"}) {
            AudioTrack track;
            track.name = name;
            track.originalPath = std::string("/music/") + name;
            track.durationSeconds = 10;
            session_.project().slideshow(0)->music().push_back(track);
        }
        session_.project().slideshow(0)->recomputeMusicTimes();
        // Background work from setup finishes before the stack is cleared, so no setup step
        // remains undoable when the record starts empty.
        session_.waitForWorkers();
        session_.undoStack().clear();
    }
    void TearDown() override
    {
        // No worker may still be running when the session and its folders are destroyed after the
        // test.
        session_.waitForWorkers();
        installNotifier(previous_);
    }

    // What the photo editor hands over on saving: a new working copy of the photo.
    void editPhoto(int slideshow, int photo)
    {
        const Slideshow* show = session_.project().slideshow(slideshow);
        // With no such photo nothing is committed, and run then expects the state to be unchanged.
        if (show == nullptr || show->photo(photo) == nullptr)
            return;
        PhotoItem edited = *show->photo(photo);
        // Each edit gets a new file name from edits_, so every committed edit changes the working
        // path in the state text.
        edited.workingPath = pictures_.file("edit" + std::to_string(++edits_) + ".png");
        ASSERT_TRUE(test::writePicture(edited.workingPath, QSize(40, 30), QColor(10, 10, 200)));
        PhotoEdit turn;
        turn.kind = PhotoEditKind::RotateLeft90;
        edited.edits.push_back(turn);
        session_.commitPhotoEdit(slideshow, edited);
    }

    // The commands a step may run, by name; each picks its own arguments from the generator.
    std::vector<std::pair<const char*, std::function<void(std::mt19937&)>>> commands()
    {
        auto slideshow = [this](std::mt19937& random) {
            const int count = session_.project().slideshowCount();
            return count == 0 ? -1 : int(random() % unsigned(count));
        };
        // Picks one to three indices with repetition, so a list like {2, 2, 0} can be handed on;
        // an empty list comes back for a missing or empty slideshow.
        auto photosOf = [this](int show, std::mt19937& random) {
            std::vector<int> photos;
            const Slideshow* target = session_.project().slideshow(show);
            if (target == nullptr || target->photoCount() == 0)
                return photos;
            const int count = 1 + int(random() % 3);
            for (int i = 0; i < count; ++i)
                photos.push_back(int(random() % unsigned(target->photoCount())));
            return photos;
        };
        auto door = TransitionSettings::createDefault(kTransitionDoor);
        // std::function needs a copyable callable, so the transition is held in a shared_ptr that
        // every lambda copies, not in the move-only unique_ptr.
        std::shared_ptr<TransitionSettings> shared(door.release());
        return {
            {"add photos",
             [=, this](std::mt19937& r) {
                 session_.addPhotos(slideshow(r), {files_[r() % files_.size()]});
             }},
            {"remove photos",
             [=, this](std::mt19937& r) {
                 const int s = slideshow(r);
                 session_.removePhotos(s, photosOf(s, r));
             }},
            {"move photos",
             [=, this](std::mt19937& r) {
                 const int s = slideshow(r);
                 const Slideshow* show = session_.project().slideshow(s);
                 if (show != nullptr)
                     session_.movePhotosTo(s, photosOf(s, r),
                                           int(r() % unsigned(show->photoCount() + 1)));
             }},
            {"sort",
             [=, this](std::mt19937& r) {
                 session_.sortPhotos(slideshow(r), PhotoOrder(r() % 4));
             }},
            {"turn",
             [=, this](std::mt19937& r) {
                 const int s = slideshow(r);
                 session_.rotatePhotos(s, photosOf(s, r), r() % 2 == 0);
                 // A turn is written on a worker; waiting here makes the recorded after-state the
                 // one with the finished turn.
                 session_.waitForWorkers();
             }},
            {"edit", [=, this](std::mt19937& r) { editPhoto(slideshow(r), int(r() % 4)); }},
            {"display time",
             [=, this](std::mt19937& r) {
                 const int s = slideshow(r);
                 session_.setDisplaySeconds(s, photosOf(s, r), 1 + int(r() % 9));
             }},
            {"transition",
             [=, this](std::mt19937& r) {
                 const int s = slideshow(r);
                 session_.setTransition(s, photosOf(s, r), *shared);
             }},
            {"transition time",
             [=, this](std::mt19937& r) {
                 const int s = slideshow(r);
                 session_.setTransitionSeconds(s, photosOf(s, r), 1 + int(r() % 5));
             }},
            {"motion",
             [=, this](std::mt19937& r) {
                 const int s = slideshow(r);
                 session_.setImageEffectMode(s, photosOf(s, r),
                                             ImageEffectMode(r() % kImageEffectModeCount));
             }},
            {"cover",
             [=, this](std::mt19937& r) { session_.setCoverIndex(slideshow(r), int(r() % 4)); }},
            {"add slideshow",
             [this](std::mt19937& r) {
                 session_.addSlideshow("Show" + std::to_string(r() % 1000));
             }},
            {"remove slideshow",
             [=, this](std::mt19937& r) {
                 // Removal runs only while more than one slideshow is left.
                 if (session_.project().slideshowCount() > 1)
                     session_.removeSlideshow(slideshow(r));
             }},
            {"rename slideshow",
             [=, this](std::mt19937& r) {
                 session_.renameSlideshow(slideshow(r), "Name" + std::to_string(r() % 1000));
             }},
            {"move slideshow",
             [=, this](std::mt19937& r) {
                 if (r() % 2 == 0)
                     session_.moveSlideshowUp(slideshow(r));
                 else
                     session_.moveSlideshowDown(slideshow(r));
             }},
            {"music",
             [this](std::mt19937& r) {
                 const int track = int(r() % 3);
                 switch (r() % 3) {
                 case 0:
                     session_.moveMusicTrackUp(track);
                     break;
                 case 1:
                     session_.moveMusicTrackDown(track);
                     break;
                 default:
                     // A track is removed only while the first slideshow has more than one.
                     if (session_.project().slideshow(0) &&
                         session_.project().slideshow(0)->music().size() > 1)
                         session_.removeMusicTrack(track);
                 }
             }},
            {"settings",
             [this](std::mt19937& r) {
                 Preferences preferences = session_.project().preferences();
                 preferences.loopAudio = r() % 2 == 0;
                 PhotoSettings defaults = session_.project().defaults();
                 defaults.effect.displaySeconds = 1 + int(r() % 9);
                 defaults.effect.transitionSeconds = 1 + int(r() % 5);
                 session_.saveSettings(preferences, defaults);
             }},
            {"undo", [this](std::mt19937&) { session_.undo(); }},
            {"redo", [this](std::mt19937&) { session_.redo(); }},
        };
    }

    // Runs named steps and checks each against the record: a command that left a step on the
    // stack is recorded with its state before and after; undo and redo must reproduce them.
    void run(const std::function<std::string(int step)>& nextStep, int steps, std::mt19937& random)
    {
        auto table = commands();
        // record[i] holds the states around the command at undo stack position i; its size is kept
        // equal to the stack's count.
        std::vector<std::pair<std::string, std::string>> record; // state before, after
        for (int step = 0; step < steps; ++step) {
            const std::string name = nextStep(step);
            SCOPED_TRACE("step " + std::to_string(step) + ": " + name);
            const std::string before = stateOf(session_.project());
            const int index = session_.undoStack().index();
            // The index and the command below it are taken before the step, so that afterwards a
            // new command shows either as a moved index or, when the stack is at its limit and
            // drops its oldest, as a different command object at the same index.
            const QUndoCommand* top = index > 0 ? session_.undoStack().command(index - 1) : nullptr;
            for (auto& [command, action] : table)
                if (name == command)
                    action(random);
            const std::string after = stateOf(session_.project());
            const QUndoStack& stack = session_.undoStack();
            if (name == "undo") {
                // An undo with something to undo must step the index back by one and give exactly
                // the state recorded before that command.
                if (index > 0) {
                    ASSERT_EQ(stack.index(), index - 1);
                    ASSERT_EQ(after, record[std::size_t(index - 1)].first);
                } else {
                    ASSERT_EQ(after, before);
                }
            } else if (name == "redo") {
                // Redo can only act while the index is below the record's size, which equals the
                // stack's count.
                if (index < int(record.size())) {
                    ASSERT_EQ(stack.index(), index + 1);
                    ASSERT_EQ(after, record[std::size_t(index)].second);
                } else {
                    ASSERT_EQ(after, before);
                }
            } else if (stack.index() != index || (index > 0 && stack.command(index - 1) != top)) {
                // A new step: the redo branch goes, and the oldest steps past the limit.
                record.resize(std::size_t(index));
                record.emplace_back(before, after);
                // At the undo limit L the push leaves the count at L while the record has L + 1
                // entries, so the oldest entry goes, as the stack dropped its oldest command.
                while (int(record.size()) > stack.count())
                    record.erase(record.begin());
                // After a new command nothing is left to redo.
                ASSERT_EQ(stack.index(), stack.count());
            } else {
                // Refused commands and those given a missing slideshow or photo land here:
                // whatever pushed no command must leave the state as it was.
                ASSERT_EQ(after, before) << "a change that left nothing to undo";
            }
        }
    }

    TempDir appFolder_;
    TempDir writable_;
    TempDir pictures_;
    RecordingNotifier notifier_;
    Notifier* previous_ = nullptr;
    ProjectSession session_;
    std::vector<std::string> files_;
    int edits_ = 0;
};

TEST_F(CommandSequence, RandomCommandsUndoAndRedoMatchTheRecord)
{
    // Only the names and the size of this table are used; run builds its own.
    auto table = commands();
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        // Undo and redo come more often than any one command, so that long runs back and forth
        // over turns and edits happen.
        run(
            [&](int) {
                // With the 19 entries of the table, pick runs from 0 to 24: 19, 21 and 23 give
                // redo, 20, 22 and 24 give undo, so each of undo and redo comes 4 times in 25 and
                // any other command once.
                const unsigned pick = random() % (table.size() + 6);
                if (pick >= table.size())
                    return std::string(pick % 2 == 0 ? "undo" : "redo");
                return std::string(table[pick].first);
            },
            2000, random);
        // An ASSERT inside run returns only from run, so later seeds are skipped here.
        if (HasFatalFailure())
            return;
    }
}

// Pairs that once lost or corrupted work: a turn or an editor save followed by another change,
// then undone and redone across both.
TEST_F(CommandSequence, PairsThatFailedBefore)
{
    const std::vector<std::vector<std::string>> cases = {
        {"turn", "display time", "undo", "undo", "redo", "redo", "undo", "undo"},
        {"turn", "sort", "undo", "undo", "redo", "redo"},
        {"edit", "display time", "undo", "undo", "redo", "redo", "undo"},
        {"music", "display time", "undo", "undo", "redo", "undo", "redo", "redo"},
        {"turn", "turn", "edit", "remove photos", "undo", "undo", "undo", "undo", "redo"},
    };
    for (const auto& steps : cases) {
        // Every case is seeded the same, so its commands pick their arguments in the same way each
        // time.
        std::mt19937 random(7);
        run([&](int step) { return steps[std::size_t(step)]; }, int(steps.size()), random);
        if (HasFatalFailure())
            return;
    }
}

// An undo while a turn is still being written cancels the turn: the project is as it was before
// the turn and nothing the turn wrote stays referred to.
TEST_F(CommandSequence, UndoDuringATurnCancelsIt)
{
    // The display time puts one command on the stack below the turn.
    session_.setDisplaySeconds(0, {0}, 7);
    const std::string beforeTurn = stateOf(session_.project());
    ASSERT_EQ(session_.rotatePhotos(0, {0, 1, 2}, true), 3);
    // The turn is still running on a worker here, tracked by the photo's id.
    EXPECT_TRUE(session_.turning(session_.project().slideshow(0)->photo(1)->id));
    session_.undo(); // cancels the turn, then undoes the display time
    session_.waitForWorkers();
    EXPECT_FALSE(session_.turnsRunning());
    // Index 0: the one undo took back both the cancelled turn and the display-time command.
    EXPECT_EQ(session_.undoStack().index(), 0);
    // The display time of 7 is undone as well, so the state differs from the one just before the
    // turn.
    EXPECT_NE(stateOf(session_.project()), beforeTurn);
    // Redo brings back only the display time, giving the state before the turn: a cancelled turn
    // leaves nothing to redo.
    session_.redo();
    EXPECT_EQ(stateOf(session_.project()), beforeTurn);
}

} // namespace
