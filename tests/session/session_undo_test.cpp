// Every change a page makes through the session can be undone and redone: the model, its timing
// and the size estimate come back exactly as they were.

#include "core/notifier.h"
#include "effects/transition_settings.h"
#include "model_fixtures.h"
#include "project_text.h"
#include "session/project_session.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

using namespace pictavo;
using pictavo::test::TempDir;

namespace {

// The tests treat two equal descriptions as the same project. A change is caught only if
// projectText prints it.
std::string describe(const Project& project)
{
    return test::projectText(project);
}

// The four pictures are written in the order b, a, c, d. The photo order tests therefore start
// from "bacd".
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The notifier that was installed before is kept so TearDown can put it back.
        previous_ = installNotifier(&notifier_);
        ASSERT_TRUE(test::writeCatalogue(appFolder_.path(), 4000, 224));
        session_.startUp(appFolder_.path(), writable_.path());
        for (const char* name : {"b.png", "a.png", "c.png", "d.png"}) {
            ASSERT_TRUE(test::writePicture(pictures_.file(name), QSize(64, 48)));
            files_.push_back(pictures_.file(name));
        }
    }
    void TearDown() override { installNotifier(previous_); }

    // Two slideshows with photos and music: the state every command starts from.
    void buildProject()
    {
        ASSERT_EQ(session_.addSlideshow("Summer"), 0);
        ASSERT_EQ(session_.addPhotos(0, files_), 4);
        ASSERT_EQ(session_.addSlideshow("Winter"), 0);
        ASSERT_EQ(session_.addPhotos(1, {files_[0], files_[1]}), 2);
        // The tracks are pushed straight into the model, so they leave no undo entry. That is why
        // the music times must be recomputed by hand afterwards.
        for (const char* name : {"one.mp3", "two.mp3", "three.mp3"}) {
            AudioTrack track;
            track.name = name;
            track.originalPath = std::string("/music/") + name;
            track.durationSeconds = 10;
            session_.project().slideshow(0)->music().push_back(track);
        }
        session_.project().slideshow(0)->recomputeMusicTimes();
        // Clearing the stack makes every case start with nothing to undo, so only the entries the
        // tested command pushes are counted.
        session_.undoStack().clear();
    }

    RecordingNotifier notifier_;
    Notifier* previous_ = nullptr;
    TempDir appFolder_;
    TempDir writable_;
    TempDir pictures_;
    std::vector<std::string> files_;
    // session_ is declared last, so it is destroyed before the temporary folders it was started in
    // are removed.
    ProjectSession session_;
};

struct CommandCase {
    const char* name;
    std::function<void(ProjectSession&)> run;
};

TEST_F(SessionTest, EveryCommandUndoesAndRedoesExactly)
{
    // The lambdas below capture these by reference; they outlive every case because the cases run
    // inside this test body.
    const auto alpha = TransitionSettings::createDefault(kTransitionAlpha);
    const auto door = TransitionSettings::createDefault(5);
    const std::vector<CommandCase> cases = {
        {"add slideshow", [](ProjectSession& s) { s.addSlideshow("Autumn"); }},
        {"remove first slideshow", [](ProjectSession& s) { s.removeSlideshow(0); }},
        {"remove last slideshow", [](ProjectSession& s) { s.removeSlideshow(1); }},
        {"rename slideshow", [](ProjectSession& s) { s.renameSlideshow(0, "A much longer name"); }},
        {"move slideshow up", [](ProjectSession& s) { s.moveSlideshowUp(1); }},
        {"move slideshow down", [](ProjectSession& s) { s.moveSlideshowDown(0); }},
        {"add photos",
         [this](ProjectSession& s) {
             // this is captured only to reach files_.
             s.addPhotos(1, {files_[2], files_[3]});
         }},
        {"remove photos",
         [](ProjectSession& s) {
             // The indices are given out of order on purpose.
             s.removePhotos(0, {3, 0});
         }},
        {"move photos",
         [](ProjectSession& s) {
             s.movePhotos(0, {0, 1}, 3, false);
         }},
        {"move photos behind the last",
         [](ProjectSession& s) {
             // Slideshow 0 holds four photos, so insertion point 4 lies past the last one.
             s.movePhotosTo(0, {1, 0}, 4);
         }},
        {"sort by name", [](ProjectSession& s) { s.sortPhotos(0, PhotoOrder::NameAscending); }},
        {"sort by name descending",
         [](ProjectSession& s) { s.sortPhotos(0, PhotoOrder::NameDescending); }},
        {"rotate left",
         [](ProjectSession& s) {
             // The wait lets the turned picture be written before the project is described as
             // "done".
             s.rotatePhotos(0, {0, 2}, true);
             s.waitForWorkers();
         }},
        {"rotate right twice",
         [](ProjectSession& s) {
             // Two rotations push two undo entries; the loop below undoes and redoes all of them.
             s.rotatePhotos(0, {1}, false);
             s.waitForWorkers();
             s.rotatePhotos(0, {1}, false);
             s.waitForWorkers();
         }},
        {"motion mode on all",
         [](ProjectSession& s) {
             // kImageEffectModeCount - 1 picks the last mode.
             s.setImageEffectMode(0, s.allPhotos(0), kImageEffectModeCount - 1);
         }},
        {"display seconds",
         [](ProjectSession& s) {
             s.setDisplaySeconds(0, {1, 2}, 9);
         }},
        {"transition",
         [&door](ProjectSession& s) {
             s.setTransition(0, {1, 3}, *door);
         }},
        {"transition seconds",
         [](ProjectSession& s) {
             s.setTransitionSeconds(1, {0, 1}, 5);
         }},
        {"cover", [](ProjectSession& s) { s.setCoverIndex(0, 2); }},
        {"remove music", [](ProjectSession& s) { s.removeMusicTrack(1); }},
        {"music up", [](ProjectSession& s) { s.moveMusicTrackUp(2); }},
        {"music down", [](ProjectSession& s) { s.moveMusicTrackDown(0); }},
        {"default music", [](ProjectSession& s) { s.addDefaultMusic(1); }},
        {"defaults to all photos",
         [&alpha](ProjectSession& s) {
             PhotoSettings defaults;
             defaults.copyFrom(s.project().defaults());
             defaults.effect.displaySeconds = 7;
             defaults.effect.transitionSeconds = 4;
             defaults.effect.setTransition(alpha.get());
             s.applyDefaultsToAllPhotos(defaults);
         }},
    };
    for (const CommandCase& command : cases) {
        SCOPED_TRACE(command.name);
        // The slideshows are removed directly on the model, and buildProject then clears the
        // stack, so each case starts from the same project.
        session_.project().removeAllSlideshows();
        buildProject();
        const std::string start = describe(session_.project());
        command.run(session_);
        const std::string done = describe(session_.project());
        // Every case must change the description, or the undo and redo checks below would pass
        // without proving anything.
        EXPECT_NE(done, start) << "the command changed nothing";
        ASSERT_GE(session_.undoStack().count(), 1);
        // All entries are undone, not just one, because some cases push several.
        while (session_.undoStack().canUndo())
            session_.undoStack().undo();
        EXPECT_EQ(describe(session_.project()), start);
        while (session_.undoStack().canRedo())
            session_.undoStack().redo();
        EXPECT_EQ(describe(session_.project()), done);
        session_.undoStack().clear();
    }
}

// All cases run on one built project, and each is checked against the state just before it. The
// count stays 0 only if no refused command pushes an entry.
TEST_F(SessionTest, RefusedCommandsLeaveNothingToUndo)
{
    buildProject();
    const std::vector<CommandCase> cases = {
        {"duplicate name", [](ProjectSession& s) { s.addSlideshow("Summer"); }},
        {"rename to another's name", [](ProjectSession& s) { s.renameSlideshow(1, "Summer"); }},
        {"rename to empty", [](ProjectSession& s) { s.renameSlideshow(1, ""); }},
        {"remove missing slideshow", [](ProjectSession& s) { s.removeSlideshow(7); }},
        {"move first up", [](ProjectSession& s) { s.moveSlideshowUp(0); }},
        {"add unreadable", [](ProjectSession& s) { s.addPhotos(0, {"/no/such.jpg"}); }},
        {"remove nothing", [](ProjectSession& s) { s.removePhotos(0, {9}); }},
        {"music up at top", [](ProjectSession& s) { s.moveMusicTrackUp(0); }},
    };
    for (const CommandCase& command : cases) {
        SCOPED_TRACE(command.name);
        const std::string start = describe(session_.project());
        command.run(session_);
        EXPECT_EQ(describe(session_.project()), start);
        EXPECT_EQ(session_.undoStack().count(), 0);
    }
}

// result is what movePhotosTo returns: -1 where the move is refused. Otherwise it is the count of
// unmoved photos before the insertion point, which is where the moved group starts. For example,
// {1, 3} to 2 from b a c d leaves b before the gap, giving "badc" and result 1. Again, {0, 2} to 4
// keeps b before c and gives "adbc" with result 2.
TEST_F(SessionTest, MovedPhotosLandTogetherInTheirOldOrder)
{
    struct MoveCase {
        std::vector<int> photos;
        int insertion;
        int result;
        const char* order; // the slideshow starts as b a c d
    };
    const std::vector<MoveCase> cases =
        {
            {{0, 1}, 4, 2, "cdba"}, // behind the last photo
            {{0, 2}, 4, 2, "adbc"}, {{1, 2}, 4, 2, "bdac"},
            {{3, 1}, 0, 0, "adbc"},                         // to the front, any order given
            {{0, 3}, 1, 0, "bdac"},                         // the gap after a moved photo
            {{1, 3}, 2, 1, "badc"},                         // between photos
            {{0}, 2, 1, "abcd"},    {{2, 2}, 0, 0, "cbad"}, // a photo named twice moves once
            {{2, 3}, 4, 2, "bacd"},                         // already there: nothing to undo
            {{1, 2}, 2, 1, "bacd"}, {{4}, 0, -1, "bacd"},   // refused
            {{-1}, 0, -1, "bacd"},  {{0}, 5, -1, "bacd"},
            {{0}, -1, -1, "bacd"},  {{}, 0, -1, "bacd"},
        };
    // Builds the order string from the first character of each photo's display name.
    auto order = [this] {
        std::string letters;
        const Slideshow& show = *session_.project().slideshow(0);
        for (int i = 0; i < show.photoCount(); ++i)
            letters += show.photo(i)->displayName.substr(0, 1);
        return letters;
    };
    for (const MoveCase& move : cases) {
        SCOPED_TRACE(::testing::PrintToString(move.photos) + " to " +
                     std::to_string(move.insertion));
        session_.project().removeAllSlideshows();
        buildProject();
        const std::string start = describe(session_.project());
        EXPECT_EQ(session_.movePhotosTo(0, move.photos, move.insertion), move.result);
        EXPECT_EQ(order(), move.order);
        // A case whose order ends as it started expects no undo entry, even when the result is not
        // -1, as {2, 3} to 4 shows.
        const bool moved = std::string(move.order) != "bacd";
        ASSERT_EQ(session_.undoStack().count(), moved ? 1 : 0);
        if (moved) {
            session_.undoStack().undo();
            EXPECT_EQ(describe(session_.project()), start);
        }
        session_.undoStack().clear();
    }
}

// cover is the colour expected at the checked pixel of the cover file. decodes is how many decodes
// the commit may cost. Without a thumbnail the saved file is read once, while a thumbnail made
// from the in-memory picture is used as it is. Editing a photo other than 0 leaves the cover as it
// was.
TEST_F(SessionTest, AnEditedCoverIsWrittenWithoutDecodingOnThisThread)
{
    const QColor onDisk(0, 0, 200);
    const QColor inMemory(0, 160, 0);
    const QColor before(200, 30, 30); // the photos as they were added
    struct Edit {
        const char* name;
        int photo;
        bool editorMadeThumbnail;
        QColor cover;
        int decodes;
    };
    const std::vector<Edit> edits = {
        {"cover photo, thumbnail from the saved picture", 0, true, inMemory, 0},
        {"cover photo without a thumbnail", 0, false, onDisk, 1},
        {"another photo", 1, true, before, 0},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        session_.project().removeAllSlideshows();
        buildProject();
        // The wait lets the cover be written before its pixel is read.
        session_.waitForWorkers();
        Slideshow& show = *session_.project().slideshow(0);
        // The path is read once and the same file is checked after the edit and after its undo, so
        // the cover must be rewritten at this path.
        const QString cover = QString::fromStdString(show.coverPath());
        ASSERT_EQ(QImage(cover).pixelColor(40, 30), before);
        // What the editor hands over on saving: a new working copy, and the photo's thumbnail
        // made again from the picture it holds.
        PhotoItem photo = *show.photo(edit.photo);
        photo.workingPath = pictures_.file(std::string("edited-") + edit.name + ".png");
        // The file on disk and the in-memory picture differ in colour, so the cover's pixel shows
        // which of them it was made from.
        ASSERT_TRUE(test::writePicture(photo.workingPath, QSize(64, 48), onDisk));
        QImage saved(64, 48, QImage::Format_RGB32);
        saved.fill(inMemory);
        photo.thumbnail = QImage();
        // Per case the size is kCoverThumbnailSize or kNoThumbnail before remakeThumbnail runs on
        // the in-memory picture.
        photo.thumbnailSize = edit.editorMadeThumbnail ? kCoverThumbnailSize : kNoThumbnail;
        photo.remakeThumbnail(saved);
        // Only decodes after this point are counted; the ones made while adding the photos are
        // left out.
        const int decodesBefore = session_.thumbnails().decodeCount();
        QSignalSpy coverChanged(&session_, &ProjectSession::coverChanged);

        ASSERT_TRUE(session_.commitPhotoEdit(0, photo));
        session_.waitForWorkers();
        EXPECT_EQ(QImage(cover).pixelColor(40, 30), edit.cover);
        EXPECT_EQ(session_.thumbnails().decodeCount() - decodesBefore, edit.decodes);
        // The cover change signal is expected only when the cover's colour actually changes.
        EXPECT_EQ(coverChanged.count(), edit.cover != before ? 1 : 0);
        // The edit is one step: its undo gives the photo back its picture and the cover its
        // colour.
        session_.undo();
        session_.waitForWorkers();
        EXPECT_EQ(QImage(cover).pixelColor(40, 30), before);
        EXPECT_NE(session_.project().slideshow(0)->photo(edit.photo)->workingPath,
                  photo.workingPath);
    }
}

// The 64x48 picture turns into a 48x64 one written to a new working path. The original file is
// thereby kept for the undo to point back to.
TEST_F(SessionTest, UndoingARotationGivesBackThePicture)
{
    buildProject();
    const std::string original = session_.project().slideshow(0)->photo(0)->workingPath;
    session_.rotatePhotos(0, {0}, true);
    session_.waitForWorkers();
    const PhotoItem& turned = *session_.project().slideshow(0)->photo(0);
    ASSERT_NE(turned.workingPath, original);
    EXPECT_EQ(QImage(QString::fromStdString(turned.workingPath)).size(), QSize(48, 64));
    session_.undoStack().undo();
    EXPECT_EQ(session_.project().slideshow(0)->photo(0)->workingPath, original);
    session_.undoStack().redo();
    const PhotoItem& again = *session_.project().slideshow(0)->photo(0);
    EXPECT_EQ(QImage(QString::fromStdString(again.workingPath)).size(), QSize(48, 64));
}

TEST_F(SessionTest, NotificationsFollowTheCommands)
{
    // The spies are attached before buildProject, so the signals sent while building are counted.
    QSignalSpy added(&session_, &ProjectSession::slideshowAdded);
    QSignalSpy photos(&session_, &ProjectSession::photosAdded);
    QSignalSpy size(&session_, &ProjectSession::sizeEstimateChanged);
    QSignalSpy modified(&session_, &ProjectSession::modifiedChanged);
    buildProject();
    EXPECT_EQ(added.count(), 2);
    ASSERT_EQ(photos.count(), 2);
    // The third argument of the first photosAdded signal is 4, the number of photos added to the
    // first slideshow.
    EXPECT_EQ(photos.at(0).at(2).toInt(), 4);
    EXPECT_GE(size.count(), 1);
    EXPECT_GT(session_.project().estimatedSizeMB(), 0.0f);
    ASSERT_GE(modified.count(), 1);
    EXPECT_TRUE(modified.last().at(0).toBool());

    // A save marks the stack clean and the project unmodified.
    session_.setCurrentSlideshow(0);
    session_.setDisplaySeconds(0, {0}, 8);
    EXPECT_FALSE(session_.undoStack().isClean());
    EXPECT_TRUE(session_.saveProject(false));
    EXPECT_TRUE(session_.undoStack().isClean());
    EXPECT_FALSE(modified.last().at(0).toBool());
}

// The saved file's path is remembered so it can be reopened. "Extra" is added after newProject to
// check that opening replaces that project and leaves no undo entry. The two slideshows and the 8
// seconds then come from the file.
TEST_F(SessionTest, NewAndOpenClearTheStack)
{
    buildProject();
    session_.setDisplaySeconds(0, {0}, 8);
    ASSERT_TRUE(session_.saveProject(false));
    const std::string file = session_.project().projectFile();
    session_.newProject();
    EXPECT_EQ(session_.undoStack().count(), 0);
    EXPECT_EQ(session_.project().slideshowCount(), 0);
    EXPECT_NE(session_.project().projectFile(), file);
    session_.addSlideshow("Extra");
    ASSERT_TRUE(session_.openProject(file));
    EXPECT_EQ(session_.undoStack().count(), 0);
    EXPECT_EQ(session_.project().slideshowCount(), 2);
    EXPECT_EQ(session_.project().slideshow(0)->photo(0)->settings.effect.displaySeconds, 8);
}

} // namespace
