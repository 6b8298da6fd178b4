// Saving and loading project files.
#include "core/app_paths.h"
#include "core/notifier.h"
#include "model/file_names.h"
#include "model/preferences_file.h"
#include "model/project.h"
#include "model/project_file.h"
#include "model/working_folders.h"
#include "model_fixtures.h"
#include "profiles/profile_catalogue.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace pictavo {
namespace {

namespace fs = std::filesystem;

// Music is taken as named; the audio preparation is not part of these tests.
void addTrack(Slideshow& slideshow, const std::string& path, const std::string&)
{
    // Builds the track from the path alone and appends it to the slideshow's music. The third
    // argument is ignored. loadProject takes this as its callback, so loaded music keeps exactly
    // the path stored in the file.
    AudioTrack track;
    track.originalPath = path;
    track.name = fileNameOf(path);
    slideshow.music().push_back(track);
}

// Splits text at each CRLF and drops the terminators. Text after the last CRLF is kept with an
// "<unterminated>" prefix, so a file that lacks its final CRLF fails a line-by-line comparison.
// For example, "a\r\nb" gives {"a", "<unterminated>b"}, "a\r\n" gives {"a"}, and empty text gives
// an empty vector. A lone "\n" stays inside its line.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            result.push_back("<unterminated>" + text.substr(start));
            break;
        }
        result.push_back(text.substr(start, end - start));
        // Skips both characters of the CRLF, so the next line starts right after it.
        start = end + 2;
    }
    return result;
}

// Replaces only the first occurrence. When `from` is absent the text comes back unchanged, which
// is why callers that edit saved files assert that the result differs from the original.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Gives each test a temporary folder that serves as both the application and the writable folder.
// It also gives a recorder in place of the global notifier and a freshly initialised project.
// TearDown undoes the global settings in reverse order.
class ProjectFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With both folders here, the preferences file the project names (referenceFile.xml) and
        // its working folders all land inside the temporary folder.
        setApplicationFolder(dir.path());
        setWritableFolder(dir.path());
        // installNotifier returns the notifier it replaces, which is kept so TearDown can put it
        // back.
        previousNotifier = installNotifier(&messages);
        project = fresh();
    }
    void TearDown() override
    {
        // Puts the saved notifier back before `messages` is destroyed with the fixture, so nothing
        // keeps pointing at the recorder.
        installNotifier(previousNotifier);
        setApplicationFolder("");
        setWritableFolder("");
    }

    // Every project in these tests, the original and each load target, starts this way: output
    // profiles from the shared catalogue, then initialised with the temporary folder for both
    // folder arguments. Projects that start alike make the comparisons after a load meaningful.
    std::unique_ptr<Project> fresh()
    {
        auto started = std::make_unique<Project>();
        started->setOutputProfiles(catalogue);
        initialise(*started, dir.path(), dir.path());
        return started;
    }

    // Writes an 8×6 picture under the temporary folder and returns its full path. It uses EXPECT
    // rather than ASSERT because gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    std::string picture(const std::string& name)
    {
        const std::string path = dir.file(name);
        EXPECT_TRUE(test::writePicture(path, QSize(8, 6)));
        return path;
    }

    // Saves the project and loads its file into a fresh project.
    std::unique_ptr<Project> roundTrip(bool expectLoaded = true)
    {
        // saveProject writes nothing for an unmodified project, so the flag is forced. The `false`
        // argument is the silent form, which posts no message.
        project->setModified(true);
        EXPECT_TRUE(saveProject(*project, false));
        return load(project->projectFile(), expectLoaded);
    }

    // Loads into a fresh project. The return value of loadProject is checked against expectLoaded,
    // so a failing load can be tested on purpose without failing the helper.
    std::unique_ptr<Project> load(const std::string& file, bool expectLoaded = true)
    {
        auto loaded = fresh();
        loaded->setProjectFile(file);
        EXPECT_EQ(loadProject(*loaded, addTrack), expectLoaded);
        // Opening a project is no change of it.
        if (expectLoaded)
            EXPECT_FALSE(loaded->modified());
        return loaded;
    }

    // Per-test folder; it holds the pictures, project files, working folders and the preferences
    // file.
    test::TempDir dir;
    ProfileCatalogue catalogue;
    // Collects every message the code under test posts, in order, for the tests to compare.
    RecordingNotifier messages;
    Notifier* previousNotifier = nullptr;
    // The project under test; SetUp replaces it before each test.
    std::unique_ptr<Project> project;
};

TEST_F(ProjectFileTest, OnePhotoProjectIsWrittenElementByElement)
{
    const std::string photo = picture("a.png");
    ASSERT_EQ(project->addSlideshow("Trip"), 0);
    ASSERT_EQ(project->slideshow(0)->addPhoto(photo, project->defaults()), 0);
    project->slideshow(0)->photo(0)->settings.effect.setTransition(
        TransitionSettings::createDefault(kTransitionDoor).get());

    // No setModified here. Adding the slideshow and photo leave the project modified, since an
    // unmodified project makes saveProject return false, as the end of this test shows.
    ASSERT_TRUE(saveProject(*project, true));
    const std::string working = dir.file("Project_1");
    // Expected file text, one element per CRLF-terminated line with no indentation and absolute
    // paths. For this unedited photo, the temp-file element repeats the original path. The
    // per-photo temp and output paths lie in the working folder Project_1.
    const std::vector<std::string> expected = {
        "<zovudid>",
        "<Preference File>" + dir.file("referenceFile.xml") + "</Preference File>",
        "<Working Path>" + working + "</Working Path>",
        "<Temp Path>" + working + "/temp</Temp Path>",
        "<OutPut Path>" + working + "/Output</OutPut Path>",
        "<cuteslideshows>",
        "<slideshow>",
        "<name>Trip</name>",
        "<cover index>0</cover index>",
        "<pic>",
        "<strOriginalFile>" + photo + "</strOriginalFile>",
        "<m_strTempFile>" + photo + "</m_strTempFile>",
        "<ZIRE_SETTING>",
        "<IS_NTSC>0</IS_NTSC>",
        "<WOKRING_PATH/>",
        "<TEMP_PATH>" + working + "/temp</TEMP_PATH>",
        "<OUTPUT_PATH>" + working + "/Output</OUTPUT_PATH>",
        "<ZIRE_EFFECT>",
        "<SINGLE_EFFECT_TIME>3</SINGLE_EFFECT_TIME>",
        "<SINGLE_EFFECT_ID>20</SINGLE_EFFECT_ID>",
        "<SINGLE_EFFECT_INIT_TYPE>0</SINGLE_EFFECT_INIT_TYPE>",
        "<TRANSITIO_EFFECT_TIME>2</TRANSITIO_EFFECT_TIME>",
        "<TRANSITION_EFFECT_SETTING NAME=\"TRANSITION_EFFECT_DOOR\">",
        "<TRANSITION_EFFECT_DOOR_PARAM>0</TRANSITION_EFFECT_DOOR_PARAM>",
        "</TRANSITION_EFFECT_SETTING>",
        "</ZIRE_EFFECT>",
        "</ZIRE_SETTING>",
        "<General/>",
        "</pic>",
        "</slideshow>",
        "</cuteslideshows>",
        "<zireMenu/>",
        "</zovudid>",
    };
    // Compares through lines(), so a missing final CRLF would show up as an "<unterminated>"
    // entry.
    EXPECT_EQ(lines(test::readFile(project->projectFile())), expected);
    // A successful save clears the modified flag. The non-silent form posts exactly one success
    // message naming the file.
    EXPECT_FALSE(project->modified());
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, "Save to '" + dir.file("project0.prg") + "' Success!");

    // Not modified: nothing is written and nothing is said.
    fs::remove(project->projectFile());
    // With the flag clear, saveProject returns false and does not recreate the removed file.
    EXPECT_FALSE(saveProject(*project, true));
    EXPECT_FALSE(fs::exists(project->projectFile()));
    EXPECT_EQ(messages.messages().size(), 1u);
}

TEST_F(ProjectFileTest, FailedSaveKeepsTheProjectModifiedAndSaysWhy)
{
    ASSERT_EQ(project->addSlideshow("Trip"), 0);
    // Each case pairs a save target with the reason the save is expected to give.
    struct Case {
        std::string target;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {dir.file("no/such/folder/p.prg"), "the folder does not exist"},
        {dir.file("Project_1"), "it is a folder"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        messages.clear();
        project->setProjectFile(c.target);
        project->setModified(true);
        std::string error;
        // The optional third argument receives the reason text that also goes into the failure
        // message.
        EXPECT_FALSE(saveProject(*project, true, &error));
        EXPECT_EQ(error, c.reason);
        // The failed save must not clear the flag, otherwise the unsaved changes would look saved.
        EXPECT_TRUE(project->modified());
        ASSERT_EQ(messages.messages().size(), 1u);
        EXPECT_EQ(messages.messages()[0].text, saveFailureMessage(c.target, c.reason));
        // The silent form says nothing.
        messages.clear();
        EXPECT_FALSE(saveProject(*project, false));
        EXPECT_TRUE(messages.messages().empty());
    }
    EXPECT_TRUE(fs::is_directory(dir.file("Project_1")));
}

TEST_F(ProjectFileTest, SaveAsAddsTheExtensionUnlessItIsExactlyPrg)
{
    // ".prg" is added unless the name already ends in exactly lower-case ".prg". "trip.txt"
    // becomes "trip.txt.prg" and "TRIP.PRG" gains a second extension. A dot in a folder name, as
    // in "/home/a.b", does not count as an extension.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"trip", "trip.prg"},
        {"trip.txt", "trip.txt.prg"},
        {"trip.prg", "trip.prg"},
        {"TRIP.PRG", "TRIP.PRG.prg"},
        {"/home/a.b/trip", "/home/a.b/trip.prg"},
    };
    for (const auto& [chosen, written] : cases)
        EXPECT_EQ(saveAsFileName(chosen), written) << chosen;

    ASSERT_EQ(project->addSlideshow("Trip"), 0);
    // The flag is cleared, yet saveProjectAs still writes the file, unlike saveProject.
    project->setModified(false);
    EXPECT_TRUE(saveProjectAs(*project, dir.file("trip.txt")));
    // Save-as also retargets the project to the name with the extension added.
    EXPECT_EQ(project->projectFile(), dir.file("trip.txt.prg"));
    EXPECT_TRUE(fs::exists(dir.file("trip.txt.prg")));
}

// Everything a project can hold comes back as it was saved.
TEST_F(ProjectFileTest, RoundTripKeepsTheWholeProject)
{
    // The ampersand checks escaping: the file holds "&amp;" and the load gives back the plain
    // name.
    ASSERT_EQ(project->addSlideshow("Holiday & more"), 0);
    ASSERT_EQ(project->addSlideshow("Second"), 0);
    Slideshow& first = *project->slideshow(0);
    Slideshow& second = *project->slideshow(1);
    addTrack(first, dir.file("music/one.mp3"), "");
    addTrack(first, dir.file("music/two.wav"), "");
    addTrack(second, dir.file("music/three.mp2"), "");

    // One photo per transition type, each with its own parameters and durations.
    for (int type = 0; type < kConcreteTransitionCount; ++type) {
        Slideshow& slideshow = type % 2 == 0 ? first : second;
        const std::string path = picture("photo" + std::to_string(type) + ".png");
        ASSERT_EQ(slideshow.addPhoto(path, project->defaults()), 0);
        // addPhoto returns 0 here, so the photo just added is found as the last one.
        PhotoItem& photo = *slideshow.photo(slideshow.photoCount() - 1);
        auto transition = TransitionSettings::createDefault(type);
        transition->setParameters(1 + type % 3, type % 2);
        photo.settings.effect.setTransition(transition.get());
        photo.settings.effect.displaySeconds = 1 + type;
        photo.settings.effect.transitionSeconds = type % 11;
        photo.settings.effect.imageEffectMode = type % 4;
        photo.settings.effect.imageEffectId = type;
        photo.settings.videoStandard = type % 2;
        photo.settings.workingPathField = type == 3 ? "field" : "";
        // Type 0 gets a negative brightness; after the load it is compared against max(value, 0),
        // so it comes back as 0.
        photo.brightnessPos = type == 0 ? -20 : type;
        photo.contrastPos = type % 3 == 0 ? 0 : 5;
        photo.sharpenTimes = type % 4;
        photo.softenTimes = 2;
    }
    // The first photo gets a working path and one edit of each kind: text, image, crop and five
    // simple edits, eight in all.
    PhotoItem& edited = *first.photo(0);
    edited.workingPath = dir.file("Project_1/temp/photo0_1.png");
    TextOverlay text;
    // Angle brackets and an ampersand in overlay text check escaping inside an element's content.
    text.text = "Hello <world> & friends";
    text.x = 10;
    text.y = 20;
    text.cx = 300;
    text.cy = 40;
    text.faceName = "DejaVu Sans";
    text.fontHeight = -24;
    text.colour = 0x0000FF;
    text.italic = 1;
    text.fontWeight = 700;
    edited.edits.push_back(PhotoEdit::text(text));
    edited.edits.push_back(PhotoEdit::image({dir.file("decorate_pics/star.png"), 1, 2, 30, 40}));
    edited.edits.push_back(PhotoEdit::crop({{5, 6}, {70, 80}}));
    for (const PhotoEditKind kind :
         {PhotoEditKind::RotateLeft90, PhotoEditKind::RotateRight90, PhotoEditKind::Rotate180,
          PhotoEditKind::FlipHorizontally, PhotoEditKind::FlipVertically})
        edited.edits.push_back(PhotoEdit::simple(kind));
    // The cover index is set to 2 and must come back as 2.
    first.setCoverIndexValue(2);
    // The durations were written straight into the fields, so the timing is recomputed. Otherwise
    // startSeconds and totalFrames would not match the settings that are saved.
    first.recomputeTiming();
    second.recomputeTiming();

    project->setModified(true);
    ASSERT_TRUE(saveProject(*project, false));
    // This text is kept so the loaded project's re-save can be compared with it byte for byte.
    const std::string saved = test::readFile(project->projectFile());
    auto loaded = load(project->projectFile());

    ASSERT_EQ(loaded->slideshowCount(), 2);
    EXPECT_EQ(loaded->slideshow(0)->name(), "Holiday & more");
    EXPECT_NE(saved.find("<name>Holiday &amp; more</name>"), std::string::npos);
    EXPECT_EQ(loaded->slideshow(0)->coverIndex(), 2);
    for (int s = 0; s < 2; ++s) {
        const Slideshow& before = *project->slideshow(s);
        const Slideshow& after = *loaded->slideshow(s);
        ASSERT_EQ(after.music().size(), before.music().size());
        for (std::size_t t = 0; t < before.music().size(); ++t)
            EXPECT_EQ(after.music()[t].originalPath, before.music()[t].originalPath);
        ASSERT_EQ(after.photoCount(), before.photoCount());
        for (int p = 0; p < before.photoCount(); ++p) {
            SCOPED_TRACE(before.photo(p)->originalPath);
            const PhotoItem& a = *before.photo(p);
            const PhotoItem& b = *after.photo(p);
            EXPECT_EQ(b.originalPath, a.originalPath);
            EXPECT_EQ(b.workingPath, a.workingPath);
            EXPECT_EQ(b.settings.videoStandard, a.settings.videoStandard);
            EXPECT_EQ(b.settings.workingPathField, a.settings.workingPathField);
            EXPECT_EQ(b.settings.tempFolder, a.settings.tempFolder);
            EXPECT_EQ(b.settings.outputFolder, a.settings.outputFolder);
            EXPECT_EQ(b.settings.effect.displaySeconds, a.settings.effect.displaySeconds);
            EXPECT_EQ(b.settings.effect.transitionSeconds, a.settings.effect.transitionSeconds);
            EXPECT_EQ(b.settings.effect.imageEffectId, a.settings.effect.imageEffectId);
            EXPECT_EQ(b.settings.effect.imageEffectMode, a.settings.effect.imageEffectMode);
            EXPECT_EQ(*b.settings.effect.transition, *a.settings.effect.transition);
            // A negative brightness comes back as 0; every other field must match exactly.
            EXPECT_EQ(b.brightnessPos, std::max(a.brightnessPos, 0));
            EXPECT_EQ(b.contrastPos, a.contrastPos);
            EXPECT_EQ(b.sharpenTimes, a.sharpenTimes);
            EXPECT_EQ(b.softenTimes, a.softenTimes);
            EXPECT_EQ(b.startSeconds, a.startSeconds);
            // Here only the number of edits is compared; the first photo's edits are checked one
            // by one below.
            ASSERT_EQ(b.edits.size(), a.edits.size());
        }
        EXPECT_EQ(after.totalFrames(), before.totalFrames());
    }

    const auto& edits = loaded->slideshow(0)->photo(0)->edits;
    // The edits come back in the order they were added: text, image, crop, then the five simple
    // kinds.
    ASSERT_EQ(edits.size(), 8u);
    const TextOverlay* readText = edits[0].textOverlay();
    ASSERT_NE(readText, nullptr);
    EXPECT_EQ(readText->text, text.text);
    EXPECT_EQ(readText->faceName, text.faceName);
    EXPECT_EQ(std::tie(readText->x, readText->y, readText->cx, readText->cy, readText->fontHeight,
                       readText->colour, readText->italic, readText->fontWeight),
              std::tie(text.x, text.y, text.cx, text.cy, text.fontHeight, text.colour, text.italic,
                       text.fontWeight));
    ASSERT_NE(edits[1].imageOverlay(), nullptr);
    EXPECT_EQ(edits[1].imageOverlay()->imageName, dir.file("decorate_pics/star.png"));
    EXPECT_EQ(edits[1].imageOverlay()->cy, 40);
    ASSERT_NE(edits[2].cropEdit(), nullptr);
    EXPECT_EQ(edits[2].cropEdit()->downright.y, 80);
    EXPECT_EQ(edits[3].kind, PhotoEditKind::RotateLeft90);
    EXPECT_EQ(edits[7].kind, PhotoEditKind::FlipVertically);

    // Nothing is lost or added: the loaded project saves to the same text.
    loaded->setProjectFile(dir.file("again.prg"));
    loaded->setModified(true);
    ASSERT_TRUE(saveProject(*loaded, false));
    EXPECT_EQ(test::readFile(dir.file("again.prg")), saved);
}

TEST_F(ProjectFileTest, LoadedDurationsReachTheTotals)
{
    ASSERT_EQ(project->addSlideshow("Trip"), 0);
    Slideshow& slideshow = *project->slideshow(0);
    for (const char* name : {"a.png", "b.png", "c.png"})
        ASSERT_EQ(slideshow.addPhoto(picture(name), project->defaults()), 0);
    // Every photo, the last one too, has lengths other than the defaults.
    std::vector<int> indices = {0, 1, 2};
    // All three indices are set, so the last photo, whose transition time could be skipped in a
    // total, also carries non-default lengths.
    slideshow.setDisplaySeconds(indices, 10);
    slideshow.setTransitionSeconds(indices, 5);
    // These frames are taken after the setters. The load must produce the same totals, both for
    // the slideshow and for the whole project.
    const int frames = slideshow.totalFrames();

    auto loaded = roundTrip();
    Slideshow& read = *loaded->slideshow(0);
    EXPECT_EQ(read.totalFrames(), frames);
    // The last photo's start time adds up all earlier durations, so it catches any of them being
    // lost.
    EXPECT_EQ(read.photo(2)->startSeconds, slideshow.photo(2)->startSeconds);
    EXPECT_EQ(loaded->totalFrames(), frames);
}

// Fine timing goes into the file only where a photo has it, as the last element of the photo,
// and comes back with the totals it gave. A reader that does not know it passes over it like any
// unknown element (the photo loads as it was), and a file saved by such a reader (the element
// gone) loads with whole seconds.
TEST_F(ProjectFileTest, FineTimingRoundTripsAndIsSkippedByReadersWithoutIt)
{
    ASSERT_EQ(project->addSlideshow("Beat"), 0);
    Slideshow& slideshow = *project->slideshow(0);
    for (const char* name : {"a.png", "b.png", "c.png"})
        ASSERT_EQ(slideshow.addPhoto(picture(name), project->defaults()), 0);
    const int wholeFrames = slideshow.totalFrames();
    // The net fine change is -7 + 12 = +5 frames, which recomputeTiming adds to the whole-second
    // total.
    slideshow.photo(1)->settings.effect.fineFrames = -7;
    slideshow.photo(2)->settings.effect.fineFrames = 12;
    slideshow.recomputeTiming();
    EXPECT_EQ(slideshow.totalFrames(), wholeFrames + 5);

    auto loaded = roundTrip();
    const Slideshow& read = *loaded->slideshow(0);
    // A photo without fine timing loads as 0.
    EXPECT_EQ(read.photo(0)->settings.effect.fineFrames, 0);
    EXPECT_EQ(read.photo(1)->settings.effect.fineFrames, -7);
    EXPECT_EQ(read.photo(2)->settings.effect.fineFrames, 12);
    EXPECT_EQ(read.totalFrames(), wholeFrames + 5);

    const std::string text = test::readFile(project->projectFile());
    std::vector<std::string> fineLines;
    // Collects only the lines that mention FineTiming. Exactly two are expected, in photo order;
    // the first photo has none.
    for (const std::string& line : lines(text))
        if (line.find("FineTiming") != std::string::npos)
            fineLines.push_back(line);
    EXPECT_EQ(fineLines, (std::vector<std::string>{"<FineTiming>-7</FineTiming>",
                                                   "<FineTiming>12</FineTiming>"}))
        << "only the photos with fine timing have it";
    // The element must be followed directly by the photo's closing tag, with nothing in between.
    EXPECT_NE(text.find("<FineTiming>12</FineTiming>\r\n</pic>"), std::string::npos)
        << "the last element of its photo";

    // Three hand-made variants of the saved text. In the first, the element is renamed, so it
    // becomes unknown. In the second, the element lines are removed. In the third, the value is
    // too large and must come back as kMaxFineFrames. secondFine is the value expected for photo
    // index 2.
    const struct {
        const char* name;
        std::string text;
        int secondFine;
    } files[] = {
        {"unknown element in its place",
         replaced(replaced(text, "<FineTiming>-7</FineTiming>", "<SomethingNew>-7</SomethingNew>"),
                  "<FineTiming>12</FineTiming>", "<SomethingNew>12</SomethingNew>"),
         0},
        {"saved without it",
         replaced(replaced(text, "<FineTiming>-7</FineTiming>\r\n", ""),
                  "<FineTiming>12</FineTiming>\r\n", ""),
         0},
        {"out of range", replaced(text, ">12<", ">99999<"), kMaxFineFrames},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const std::string path = dir.file("other.prg");
        // Each variant overwrites the same file before it is loaded.
        ASSERT_TRUE(test::writeFile(path, file.text));
        auto other = load(path);
        ASSERT_EQ(other->slideshowCount(), 1);
        ASSERT_EQ(other->slideshow(0)->photoCount(), 3);
        EXPECT_EQ(other->slideshow(0)->photo(2)->settings.effect.fineFrames, file.secondFine);
        // An unknown element must not turn into an edit of the photo.
        EXPECT_EQ(other->slideshow(0)->photo(2)->edits.size(), 0u);
    }
}

TEST_F(ProjectFileTest, PhotosThatCannotBeAddedAreSkipped)
{
    ASSERT_EQ(project->addSlideshow("Gone"), 0);
    ASSERT_EQ(project->addSlideshow("Kept"), 0);
    ASSERT_EQ(project->addSlideshow("Last"), 0);
    const std::string goneA = picture("gone_a.png");
    const std::string goneB = picture("gone_b.png");
    const std::string first = picture("first.png");
    const std::string missing = picture("missing.png");
    const std::string third = picture("third.png");
    const std::string last = picture("last.png");
    // The results of these addPhoto calls are not asserted; the pictures exist at this point.
    project->slideshow(0)->addPhoto(goneA, project->defaults());
    project->slideshow(0)->addPhoto(goneB, project->defaults());
    for (const std::string& path : {first, missing, third})
        ASSERT_EQ(project->slideshow(1)->addPhoto(path, project->defaults()), 0);
    ASSERT_EQ(project->slideshow(2)->addPhoto(last, project->defaults()), 0);
    // The first slideshow also has music, yet it is still expected to vanish once all its photos
    // are gone.
    addTrack(*project->slideshow(0), dir.file("music.mp3"), "");
    project->setModified(true);
    ASSERT_TRUE(saveProject(*project, false));
    // The pictures are removed after the save, so the file still names them.
    for (const std::string& path : {goneA, goneB, missing})
        fs::remove(path);
    // A text file with a picture's name is no picture either.
    test::writeFile(third, "not a picture");

    auto loaded = load(project->projectFile());
    // "Gone" loses both photos and is dropped entirely. "Kept" keeps only "first", because
    // "missing" was deleted and "third" is no longer a picture. "Last" moves up, and its index is
    // renumbered to 1.
    ASSERT_EQ(loaded->slideshowCount(), 2);
    EXPECT_EQ(loaded->slideshow(0)->name(), "Kept");
    ASSERT_EQ(loaded->slideshow(0)->photoCount(), 1);
    EXPECT_EQ(loaded->slideshow(0)->photo(0)->originalPath, first);
    EXPECT_EQ(loaded->slideshow(1)->name(), "Last");
    EXPECT_EQ(loaded->slideshow(1)->index(), 1);
}

TEST_F(ProjectFileTest, CoverIndexBeyondThePhotosIsKept)
{
    ASSERT_EQ(project->addSlideshow("Trip"), 0);
    project->slideshow(0)->addPhoto(picture("a.png"), project->defaults());
    project->slideshow(0)->addPhoto(picture("b.png"), project->defaults());
    // A cover index of 3 is set with only two photos in the slideshow.
    project->slideshow(0)->setCoverIndexValue(3);
    auto loaded = roundTrip();
    Slideshow& read = *loaded->slideshow(0);
    // The stored value stays 3, while coverPhoto resolves to photo(1), the last photo.
    EXPECT_EQ(read.coverIndex(), 3);
    EXPECT_EQ(read.coverPhoto(), read.photo(1));
}

// Hand-edited files: what each change does to the load. A damaged photo entry is left out and
// named; a file without its folders is no project.
TEST_F(ProjectFileTest, DamagedEntriesAreLeftOutAndNamed)
{
    ASSERT_EQ(project->addSlideshow("Trip"), 0);
    const std::string first = picture("a.png");
    project->slideshow(0)->addPhoto(first, project->defaults());
    project->slideshow(0)->addPhoto(picture("b.png"), project->defaults());
    TextOverlay text;
    text.text = "hi";
    project->slideshow(0)->photo(0)->edits.push_back(PhotoEdit::text(text));
    project->slideshow(0)->photo(0)->edits.push_back(PhotoEdit::simple(PhotoEditKind::Rotate180));
    project->setModified(true);
    ASSERT_TRUE(saveProject(*project, false));
    const std::string saved = test::readFile(project->projectFile());
    // idLine is the whole first SINGLE_EFFECT_ID line including its CRLF, which belongs to the
    // first photo. Its length runs from idAt to just past the following "\r\n".
    const std::size_t idAt = saved.find("<SINGLE_EFFECT_ID>");
    const std::string idLine = saved.substr(idAt, saved.find("\r\n", idAt) + 2 - idAt);

    // Each case replaces the first occurrence of `from` with `to`, which hits the first photo
    // wherever that photo has the element. `loaded` is the expected result of loadProject.
    // droppedBecause is a word expected in the first dropped entry's reason; empty means nothing
    // may be reported as dropped.
    struct Case {
        const char* name;
        std::string from;
        std::string to;
        bool loaded;
        int photos;        // of the slideshow; -1: no slideshow
        std::size_t edits; // of the first photo left
        std::string droppedBecause;
    };
    // When the first photo is dropped, one photo with no edits remains. A missing Temp Path fails
    // the whole load. A missing General element, an unknown edit or a renamed slideshow container
    // drops nothing. A slideshow without a name is dropped as a whole.
    const std::vector<Case> cases = {
        {"text without FontWeight", "<FontWeight>0</FontWeight>", "", true, 1, 0, "FontWeight"},
        {"no effect id", idLine, "", true, 1, 0, "SINGLE_EFFECT_ID"},
        {"unknown transition", "NAME=\"TRANSITION_EFFECT_", "NAME=\"UNKNOWN_", true, 1, 0,
         "transition"},
        {"no original file", "<strOriginalFile>" + first + "</strOriginalFile>", "", true, 1, 0,
         "strOriginalFile"},
        {"no Temp Path", "<Temp Path>" + dir.file("Project_1/temp") + "</Temp Path>\r\n", "", false,
         -1, 0, ""},
        {"no General", "<General/>", "", true, 2, 2, ""},
        {"unknown edit", "<Rotate180/>", "<Rotate360/>", true, 2, 1, ""},
        {"no slideshows", "<cuteslideshows>", "<slideshows>", true, -1, 0, ""},
        {"no name", "<name>Trip</name>", "", true, -1, 0, "name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string edited = replaced(saved, c.from, c.to);
        // The closing tag is renamed as well, so the edited file stays well-formed.
        if (std::string(c.name) == "no slideshows")
            edited = replaced(edited, "</cuteslideshows>", "</slideshows>");
        // Guards against a `from` that no longer occurs, which would test the unchanged file.
        ASSERT_NE(edited, saved);
        ASSERT_TRUE(test::writeFile(dir.file("edited.prg"), edited));
        auto loaded = fresh();
        loaded->setProjectFile(dir.file("edited.prg"));
        ProjectLoadReport report;
        // This overload also fills a report with a fatal error or with the entries it dropped.
        EXPECT_EQ(loadProject(*loaded, addTrack, report), c.loaded);
        EXPECT_EQ(loaded->slideshowCount(), c.photos < 0 ? 0 : 1);
        if (c.photos > 0) {
            ASSERT_EQ(loaded->slideshow(0)->photoCount(), c.photos);
            EXPECT_EQ(loaded->slideshow(0)->photo(0)->edits.size(), c.edits);
        }
        // A failed load names the missing Temp Path in its error and leaves the project without
        // slideshows. The drop checks do not apply.
        if (!c.loaded) {
            EXPECT_NE(report.error.find("Temp Path"), std::string::npos) << report.error;
            continue;
        }
        if (c.droppedBecause.empty()) {
            EXPECT_TRUE(report.dropped.empty());
            // fileToKeep is empty when nothing was dropped. When entries were dropped, it names
            // the loaded file.
            EXPECT_TRUE(loaded->fileToKeep().empty());
        } else {
            ASSERT_FALSE(report.dropped.empty());
            EXPECT_NE(report.dropped[0].reason.find(c.droppedBecause), std::string::npos)
                << report.dropped[0].reason;
            // The reported line points into the file, past its first line.
            EXPECT_GT(report.dropped[0].line, 1);
            EXPECT_EQ(loaded->fileToKeep(), dir.file("edited.prg"));
        }
    }
}

TEST_F(ProjectFileTest, FilesWithoutAProjectLoadAsEmptyOrFail)
{
    const std::string working = dir.file("Project_7");
    // A project file with only its root and folder elements and no slideshow container.
    test::writeFile(dir.file("empty.prg"), "<zovudid>\r\n<Preference File/>\r\n<Working Path>" +
                                               working + "</Working Path>\r\n<Temp Path>" +
                                               working + "/temp</Temp Path>\r\n<OutPut Path>" +
                                               working + "/Output</OutPut Path>\r\n</zovudid>\r\n");
    // Loads with no slideshows and no message. The working, temp and output folders are taken from
    // the file, not from the temporary folder fresh() used.
    auto empty = load(dir.file("empty.prg"));
    EXPECT_EQ(empty->slideshowCount(), 0);
    EXPECT_EQ(empty->folders().workingFolder, working);
    EXPECT_EQ(empty->defaults().tempFolder, working + "/temp");
    EXPECT_EQ(empty->folders().outputFolder, working + "/Output");
    EXPECT_TRUE(messages.messages().empty());

    // A missing file fails with a single message that names the file and the reason.
    load(dir.file("nothing-here.prg"), false);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, "can not set Doc!\n\nThe project file " +
                                               dir.file("nothing-here.prg") +
                                               " cannot be opened: the file is missing.");

    messages.clear();
    test::writeFile(dir.file("broken.prg"), "<zovudid>\r\n<cuteslideshows>");
    load(dir.file("broken.prg"), false);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text,
              "can not set Doc!\n\nThe project file " + dir.file("broken.prg") +
                  " cannot be opened: line 2, column 17: the file ends before its elements are "
                  "closed (it may be cut short).");
}

// Writes the same project as UTF-16 little-endian with its byte-order mark. Appending a zero byte
// after each character is correct only for ASCII, so this relies on the saved text being ASCII.
TEST_F(ProjectFileTest, Utf16FileWithItsMarkLoadsLikeTheNarrowOne)
{
    ASSERT_EQ(project->addSlideshow("Trip"), 0);
    project->slideshow(0)->addPhoto(picture("a.png"), project->defaults());
    project->setModified(true);
    ASSERT_TRUE(saveProject(*project, false));
    const std::string narrow = test::readFile(project->projectFile());
    std::string wide = "\xFF\xFE";
    for (char c : narrow) {
        wide += c;
        wide += '\0';
    }
    ASSERT_TRUE(test::writeFile(dir.file("wide.prg"), wide));
    auto loaded = load(dir.file("wide.prg"));
    loaded->setProjectFile(dir.file("narrow-again.prg"));
    loaded->setModified(true);
    ASSERT_TRUE(saveProject(*loaded, false));
    // Re-saving the project loaded from the wide file must give the original narrow text byte for
    // byte.
    EXPECT_EQ(test::readFile(dir.file("narrow-again.prg")), narrow);
}

// Builds a file by hand in another folder. One photo and the music are named relative to the
// file's own folder, and the other photo is absolute.
TEST_F(ProjectFileTest, RelativePathsAreTakenFromTheProjectFilesFolder)
{
    const std::string folder = dir.file("moved");
    fs::create_directories(folder + "/photos");
    ASSERT_TRUE(test::writePicture(folder + "/photos/a.png", QSize(8, 6)));
    const std::string absolute = picture("b.png");
    std::ostringstream text;
    text << "<zovudid>\r\n<Preference File/>\r\n<Working Path>" << folder
         << "</Working Path>\r\n<Temp Path>" << folder << "/temp</Temp Path>\r\n<OutPut Path>"
         << folder << "/Output</OutPut Path>\r\n<cuteslideshows>\r\n<slideshow>\r\n"
         << "<name>Trip</name>\r\n<cover index>0</cover index>\r\n"
         << "<audio>\r\n<originalFileName>music/song.mp3</originalFileName>\r\n</audio>\r\n";
    // Both photo entries share the same settings and a self-closing random-transition element;
    // only their paths differ.
    for (const std::string& path : {std::string("photos/a.png"), absolute}) {
        text << "<pic>\r\n<strOriginalFile>" << path << "</strOriginalFile>\r\n"
             << "<m_strTempFile>" << path << "</m_strTempFile>\r\n"
             << "<ZIRE_SETTING>\r\n<IS_NTSC>1</IS_NTSC>\r\n<WOKRING_PATH/>\r\n<TEMP_PATH/>\r\n"
             << "<OUTPUT_PATH/>\r\n<ZIRE_EFFECT>\r\n<SINGLE_EFFECT_TIME>4</SINGLE_EFFECT_TIME>\r\n"
             << "<SINGLE_EFFECT_ID>20</SINGLE_EFFECT_ID>\r\n"
             << "<SINGLE_EFFECT_INIT_TYPE>0</SINGLE_EFFECT_INIT_TYPE>\r\n"
             << "<TRANSITIO_EFFECT_TIME>1</TRANSITIO_EFFECT_TIME>\r\n"
             << "<TRANSITION_EFFECT_SETTING NAME=\"TRANSITION_EFFECT_RANDOM\"/>\r\n"
             << "</ZIRE_EFFECT>\r\n</ZIRE_SETTING>\r\n</pic>\r\n";
    }
    text << "</slideshow>\r\n</cuteslideshows>\r\n<zireMenu/>\r\n</zovudid>\r\n";
    ASSERT_TRUE(test::writeFile(folder + "/trip.prg", text.str()));

    auto loaded = load(folder + "/trip.prg");
    ASSERT_EQ(loaded->slideshowCount(), 1);
    const Slideshow& read = *loaded->slideshow(0);
    ASSERT_EQ(read.photoCount(), 2);
    // The relative path is resolved against the folder that holds trip.prg, for both the original
    // and the temp file. The absolute path is kept as it is.
    EXPECT_EQ(read.photo(0)->originalPath, folder + "/photos/a.png");
    EXPECT_EQ(read.photo(0)->workingPath, folder + "/photos/a.png");
    EXPECT_EQ(read.photo(1)->originalPath, absolute);
    ASSERT_EQ(read.music().size(), 1u);
    // Relative music paths are resolved the same way before they reach the addTrack callback.
    EXPECT_EQ(read.music()[0].originalPath, folder + "/music/song.mp3");
}

TEST_F(ProjectFileTest, OnlyTheProgramsOwnPreferencesFileIsReadOrWritten)
{
    ASSERT_EQ(project->addSlideshow("Trip"), 0);
    project->slideshow(0)->addPhoto(picture("a.png"), project->defaults());
    project->setModified(true);
    ASSERT_TRUE(saveProject(*project, false));
    const std::string saved = test::readFile(project->projectFile());
    const std::string own = dir.file("referenceFile.xml");
    const std::string ownTag = "<Preference File>" + own + "</Preference File>";

    // A foreign preferences file with other values: neither read nor touched.
    const std::string foreign = dir.file("elsewhere/referenceFile.xml");
    fs::create_directories(dir.file("elsewhere"));
    // The foreign copy differs only in singleTime. The loaded defaults still show 3 seconds, so
    // this copy was not read.
    const std::string foreignText =
        replaced(test::readFile(own), "<singleTime>3</singleTime>", "<singleTime>9</singleTime>");
    ASSERT_TRUE(test::writeFile(foreign, foreignText));
    const std::string missing = dir.file("nowhere/prefs.xml");
    // A foreign file that exists, a path whose folder does not exist, and a system path. None is
    // read, written or created. The preferences file in use stays the program's own.
    for (const std::string& named : {foreign, missing, std::string("/etc/referenceFile.xml")}) {
        SCOPED_TRACE(named);
        ASSERT_TRUE(test::writeFile(
            dir.file("foreign.prg"),
            replaced(saved, ownTag, "<Preference File>" + named + "</Preference File>")));
        auto loaded = fresh();
        const std::string ownBefore = test::readFile(own);
        loaded->setProjectFile(dir.file("foreign.prg"));
        ASSERT_TRUE(loadProject(*loaded, addTrack));
        EXPECT_EQ(loaded->slideshowCount(), 1);
        EXPECT_EQ(loaded->defaults().effect.displaySeconds, 3);
        EXPECT_EQ(loaded->resourcePaths().preferencesFile, own);
        // The comparisons use EXPECT_TRUE(==) so a failure does not print the whole file contents.
        EXPECT_TRUE(test::readFile(own) == ownBefore);
        EXPECT_TRUE(test::readFile(foreign) == foreignText);
        EXPECT_FALSE(fs::exists(dir.file("nowhere")));
    }

    // The program's own file, even when spelt differently, is read again (and counts a run).
    for (const std::string& named : {own, dir.file("elsewhere/../referenceFile.xml")}) {
        SCOPED_TRACE(named);
        ASSERT_TRUE(test::writeFile(
            dir.file("own.prg"),
            replaced(saved, ownTag, "<Preference File>" + named + "</Preference File>")));
        auto loaded = fresh();
        const int runs = loaded->preferences().runTimes;
        loaded->setProjectFile(dir.file("own.prg"));
        ASSERT_TRUE(loadProject(*loaded, addTrack));
        EXPECT_EQ(loaded->preferences().runTimes, runs + 1);
    }
}

TEST_F(ProjectFileTest, TempPathOfALoadedProjectIsNotDeletedWhenItIsNotAProjectTempFolder)
{
    const std::string home = dir.file("home");
    fs::create_directories(home);
    ASSERT_TRUE(test::writeFile(home + "/letter.txt", "dear"));
    // A project whose working, temp and output folders are all a folder that holds a user's file
    // rather than a project temp folder.
    test::writeFile(dir.file("other.prg"), "<zovudid>\r\n<Preference File/>\r\n<Working Path>" +
                                               home + "</Working Path>\r\n<Temp Path>" + home +
                                               "</Temp Path>\r\n<OutPut Path>" + home +
                                               "</OutPut Path>\r\n</zovudid>\r\n");
    auto loaded = load(dir.file("other.prg"));
    // The file goes away; the project now counts as never saved.
    fs::remove(dir.file("other.prg"));
    // The project file is gone, so the cleanup treats the project as never saved. It must still
    // leave the letter in the Temp Path folder untouched.
    cleanUnsavedProject(*loaded);
    EXPECT_EQ(test::readFile(home + "/letter.txt"), "dear");
}

} // namespace
} // namespace pictavo
