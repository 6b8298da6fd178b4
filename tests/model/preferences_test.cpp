// Preferences file, start-up and the project's working folders.
#include "core/app_paths.h"
#include "core/notifier.h"
#include "core/random.h"
#include "core/xml_document.h"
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
#include <string>
#include <vector>

namespace pictavo {
namespace {

namespace fs = std::filesystem;

bool exists(const std::string& path)
{
    return fs::exists(path);
}

// The values of the document element's children, in file order.
std::vector<std::pair<std::string, std::string>> preferenceEntries(const std::string& path)
{
    // Every failure below returns this list empty, so a comparison with an expected list fails
    // instead of stopping the test.
    std::vector<std::pair<std::string, std::string>> entries;
    XmlDocument document;
    std::string text;
    // A missing file and text that does not parse are treated alike.
    if (!readXmlFile(path, text) || !document.setText(text))
        return entries;
    // Entries are taken only from inside the "reference" element; a file with another document
    // element yields no entries.
    if (!document.findElement("reference") || !document.enterElement())
        return entries;
    // Each pass moves to the next child element and records its tag and text, so duplicates and
    // order stay as they are in the file.
    while (document.findElement())
        entries.emplace_back(document.tagName(), document.elementData());
    return entries;
}

// Returns the value of the first entry with this key, or "<missing>" when no entry matches, so a
// test of an absent key fails against any real value.
std::string entry(const std::string& path, const std::string& key)
{
    for (const auto& [name, value] : preferenceEntries(path)) {
        if (name == key)
            return value;
    }
    return "<missing>";
}

// Writes a file, creating its folder first.
bool put(const std::string& path, const std::string& bytes)
{
    // The error_code overload keeps a folder that already exists, or one that cannot be made, from
    // throwing; a failure then shows in writeFile's result.
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    return test::writeFile(path, bytes);
}

// Only the first match is replaced, and text without a match comes back unchanged, which is why
// callers assert that the edit changed something.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Makes little-endian UTF-16 by adding a zero byte after each character, so it is right only for
// ASCII input; with the mark, "<a" becomes FF FE 3C 00 61 00.
std::string toUtf16(const std::string& ascii, bool withMark)
{
    std::string bytes = withMark ? std::string("\xFF\xFE") : std::string();
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

// Each test gets a fresh temporary folder that serves as both the application and the writable
// folder, and messages go to a recording notifier.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folders are set before any start so that the preferences file and the Project_N
        // folders are created inside the temporary folder.
        setApplicationFolder(dir.path());
        setWritableFolder(dir.path());
        // The notifier that was active before is kept so TearDown can put it back.
        previousNotifier = installNotifier(&messages);
    }
    void TearDown() override
    {
        // Restoring the notifier and clearing both folders stops later tests from inheriting this
        // test's paths.
        installNotifier(previousNotifier);
        setApplicationFolder("");
        setWritableFolder("");
    }

    // A project started the way the program starts, with a catalogue of its own.
    std::unique_ptr<Project> start()
    {
        // Every call builds a new Project and reads the same preferences file, so calling this
        // again stands for a later start of the program.
        auto project = std::make_unique<Project>();
        project->setOutputProfiles(catalogue);
        initialise(*project, dir.path(), dir.path());
        return project;
    }

    // The preferences file lives in the writable folder, which here is the temporary folder.
    std::string preferencesPath() const { return dir.file("referenceFile.xml"); }

    // Declared first, so it is destroyed last, after the members that may refer to paths inside
    // it.
    test::TempDir dir;
    ProfileCatalogue catalogue;
    RecordingNotifier messages;
    // Stays null until SetUp stores the notifier it replaced.
    Notifier* previousNotifier = nullptr;
};

TEST_F(PreferencesTest, FirstStartWritesDefaultsAndCreatesTheFirstProjectFolder)
{
    auto project = start();

    // Start-up creates the temp folder but leaves Output as a path only.
    EXPECT_TRUE(exists(dir.file("Project_1/temp")));
    EXPECT_FALSE(exists(dir.file("Project_1/Output")));
    EXPECT_EQ(project->folders().workingFolder, dir.file("Project_1"));
    EXPECT_EQ(project->defaults().tempFolder, dir.file("Project_1/temp"));
    EXPECT_EQ(project->defaults().outputFolder, dir.file("Project_1/Output"));
    // Project files are numbered from 0, while project folders start at 1.
    EXPECT_EQ(project->projectFile(), dir.file("project0.prg"));
    // Start-up alone must not mark the project as changed.
    EXPECT_FALSE(project->modified());

    // The full default file, in this order; later tests rely on the count of 19 and on the
    // positions of VERSION, AppPath, TVFormat and EFFECT_SETS.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"VERSION", "3.0.6"},
        {"RunTimes", "0"},
        {"AppPath", dir.path()},
        {"workingPath", dir.file("Project_1")},
        {"outputPath", dir.file("Project_1/Output")},
        {"isNtsc", "0"},
        {"AspectRatio", "0"},
        {"transmitTime", "2"},
        {"singleTime", "3"},
        {"FDSearchPath", dir.path()},
        {"IsUseNation", "0"},
        {"NationName", "U.S.A"},
        {"NationTVFormat", "0"},
        {"TVFormat", "0"},
        {"LoopAudio", "1"},
        {"RandomImageEffect", "0"},
        {"RandomTransition", "1"},
        {"DefaultImage", dir.path() + "/res/defaultImage.bmp"},
        {"EFFECT_SETS", ""},
    };
    EXPECT_EQ(preferenceEntries(preferencesPath()), expected);

    const std::string text = test::readFile(preferencesPath());
    ASSERT_FALSE(text.empty());
    // The file must not begin with the UTF-16 byte order mark, so it is written as 8-bit text.
    EXPECT_NE(text.front(), '\xFF');
    // Every line feed must come right after a carriage return, so the file uses CRLF line endings
    // throughout.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        EXPECT_EQ(text[at - 1], '\r') << "line ending at " << at;

    // RandomTransition 1, RandomImageEffect 0.
    EXPECT_EQ(project->defaults().effect.transitionType(), kTransitionRandom);
    // With random image effects off, both the image effect mode and its id are none.
    EXPECT_EQ(project->defaults().effect.imageEffectMode, kImageEffectModeNone);
    EXPECT_EQ(project->defaults().effect.imageEffectId, kImageEffectNone);
}

TEST_F(PreferencesTest, LaterStartsCountRunsAndNumberTheirFolders)
{
    // The first start writes RunTimes 0, and the second reads it and stores 1.
    start();
    auto second = start();
    EXPECT_EQ(second->preferences().runTimes, 1);
    EXPECT_EQ(entry(preferencesPath(), "RunTimes"), "1");
    EXPECT_EQ(second->folders().workingFolder, dir.file("Project_2"));
    EXPECT_TRUE(exists(dir.file("Project_2/temp")));

    // The second start's project was never saved: its folders go, and the next start takes
    // the number again.
    cleanUnsavedProject(*second);
    EXPECT_FALSE(exists(dir.file("Project_2")));
    EXPECT_TRUE(exists(dir.file("Project_1")));
    auto third = start();
    // The next number is one above the highest folder left; with only Project_1 left, Project_2 is
    // handed out again.
    EXPECT_EQ(third->folders().workingFolder, dir.file("Project_2"));
    // The run count is kept in the preferences file and does not depend on the folders, so it
    // still rises.
    EXPECT_EQ(third->preferences().runTimes, 2);
}

TEST_F(PreferencesTest, StoredValuesAndTemplatesAreReadBack)
{
    {
        auto project = start();
        project->preferences().aspectRatio = 1;
        project->preferences().loopAudio = false;
        project->preferences().randomImageEffect = true;
        project->preferences().randomTransition = false;
        project->preferences().fdSearchPath = "/pictures & more";
        project->defaults().effect.displaySeconds = 7;
        project->defaults().effect.transitionSeconds = 4;
        project->defaults().videoStandard = kVideoStandardPal;
        // Changes the stored wipe template, so the template list is written to the file and read
        // back as well.
        project->transitionStore()
            .templateAt(pickPositionOfTransition(kTransitionWipe))
            ->setParameters(3, 1);
        // writePreferences reports success with 0 and failure with -1.
        ASSERT_EQ(writePreferences(*project), 0);
    }
    auto project = start();
    const Preferences& preferences = project->preferences();
    EXPECT_EQ(preferences.aspectRatio, 1);
    EXPECT_FALSE(preferences.loopAudio);
    EXPECT_EQ(preferences.fdSearchPath, "/pictures & more");
    EXPECT_EQ(project->defaults().effect.displaySeconds, 7);
    EXPECT_EQ(project->defaults().effect.transitionSeconds, 4);
    EXPECT_EQ(project->defaults().videoStandard, kVideoStandardPal);
    // The random flags stored above are applied again on reading: random image effects on gives
    // pan, zoom and rotate, and random transitions off gives the alpha transition.
    EXPECT_EQ(project->defaults().effect.imageEffectMode, kImageEffectModePanZoomRotate);
    EXPECT_EQ(project->defaults().effect.transitionType(), kTransitionAlpha);
    const TransitionSettings* wipe =
        project->transitionStore().templateAt(pickPositionOfTransition(kTransitionWipe));
    EXPECT_EQ(wipe->first(), 3);
    EXPECT_EQ(wipe->second(), 1);
}

// The music choices: on unless the file turns them off; only a choice turned off is written, so a
// file of the usual elements reads as both on.
TEST_F(PreferencesTest, MusicChoicesAreWrittenOnlyWhenTurnedOff)
{
    // Every combination of the two choices is tried against the same file, which each pass writes
    // anew.
    for (const auto& [loudness, fade] : {std::pair{false, true}, std::pair{true, false},
                                         std::pair{false, false}, std::pair{true, true}}) {
        // Labels each pass as "01", "10", "00" or "11", the loudness choice first, because
        // std::to_string prints a bool as 0 or 1.
        SCOPED_TRACE(std::to_string(loudness) + std::to_string(fade));
        {
            auto project = start();
            project->preferences().evenLoudness = loudness;
            project->preferences().fadeOutMusic = fade;
            ASSERT_EQ(writePreferences(*project), 0);
        }
        const std::string text = test::readFile(preferencesPath());
        // A key appears in the text exactly when its choice is off.
        EXPECT_EQ(text.find("EvenLoudness") != std::string::npos, !loudness);
        EXPECT_EQ(text.find("FadeOutMusic") != std::string::npos, !fade);
        auto project = start();
        EXPECT_EQ(project->preferences().evenLoudness, loudness);
        EXPECT_EQ(project->preferences().fadeOutMusic, fade);
    }
}

// A file that is read only in part: the values before the fault are applied, the rest keep
// their current values, and the file is rewritten with every key and the current version.
TEST_F(PreferencesTest, OutdatedForeignOrIncompleteFilesAreReplaced)
{
    // Each case edits one spot of a file that was written correctly, then states which stored
    // values the next start should keep.
    struct Case {
        const char* name;
        std::string from;
        std::string to;
        bool runCounted;
        bool valuesApplied;
        bool tvFormatApplied;
    };
    // A changed version rejects the whole file, run count included; a foreign AppPath keeps only
    // the run count; a missing TVFormat applies the values up to it; an unknown template name
    // applies everything before the templates.
    const std::vector<Case> cases = {
        {"older version", "<VERSION>3.0.6</VERSION>", "<VERSION>3.0.5</VERSION>", false, false,
         false},
        {"other installation", "<AppPath>" + dir.path() + "</AppPath>",
         "<AppPath>/opt/elsewhere</AppPath>", true, false, false},
        {"no TVFormat", "<TVFormat>5</TVFormat>", "", true, true, false},
        {"unknown template", "NAME=\"TRANSITION_EFFECT_DOOR\"", "NAME=\"TRANSITION_EFFECT_NOPE\"",
         true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto project = start();
            // These stored values differ from the defaults, so the checks below can tell whether
            // each one was read back.
            project->preferences().runTimes = 4;
            project->preferences().nationTvFormat = 6;
            project->preferences().tvFormat = 5;
            project->preferences().loopAudio = false;
            project->defaults().effect.displaySeconds = 9;
            ASSERT_EQ(writePreferences(*project), 0);
        }
        const std::string written = test::readFile(preferencesPath());
        const std::string edited = replaced(written, c.from, c.to);
        // Stops the case if the text to replace was not found in the written file.
        ASSERT_NE(edited, written);
        ASSERT_TRUE(test::writeFile(preferencesPath(), edited));

        auto project = start();
        // 5 is the stored 4 plus this start; 0 means the file's count was ignored.
        EXPECT_EQ(project->preferences().runTimes, c.runCounted ? 5 : 0);
        // 3 is the default display time, the singleTime value in the default file.
        EXPECT_EQ(project->defaults().effect.displaySeconds, c.valuesApplied ? 9 : 3);
        EXPECT_EQ(project->preferences().nationTvFormat, c.valuesApplied ? 6 : 0);
        EXPECT_EQ(project->preferences().tvFormat, c.tvFormatApplied ? 5 : 0);
        // The stored LoopAudio is off while the default is on, so it is read back only when
        // reading got past TVFormat.
        EXPECT_EQ(project->preferences().loopAudio, !c.tvFormatApplied);

        const auto entries = preferenceEntries(preferencesPath());
        // Whatever was read, start-up writes the file again with all 19 keys, the current version
        // and this installation's AppPath.
        ASSERT_EQ(entries.size(), 19u);
        EXPECT_EQ(entries[0].second, "3.0.6");
        EXPECT_EQ(entries[2].second, dir.path());
        EXPECT_EQ(entries[13].first, "TVFormat");
        EXPECT_EQ(entries[18].first, "EFFECT_SETS");
        // Both folders are removed so that the next case starts numbering from Project_1 again.
        fs::remove_all(dir.file("Project_1"));
        fs::remove_all(dir.file("Project_2"));
    }
}

TEST_F(PreferencesTest, Utf16FilesAreReadOnlyWithTheirMark)
{
    std::string written;
    {
        auto project = start();
        project->defaults().effect.displaySeconds = 8;
        ASSERT_EQ(writePreferences(*project), 0);
        written = test::readFile(preferencesPath());
    }
    // The same text as UTF-16 with its mark, which reading must accept.
    ASSERT_TRUE(test::writeFile(preferencesPath(), toUtf16(written, true)));
    {
        Project project;
        project.setOutputProfiles(catalogue);
        // 8 shows that the values were read, and a run count of 1 shows that the stored 0 was
        // counted up.
        initialise(project, dir.path(), dir.path());
        EXPECT_EQ(project.defaults().effect.displaySeconds, 8);
        EXPECT_EQ(project.preferences().runTimes, 1);
    }

    // Without the mark the text is far shorter than the file: rejected and left as it is.
    const std::string unmarked = toUtf16(test::readFile(preferencesPath()), false);
    ASSERT_TRUE(test::writeFile(preferencesPath(), unmarked));
    Project project;
    project.setOutputProfiles(catalogue);
    // Sets by hand only what readPreferences needs, so that no start-up step rewrites the file;
    // AppPath matches, so only the encoding can cause the rejection.
    project.resourcePaths() = ResourcePaths::fromFolders(dir.path(), dir.path());
    project.preferences().appPath = dir.path();
    EXPECT_EQ(readPreferences(project), -1);
    // A rejected file is not rewritten.
    EXPECT_EQ(test::readFile(preferencesPath()), unmarked);
    // The display time stays at its default because nothing was applied.
    EXPECT_EQ(project.defaults().effect.displaySeconds, 3);
}

TEST_F(PreferencesTest, UnparsableFileIsLeftAlone)
{
    // The document element is never closed, so the text does not parse.
    const std::string broken = "<reference><VERSION>3.0.6</VERSION>";
    ASSERT_TRUE(test::writeFile(preferencesPath(), broken));
    Project project;
    project.resourcePaths() = ResourcePaths::fromFolders(dir.path(), dir.path());
    EXPECT_EQ(readPreferences(project), -1);
    EXPECT_EQ(test::readFile(preferencesPath()), broken);
}

TEST_F(PreferencesTest, UnwritableFileIsReported)
{
    Project project;
    // The folder of this path does not exist.
    project.resourcePaths().preferencesFile = dir.file("missing/referenceFile.xml");
    EXPECT_EQ(writePreferences(project), -1);
    EXPECT_EQ(readPreferences(project), -1);
    // A failed write does not create the missing folder.
    EXPECT_FALSE(exists(dir.file("missing")));
}

TEST_F(PreferencesTest, RandomFlagsSetTheDefaults)
{
    Project project;
    // Two fixed draws are queued so the chosen image effect is known ahead of time.
    const int draws[] = {32767, 5000};
    forceRandomDraws(draws, 2);
    applyRandomFlags(project, true, false);
    // Clears the forced draws so nothing after this uses them.
    forceRandomDraws(nullptr, 0);
    EXPECT_EQ(project.defaults().effect.imageEffectMode, kImageEffectModePanZoomRotate);
    // 19 is the id these two draws lead to.
    EXPECT_EQ(project.defaults().effect.imageEffectId, 19);
    EXPECT_EQ(project.defaults().effect.transitionType(), kTransitionAlpha);

    // With random image effects off, the mode and id fall back to none, and random transitions on
    // selects the random transition.
    applyRandomFlags(project, false, true);
    EXPECT_EQ(project.defaults().effect.imageEffectMode, kImageEffectModeNone);
    EXPECT_EQ(project.defaults().effect.imageEffectId, kImageEffectNone);
    EXPECT_EQ(project.defaults().effect.transitionType(), kTransitionRandom);
}

TEST_F(PreferencesTest, SelectedProfileFrameRateChoosesTheVideoStandard)
{
    // The catalogue written by the fixture runs at 25 frames per second.
    ASSERT_TRUE(test::writeCatalogue(dir.path(), 6000, 224));
    auto project = start();
    ASSERT_NE(catalogue.currentProfile(), nullptr);
    EXPECT_EQ(project->defaults().videoStandard, kVideoStandardPal);
    // Picking the video standard from the profile does not mark the project as changed.
    EXPECT_FALSE(project->modified());
}

TEST_F(PreferencesTest, ResourcesComeFromTheApplicationFolderAndFilesGoToTheWritableOne)
{
    test::TempDir writable;
    Project project;
    project.setOutputProfiles(catalogue);
    // The application folder and the writable folder differ here, so each check shows which side a
    // path was taken from.
    initialise(project, dir.path(), writable.path());
    EXPECT_TRUE(exists(writable.file("referenceFile.xml")));
    EXPECT_TRUE(exists(writable.file("Project_1/temp")));
    EXPECT_FALSE(exists(dir.file("referenceFile.xml")));
    EXPECT_FALSE(exists(dir.file("Project_1")));
    EXPECT_EQ(project.projectFile(), writable.file("project0.prg"));
    // Resources such as the default music are looked up in the application folder.
    EXPECT_EQ(project.resourcePaths().defaultMusic, dir.file("menu_pic/default.mp3"));
    // AppPath in the file names the application folder, not the writable one.
    EXPECT_EQ(entry(writable.file("referenceFile.xml"), "AppPath"), dir.path());
}

// ---------------------------------------------------------------------------------------------
// Working folders

TEST_F(PreferencesTest, ProjectFoldersAndFilesAreNumberedAboveTheExistingOnes)
{
    // With no project folders present, numbering starts at 1.
    EXPECT_EQ(nextProjectFolder(dir.path()), dir.file("Project_1"));
    // Only names that are exactly "Project_" followed by digits count: Project_x, project_50 and
    // Other_99 are ignored.
    for (const char* name : {"Project_3", "Project_10", "Project_x", "project_50", "Other_99"})
        fs::create_directories(dir.file(name));
    // Numbers are compared as numbers, so 10 beats 3 and the next folder is 11.
    EXPECT_EQ(nextProjectFolder(dir.path()), dir.file("Project_11"));

    EXPECT_EQ(nextProjectFile(dir.path()), dir.file("project0.prg"));
    test::writeFile(dir.file("project0.prg"), "");
    test::writeFile(dir.file("project1.prg"), "");
    // The next file number is one above the highest present, here 1 plus 1.
    EXPECT_EQ(nextProjectFile(dir.path()), dir.file("project2.prg"));
}

TEST_F(PreferencesTest, ProjectFolderNumbersNeverRunIntoAnExistingFolder)
{
    struct Case {
        const char* name;
        std::vector<std::string> present;
        std::string expected;
    };
    // Numbers above the int range still count, a number too large for any integer is ignored and
    // does not block the smaller ones, and leading zeros are read as a plain number, so 007 leads
    // to 8.
    const std::vector<Case> cases = {
        {"past the int range", {"Project_2147483647", "Project_2147483648"}, "Project_2147483649"},
        {"a number too large for any integer",
         {"Project_99999999999999999999999", "Project_1"},
         "Project_2"},
        {"leading zeros name the same number", {"Project_007"}, "Project_8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir base;
        for (const std::string& name : c.present)
            fs::create_directories(base.file(name));
        const std::string next = nextProjectFolder(base.path());
        EXPECT_EQ(next, base.file(c.expected));
        // The returned folder must not exist yet.
        EXPECT_FALSE(exists(next));
    }
}

TEST_F(PreferencesTest, CleaningNeverRemovesTheFolderOfASavedProject)
{
    // A project saved in the folder with the highest number an int holds, plus one.
    fs::create_directories(dir.file("Project_2147483647"));
    auto saved = start();
    ASSERT_EQ(saved->folders().workingFolder, dir.file("Project_2147483648"));
    // A file in the temp folder that cleaning must never touch.
    ASSERT_TRUE(put(saved->defaults().tempFolder + "/cover.bmp", "cover"));
    ASSERT_EQ(saved->addSlideshow("Trip"), 0);
    // After saving, the project file exists, so this project no longer counts as unsaved.
    ASSERT_TRUE(saveProject(*saved, false));

    // The next start gets a folder of its own; its clean-up leaves the saved one alone.
    auto next = start();
    EXPECT_NE(next->folders().workingFolder, saved->folders().workingFolder);
    cleanUnsavedProject(*next);
    EXPECT_EQ(test::readFile(saved->defaults().tempFolder + "/cover.bmp"), "cover");

    // Even an unsaved project that was pointed at the saved project's folders keeps them.
    Project stray;
    stray.setProjectFile(dir.file("never-saved.prg"));
    // This project's folders are the saved project's, yet its own project file is missing;
    // cleaning must still keep the folders.
    useWorkingFolder(stray, saved->folders().workingFolder);
    cleanUnsavedProject(stray);
    EXPECT_EQ(test::readFile(saved->defaults().tempFolder + "/cover.bmp"), "cover");
}

TEST_F(PreferencesTest, NewProjectFoldersCreatesAllThree)
{
    auto project = start();
    // Unlike start-up, this also creates the Output folder.
    newProjectFolders(*project);
    EXPECT_EQ(project->folders().workingFolder, dir.file("Project_2"));
    EXPECT_TRUE(exists(dir.file("Project_2/temp")));
    EXPECT_TRUE(exists(dir.file("Project_2/Output")));
    EXPECT_EQ(project->folders().tempFolder, dir.file("Project_2/temp"));
    EXPECT_EQ(project->defaults().outputFolder, dir.file("Project_2/Output"));
}

// Adds a project with one slideshow, one photo whose rotation made a working copy in the temp
// folder, and one loose file in that folder.
class WorkingFolderTest : public PreferencesTest {
protected:
    void SetUp() override
    {
        // Base setup first, so the folders and the notifier are in place before start.
        PreferencesTest::SetUp();
        project = start();
        oldTemp = project->defaults().tempFolder;
        ASSERT_TRUE(test::writePicture(dir.file("photo.png"), QSize(8, 6)));
        ASSERT_EQ(project->addSlideshow("Trip"), 0);
        ASSERT_EQ(project->slideshow(0)->addPhoto(dir.file("photo.png"), project->defaults()), 0);
        // Rotating creates the working copy that the later tests expect to move with the temp
        // folder.
        ASSERT_EQ(project->slideshow(0)->photo(0)->rotateLeft(project->folders().workingFolder), 0);
        // A file that no photo refers to, to check that everything in the temp folder moves.
        ASSERT_TRUE(put(oldTemp + "/notes.txt", "keep me"));
    }

    PhotoItem& photo() { return *project->slideshow(0)->photo(0); }

    std::unique_ptr<Project> project;
    std::string oldTemp;
};

TEST_F(WorkingFolderTest, ChangingToAnotherFolderMovesTheTempFiles)
{
    const std::string copy = photo().workingPath;
    // rfind with start position 0 matches only at the beginning, so this checks that the copy lies
    // in the temp folder.
    ASSERT_EQ(copy.rfind(oldTemp + "/", 0), 0u);
    // Choosing the current working folder changes nothing.
    changeWorkingFolder(*project, project->folders().workingFolder);
    EXPECT_EQ(project->defaults().tempFolder, oldTemp) << "the same folder changes nothing";
    EXPECT_TRUE(exists(oldTemp + "/notes.txt"));

    const std::string chosen = dir.file("chosen");
    changeWorkingFolder(*project, chosen);
    EXPECT_EQ(project->defaults().tempFolder, chosen + "/temp");
    EXPECT_EQ(project->defaults().outputFolder, chosen + "/Output");
    EXPECT_EQ(project->folders().tempFolder, chosen + "/temp");
    EXPECT_EQ(test::readFile(chosen + "/temp/notes.txt"), "keep me");
    // The copy keeps its file name and moves into the new temp folder.
    EXPECT_EQ(photo().workingPath, chosen + "/temp/" + fs::path(copy).filename().string());
    EXPECT_TRUE(exists(photo().workingPath));
    EXPECT_EQ(photo().originalPath, dir.file("photo.png"));
    // The old temp folder is removed once everything in it has moved.
    EXPECT_FALSE(exists(oldTemp));
}

TEST_F(WorkingFolderTest, OldTempFolderStaysWhenItsFilesCouldNotAllMove)
{
    // A file of the same name already lies in the new temp folder: nothing is overwritten and
    // the old folder keeps what could not move.
    const std::string chosen = dir.file("chosen");
    // Puts a file of the same name in the new temp folder, so that this file cannot move.
    ASSERT_TRUE(put(chosen + "/temp/notes.txt", "theirs"));
    changeWorkingFolder(*project, chosen);
    EXPECT_EQ(test::readFile(chosen + "/temp/notes.txt"), "theirs");
    EXPECT_EQ(test::readFile(oldTemp + "/notes.txt"), "keep me");
}

TEST_F(WorkingFolderTest, AWorkingCopyWhoseNameIsTakenMovesUnderAFreeName)
{
    const std::string chosen = dir.file("chosen");
    const std::string name = fs::path(photo().workingPath).filename().string();
    const std::string copyBytes = test::readFile(photo().workingPath);
    // Takes the copy's name in the new temp folder, so the copy has to move under another name.
    ASSERT_TRUE(put(chosen + "/temp/" + name, "someone else's picture"));
    changeWorkingFolder(*project, chosen);
    EXPECT_EQ(test::readFile(chosen + "/temp/" + name), "someone else's picture");
    EXPECT_EQ(folderOf(photo().workingPath), chosen + "/temp");
    EXPECT_NE(photo().workingPath, chosen + "/temp/" + name);
    // The moved copy still holds the same bytes, under a free name in the new temp folder.
    EXPECT_EQ(test::readFile(photo().workingPath), copyBytes);
}

TEST_F(WorkingFolderTest, PhotosWhoseCopiesWereNotMovedKeepTheirPaths)
{
    // A copy outside the temp folder (a hand-made project file) and a temp path that is not a
    // project's own: nothing is moved, so nothing is re-pointed.
    const std::string elsewhere = dir.file("edits/photo_edit.png");
    ASSERT_TRUE(put(elsewhere, test::readFile(photo().workingPath)));
    // The first slideshow's photo, whose copy lies in the project's own temp folder.
    PhotoItem& other = photo();
    const std::string ownCopy = other.workingPath;
    ASSERT_EQ(project->addSlideshow("Other"), 0);
    ASSERT_EQ(project->slideshow(1)->addPhoto(dir.file("photo.png"), project->defaults()), 0);
    PhotoItem& edited = *project->slideshow(1)->photo(0);
    // Points the second photo at a file outside any temp folder.
    edited.workingPath = elsewhere;

    const std::string documents = dir.file("documents");
    fs::create_directories(documents);
    // The temp path now names an ordinary folder that is not a project's temp folder.
    project->defaults().tempFolder = documents;
    changeWorkingFolder(*project, dir.file("chosen"));
    // Nothing was moved, so the first photo's path is left as it was and its file is still there.
    EXPECT_EQ(other.workingPath, ownCopy);
    EXPECT_TRUE(exists(other.workingPath));
    EXPECT_EQ(edited.workingPath, elsewhere);

    // From the project's own temp folder only the copies that lay in it follow.
    changeWorkingFolder(*project, dir.file("again"));
    EXPECT_EQ(edited.workingPath, elsewhere);
    EXPECT_EQ(other.workingPath, ownCopy);
}

TEST_F(WorkingFolderTest, FilesOfAForeignTempPathAreNotMoved)
{
    // A temp path from a hand-made project file naming someone's folder.
    const std::string documents = dir.file("documents");
    ASSERT_TRUE(put(documents + "/letter.txt", "dear"));
    project->defaults().tempFolder = documents;
    changeWorkingFolder(*project, dir.file("chosen"));
    EXPECT_EQ(test::readFile(documents + "/letter.txt"), "dear");
    // The temp folder of a project is still set to the new folder, but the foreign files stay
    // where they are.
    EXPECT_FALSE(exists(dir.file("chosen/temp/letter.txt")));
    EXPECT_EQ(project->defaults().tempFolder, dir.file("chosen/temp"));
}

TEST_F(WorkingFolderTest, ChoosingTheTempFolderItselfKeepsEverything)
{
    changeWorkingFolder(*project, oldTemp);
    // The new temp folder sits inside the old one; everything is kept, moved one level down.
    EXPECT_EQ(project->defaults().tempFolder, oldTemp + "/temp");
    EXPECT_EQ(test::readFile(oldTemp + "/temp/notes.txt"), "keep me");
    EXPECT_TRUE(exists(photo().workingPath));
}

TEST_F(WorkingFolderTest, CleaningRemovesOnlyAnUnsavedProjectsOwnFolders)
{
    const std::string working = project->folders().workingFolder;
    fs::create_directories(project->defaults().outputFolder);

    // Once a project file exists on disk, the project counts as saved and cleaning keeps all its
    // folders.
    test::writeFile(project->projectFile(), "saved");
    cleanUnsavedProject(*project);
    EXPECT_TRUE(exists(oldTemp + "/notes.txt"));

    fs::remove(project->projectFile());
    // A file in Output keeps the working folder, while the temp folder goes.
    test::writeFile(project->defaults().outputFolder + "/video.mpg", "video");
    cleanUnsavedProject(*project);
    EXPECT_FALSE(exists(oldTemp));
    EXPECT_TRUE(exists(project->defaults().outputFolder + "/video.mpg"));
    EXPECT_TRUE(exists(working));

    fs::remove(project->defaults().outputFolder + "/video.mpg");
    // With Output empty, the working folder is removed as well.
    cleanUnsavedProject(*project);
    EXPECT_FALSE(exists(working));
}

TEST_F(PreferencesTest, TempPathsThatAreNotAProjectsTempFolderAreNeverDeleted)
{
    // A folder with someone's files, named by a hand-made temp path.
    const std::string victim = dir.file("home");
    ASSERT_TRUE(put(victim + "/letter.txt", "dear"));
    ASSERT_TRUE(put(victim + "/temp/draft.txt", "draft"));
    struct Case {
        const char* name;
        std::string working;
        std::string temp;
    };
    // Each case names the files above through a temp path that is not the working folder plus
    // "/temp": the folder itself, another folder's temp, an empty path, relative paths, and a path
    // with "..".
    const std::vector<Case> cases = {
        {"a home folder", dir.file("Project_9"), victim},
        {"temp of another folder", dir.file("Project_9"), victim + "/temp"},
        {"empty", victim, ""},
        {"relative", "home", "home/temp"},
        {"dot dot", dir.file("Project_9"), dir.file("Project_9/../home/temp")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project project;
        project.setProjectFile(dir.file("never-saved.prg"));
        project.folders().workingFolder = c.working;
        project.defaults().tempFolder = c.temp;
        project.defaults().outputFolder = c.working + "/Output";
        // Cleaning must leave both files in place in every case.
        cleanUnsavedProject(project);
        EXPECT_EQ(test::readFile(victim + "/letter.txt"), "dear");
        EXPECT_EQ(test::readFile(victim + "/temp/draft.txt"), "draft");
    }

    // Only a temp path that is exactly the working folder plus "temp" qualifies, and a trailing
    // slash on either argument is accepted; the root and empty paths never qualify.
    EXPECT_FALSE(isProjectTempFolder("/", "/"));
    EXPECT_FALSE(isProjectTempFolder("/temp", "/"));
    EXPECT_FALSE(isProjectTempFolder("", ""));
    EXPECT_FALSE(isProjectTempFolder(victim, dir.path()));
    EXPECT_TRUE(isProjectTempFolder(victim + "/temp", victim));
    EXPECT_TRUE(isProjectTempFolder(victim + "/temp/", victim + "/"));

    // A symbolic link named temp is not followed.
    fs::create_directories(dir.file("Project_9"));
    // Project_9/temp is a link to the folder of someone's files, so deleting through it would
    // remove those files.
    fs::create_directory_symlink(victim, dir.file("Project_9/temp"));
    EXPECT_FALSE(isProjectTempFolder(dir.file("Project_9/temp"), dir.file("Project_9")));
}

} // namespace
} // namespace pictavo
