// The pictavo-make command: the timing plan of a small generated project, the profile list and
// the refusals of bad input.

#include "support/temp_dir.h"

#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <utility>
#include <vector>

namespace pictavo {
namespace {

namespace fs = std::filesystem;

// Outcome of one run. exitCode stays -1 when the run timed out and was killed, with out and err
// left empty, or when it ended by a signal, with whatever output was read.
struct MakeRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// How a run is started: its working directory and environment changes, and whether Ctrl-C is
// pressed as it starts (it waits, blocked, until the program listens for it).
struct RunSetup {
    QString workingDirectory;
    std::vector<std::pair<QString, QString>> environment; // an empty value removes the variable
    bool interruptAtStart = false;
};

// Starts the program with the given arguments and waits up to two minutes. The environment is the
// test's own with setup.environment applied in order, so a later pair for the same name wins over
// an earlier one.
MakeRun runMake(const QStringList& arguments, const RunSetup& setup = {})
{
    QProcess process;
    if (!setup.workingDirectory.isEmpty())
        process.setWorkingDirectory(setup.workingDirectory);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : setup.environment) {
        if (value.isEmpty())
            environment.remove(name);
        else
            environment.insert(name, value);
    }
    process.setProcessEnvironment(environment);
    // The modifier runs in the child between fork and exec. SIGINT is blocked first and then
    // raised, so it stays pending across exec instead of killing the child at once, and it arrives
    // only when the program unblocks it.
    if (setup.interruptAtStart)
        process.setChildProcessModifier([] {
            sigset_t interrupt;
            sigemptyset(&interrupt);
            sigaddset(&interrupt, SIGINT);
            sigprocmask(SIG_BLOCK, &interrupt, nullptr);
            raise(SIGINT);
        });
    process.start(PICTAVO_MAKE_PROGRAM, arguments);
    MakeRun run;
    // On timeout the child is killed and reaped so no process outlives the test; the returned run
    // keeps exitCode -1 and no output.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A crash or death by signal counts as -1, so no expected status from 0 to 3 can match it.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// A folder "Trip" of three small pictures and a text file that is not one.
std::string makePhotoFolder(const test::TempDir& temp)
{
    const std::string folder = temp.file("Trip");
    std::filesystem::create_directories(folder);
    // A different colour per picture makes the three files differ.
    const QColor colours[] = {Qt::red, Qt::darkGreen, Qt::blue};
    for (int i = 0; i < 3; ++i) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(colours[i]);
        EXPECT_TRUE(
            image.save(QString::fromStdString(folder + "/photo" + std::to_string(i) + ".jpg")));
    }
    // The text file lets tests check that a non-picture is passed over (three photos, not four)
    // and that naming it alone is refused with "no pictures".
    test::writeFile(folder + "/notes.txt", "not a picture");
    return folder;
}

// --plan makes the program print the timing plan as JSON on standard output; each option given
// here must show up on each photo.
TEST(PictavoMake, PlanOfPhotoFolderFollowsTheOptions)
{
    test::TempDir temp;
    const std::string folder = makePhotoFolder(temp);
    const QStringList arguments = {
        "--plan", "--seed",       "7",    "--display",     "4",   "--transition-seconds",
        "2",      "--transition", "Door", "--motion-mode", "pan", QString::fromStdString(folder)};
    const MakeRun run = runMake(arguments);
    // Standard error is printed when the status is wrong, here and in the tests below.
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    QJsonParseError error;
    const QJsonObject plan = QJsonDocument::fromJson(run.out, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
    const QJsonArray slideshows = plan["slideshows"].toArray();
    ASSERT_EQ(slideshows.size(), 1);
    const QJsonObject show = slideshows[0].toObject();
    EXPECT_EQ(show["name"].toString(), "Trip");
    const int totalFrames = show["totalFrames"].toInt();
    // Worked example for the check below: 600 frames give 600 / 29.97 = 20.02, which the cast
    // truncates to 20 seconds.
    EXPECT_GT(totalFrames, 0);
    // One slideshow: the project's seconds are its frames at 29.97 (the first profile is NTSC).
    EXPECT_EQ(plan["totalSeconds"].toInt(), static_cast<int>(totalFrames / 29.97));
    EXPECT_GT(plan["estimatedSizeMB"].toDouble(), 0.0);

    const QJsonArray photos = show["photos"].toArray();
    ASSERT_EQ(photos.size(), 3); // the text file is passed over
    // startSeconds must rise strictly from photo to photo; -1 lets the first photo start at 0.
    int lastStart = -1;
    for (int i = 0; i < photos.size(); ++i) {
        const QJsonObject photo = photos[i].toObject();
        // The photos are used from their own paths and come in name order: photo0, photo1, photo2.
        EXPECT_EQ(photo["workingPath"].toString().toStdString(),
                  folder + "/photo" + std::to_string(i) + ".jpg");
        EXPECT_EQ(photo["displaySeconds"].toInt(), 4);
        EXPECT_EQ(photo["transitionSeconds"].toInt(), 2);
        // The transition chosen by name is reported both by its number and by its name.
        EXPECT_EQ(photo["transition"].toObject()["type"].toInt(), 7);
        EXPECT_EQ(photo["transition"].toObject()["name"].toString(), "Door");
        // With --motion-mode pan each photo's motion may differ, but it must lie in 0..7.
        const int motion = photo["motionEffect"].toInt();
        EXPECT_GE(motion, 0);
        EXPECT_LE(motion, 7); // a pan
        EXPECT_GT(photo["startSeconds"].toInt(), lastStart);
        lastStart = photo["startSeconds"].toInt();
    }

    // The same seed gives the same random motions.
    const MakeRun again = runMake(arguments);
    // The whole output must be byte-for-byte equal for seed 7, not only the motions.
    EXPECT_EQ(again.out, run.out);
}

// An application folder of the run's own: links to everything beside the program, so that the
// project folders it makes there are not mixed up with those of other tests running meanwhile.
std::string privateApplicationFolder(const test::TempDir& temp)
{
    // The folder lies inside temp, so it goes away with it.
    const fs::path folder = fs::path(temp.path()) / "app";
    fs::create_directories(folder);
    // Every entry beside the program is linked except existing Project_ folders, log.txt and
    // referenceFile.xml, so the run starts with none of the program folder's project folders and
    // does not share those two files.
    for (const auto& entry : fs::directory_iterator(fs::path(PICTAVO_MAKE_PROGRAM).parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("Project_", 0) != 0 && name != "log.txt" && name != "referenceFile.xml")
            fs::create_symlink(entry.path(), folder / name);
    }
    return folder.string();
}

// The project folders in an application folder.
std::vector<std::string> projectFoldersIn(const std::string& applicationFolder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(applicationFolder))
        if (entry.path().filename().string().rfind("Project_", 0) == 0)
            names.push_back(entry.path().filename().string());
    // Sorted so that two listings compare with == whatever order the directory gives.
    std::sort(names.begin(), names.end());
    return names;
}

// Counts the entries directly in a folder, hidden ones included, without descending.
std::size_t entriesOf(const std::string& folder)
{
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(PictavoMake, ARunFromPhotosLeavesOnlyTheVideosInTheCurrentDirectory)
{
    test::TempDir temp;
    const std::string folder = makePhotoFolder(temp);
    test::TempDir scratch; // the run's temporary folder
    const std::string appFolder = privateApplicationFolder(temp);
    const auto before = projectFoldersIn(appFolder);
    RunSetup setup;
    // The input is the relative name Trip, so the working directory decides where the folder and
    // the video are found.
    setup.workingDirectory = QString::fromStdString(temp.path());
    // TMPDIR sends the run's temporary files to scratch, the empty value removes XDG_RUNTIME_DIR,
    // and PICTAVO_APP_DIR points at the private application folder.
    setup.environment = {{"TMPDIR", QString::fromStdString(scratch.path())},
                         {"XDG_RUNTIME_DIR", ""},
                         {"PICTAVO_APP_DIR", QString::fromStdString(appFolder)}};
    // One second of display and one of transition keep the video short.
    const MakeRun run = runMake({"--display", "1", "--transition-seconds", "1", "Trip"}, setup);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The video lands in the current directory, beside what was there.
    EXPECT_EQ(run.out.trimmed().toStdString(), temp.file("Trip.mpg"));
    EXPECT_TRUE(fs::is_regular_file(temp.file("Trip.mpg")));
    // The source folder survives the run.
    EXPECT_TRUE(fs::is_directory(folder));
    // No working folder stays behind, neither beside the program nor in the temporary folder.
    EXPECT_EQ(projectFoldersIn(appFolder), before);
    // Zero entries: hidden temporary files must be gone as well.
    EXPECT_EQ(entriesOf(scratch.path()), 0u);
    // No noise about a missing runtime folder.
    EXPECT_EQ(run.err.indexOf("XDG_RUNTIME_DIR"), -1) << run.err.toStdString();
}

TEST(PictavoMake, QuietMeansNothingButErrorsOnStandardError)
{
    test::TempDir temp;
    makePhotoFolder(temp);
    RunSetup setup;
    setup.workingDirectory = QString::fromStdString(temp.path());
    // With XDG_RUNTIME_DIR removed, any warning about the runtime folder would break the empty
    // standard error check.
    setup.environment = {{"XDG_RUNTIME_DIR", ""}};
    // -o out is relative, so the video goes to temp/out/Trip.mpg.
    const MakeRun run = runMake({"-q", "--display", "1", "-o", "out", "Trip"}, setup);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    // Even with -q the video's full path is printed on standard output.
    EXPECT_EQ(run.out.trimmed().toStdString(), temp.file("out/Trip.mpg"));

    // An error is still said.
    const MakeRun failed = runMake({"-q", "--display", "0", "Trip"}, setup);
    // --display 0 is refused with status 1, and the reason names the option.
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.err.indexOf("--display"), -1) << failed.err.toStdString();
}

TEST(PictavoMake, RefusalsAndFailuresSayWhyAlsoWhenQuiet)
{
    test::TempDir temp;
    makePhotoFolder(temp);
    // A plain file takes the name the output folder would need.
    test::writeFile(temp.file("blocker"), "a file where the output folder should be");
    RunSetup setup;
    setup.workingDirectory = QString::fromStdString(temp.path());
    // Each case lists every text its standard error must hold; both use -q to show that errors are
    // still written when quiet.
    struct Case {
        const char* name;
        QStringList arguments;
        std::vector<const char*> reasons;
    } cases[] = {
        {"the output folder cannot be made",
         {"-q", "--display", "1", "-o", "blocker", "Trip"},
         {"Output directory can not be delete", "the videos were not started"}},
        // A file system without free space.
        {"no room for the videos",
         {"-q", "--display", "1", "-o", "/proc", "Trip"},
         {"No enough space, please change a driver", "the videos were not started"}},
    };
    for (const Case& c : cases) {
        const MakeRun run = runMake(c.arguments, setup);
        // Both refusals end with status 1.
        EXPECT_EQ(run.exitCode, 1) << c.name;
        for (const char* reason : c.reasons)
            EXPECT_NE(run.err.indexOf(reason), -1) << c.name << ": " << run.err.toStdString();
    }

    // The output folder goes away while the video is written: the run fails and says why.
    const std::string out = temp.file("out");
    // out exists beforehand so the run gets as far as writing the video.
    fs::create_directories(out);
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(temp.path()));
    // Started directly rather than through runMake, so the test can act while the run is going.
    process.start(PICTAVO_MAKE_PROGRAM, {"-q", "--display", "2", "-o", "out", "Trip"});
    ASSERT_TRUE(process.waitForStarted());
    bool removed = false;
    // Polls every 5 ms. As soon as the hidden partial file .Trip.mpg.part shows up, the whole
    // output folder is deleted, once only.
    while (!process.waitForFinished(5)) {
        if (!removed && fs::exists(out + "/.Trip.mpg.part"))
            removed = fs::remove_all(out) > 0;
    }
    // If the run ended before the partial file was seen, nothing can be concluded and the test
    // fails here.
    ASSERT_TRUE(removed) << "the run ended before its temporary file was seen";
    const QByteArray err = process.readAllStandardError();
    EXPECT_EQ(process.exitCode(), 1) << err.toStdString();
    // The message names the full path of the folder that vanished.
    EXPECT_NE(err.indexOf(QByteArray::fromStdString("The folder " + out +
                                                    " is gone: the video of Trip was not "
                                                    "finished")),
              -1)
        << err.toStdString();
}

TEST(PictavoMake, PhotosThatCannotBeReadAreNamedWithAStatusOfTheirOwn)
{
    test::TempDir temp;
    const std::string folder = makePhotoFolder(temp);
    // A picture whose header reads well and whose pixels are damaged: it is only found out
    // when the video is made.
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    const std::string damaged = folder + "/photo3.png";
    ASSERT_TRUE(picture.save(QString::fromStdString(damaged), "PNG"));
    std::string bytes = test::readFile(damaged);
    // Replaces the second half with as many 'x' bytes, so the length and the header at the start
    // stay. For 400 bytes, bytes 200..399 become 'x'.
    bytes.replace(bytes.size() / 2, bytes.size() / 2, std::string(bytes.size() / 2, 'x'));
    ASSERT_TRUE(test::writeFile(damaged, bytes));
    RunSetup setup;
    setup.workingDirectory = QString::fromStdString(temp.path());
    // Both the normal and the quiet run must make the video, name the damaged file with the
    // program's prefix, and end with status 3.
    for (const bool quiet : {false, true}) {
        QStringList arguments = {"--display", "1", "--transition-seconds", "1", "Trip"};
        if (quiet)
            arguments.prepend("-q");
        const MakeRun run = runMake(arguments, setup);
        EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
        EXPECT_EQ(run.out.trimmed().toStdString(), temp.file("Trip.mpg"));
        EXPECT_NE(run.err.indexOf(QByteArray::fromStdString(
                      "pictavo-make: " + damaged + ": the file is damaged or not a picture")),
                  -1)
            << run.err.toStdString();
        // The summary counts the unreadable photos.
        EXPECT_NE(run.err.indexOf("1 photo could not be read"), -1) << run.err.toStdString();
    }
    // The exit statuses are told in --help.
    const MakeRun help = runMake({"--help"});
    EXPECT_NE(help.out.indexOf("3 every video was made, but photos could not be read"), -1)
        << help.out.toStdString();
}

// A project whose file names a photo that is gone: the videos are made without it, the photo is
// named, and the status is the one of photos that could not be read.
TEST(PictavoMake, PhotosLeftOutOfAProjectAreNamedWithTheSameStatus)
{
    test::TempDir temp;
    const std::string folder = makePhotoFolder(temp);
    RunSetup setup;
    setup.workingDirectory = QString::fromStdString(temp.path());
    const std::string project = temp.file("trip.prg");
    // A first ordinary run saves the project to trip.prg; its photos are the three in Trip.
    const MakeRun saved = runMake({"--display", "1", "--transition-seconds", "1", "--save",
                                   QString::fromStdString(project), "Trip"},
                                  setup);
    ASSERT_EQ(saved.exitCode, 0) << saved.err.toStdString();
    const std::string gone = folder + "/photo2.jpg";
    // Removing a photo after saving leaves the project naming a file that is gone.
    ASSERT_TRUE(fs::remove(gone));
    for (const bool quiet : {false, true}) {
        // The project file is now the input, with an absolute output folder.
        QStringList arguments = {"-o", QString::fromStdString(temp.file("out")),
                                 QString::fromStdString(project)};
        if (quiet)
            arguments.prepend("-q");
        const MakeRun run = runMake(arguments, setup);
        EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
        // The full path of the missing photo appears on standard error, also with -q.
        EXPECT_NE(run.err.indexOf(QByteArray::fromStdString(gone)), -1) << run.err.toStdString();
    }
}

TEST(PictavoMake, CtrlCBeforeAnyVideoSaysThatNoneWasWritten)
{
    test::TempDir temp;
    makePhotoFolder(temp);
    RunSetup setup;
    setup.workingDirectory = QString::fromStdString(temp.path());
    setup.interruptAtStart = true;
    const MakeRun run = runMake({"--display", "1", "Trip"}, setup);
    // Status 2 for an interrupted run.
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    EXPECT_NE(run.err.indexOf("before any video was written"), -1) << run.err.toStdString();
    // The message meant for an interrupt after frames were made must not appear.
    EXPECT_EQ(run.err.indexOf("finished with the frames"), -1) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_FALSE(fs::exists(temp.file("Trip.mpg")));
}

TEST(PictavoMake, LongAccentedFolderNamesAreCutByCharacters)
{
    test::TempDir temp;
    const std::string trip = makePhotoFolder(temp);
    // Sixteen two-byte letters: the name keeps fifteen of them.
    std::string accented;
    for (int i = 0; i < 16; ++i)
        accented += "\xC3\xA9";
    const std::string folder = temp.file(accented);
    // Renamed rather than copied: the same three pictures, and only the folder name changes.
    fs::rename(trip, folder);
    const MakeRun run = runMake({"--plan", QString::fromStdString(folder)});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject plan = QJsonDocument::fromJson(run.out).object();
    const QString name = plan["slideshows"].toArray()[0].toObject()["name"].toString();
    // left(15) counts characters, not bytes: fifteen two-byte letters make 30 bytes, while a cut
    // at 15 bytes would split a letter in two.
    EXPECT_EQ(name, QString::fromUtf8(accented.c_str()).left(15)) << name.toStdString();
    EXPECT_EQ(run.out.indexOf("\xEF\xBF\xBD"), -1) << "a replacement character";
}

TEST(PictavoMake, ListsTheProfilesByNumber)
{
    const MakeRun run = runMake({"--list-profiles"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Empty lines are dropped before the numbering is checked.
    const QStringList lines = QString::fromUtf8(run.out).split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    // Line i must start with i + 1 and two spaces, so numbering starts at 1 and has no gaps.
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].startsWith(QString::number(i + 1) + "  ")) << lines[i].toStdString();
    EXPECT_TRUE(lines[0].contains("DVD"));
}

TEST(PictavoMake, RefusesBadInputWithAReason)
{
    test::TempDir temp;
    const QString folder = QString::fromStdString(makePhotoFolder(temp));
    const QString missing = QString::fromStdString(temp.file("missing"));
    // Each case gives the arguments and a text the reason must contain. None sets a working
    // directory, so every path given is absolute.
    struct Case {
        QStringList arguments;
        const char* reason;
    } cases[] = {
        {{"--plan", missing}, "cannot find"},
        {{"--plan"}, "no input"},
        {{"--plan", "-p", "99", folder}, "no output profile"},
        {{"--plan", "--display", "0", folder}, "--display"},
        {{"--plan", "--transition", "Sparkle", folder}, "unknown transition"},
        {{"--plan", QString::fromStdString(temp.file("missing.prg"))}, "cannot find"},
        {{"--plan", QString::fromStdString(temp.file("Trip/notes.txt"))}, "no pictures"},
    };
    // Every refusal ends with status 1 and a reason on standard error, and writes nothing on
    // standard output.
    for (const Case& c : cases) {
        const MakeRun run = runMake(c.arguments);
        EXPECT_EQ(run.exitCode, 1) << c.reason;
        EXPECT_NE(run.err.indexOf(c.reason), -1) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << c.reason;
    }
}

} // namespace
} // namespace pictavo
