// Opening damaged and hostile project files through the session: a file that cannot be used
// leaves the open project exactly as it was; what a load leaves out is named; nothing is written
// outside the project's own folders; the first save of a partial load keeps the file as .bak.

#include "core/file_work_probe.h"
#include "core/notifier.h"
#include "model/project_file.h"
#include "model_fixtures.h"
#include "session/project_opening.h"
#include "session/project_session.h"
#include "started_session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <sstream>

#include <sys/stat.h>

using namespace pictavo;
using pictavo::test::TempDir;

namespace {

namespace fs = std::filesystem;

std::string describe(const Project& project)
{
    std::ostringstream out;
    out << project.projectFile() << " " << project.folders().workingFolder << " "
        << project.modified() << "\n";
    for (int s = 0; s < project.slideshowCount(); ++s) {
        const Slideshow& show = *project.slideshow(s);
        out << show.name() << " cover=" << show.coverIndex() << "\n";
        for (int p = 0; p < show.photoCount(); ++p)
            out << "  " << show.photo(p)->workingPath << "\n";
        for (const AudioTrack& track : show.music())
            out << "  music " << track.originalPath << "\n";
    }
    return out.str();
}

// Every file below a folder with its size and time: what a load must not touch.
std::map<std::string, std::string> filesBelow(const std::string& folder)
{
    std::map<std::string, std::string> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        struct stat info {};
        if (::lstat(it->path().c_str(), &info) == 0)
            files[it->path().string()] = std::to_string(info.st_size) + "@" +
                                         std::to_string(info.st_mtim.tv_sec) + "." +
                                         std::to_string(info.st_mtim.tv_nsec);
    }
    return files;
}

std::size_t count(const std::string& text, const std::string& what)
{
    std::size_t found = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++found;
    return found;
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

class ProjectOpeningTest : public test::StartedSession {
protected:
    ProjectOpeningTest() : StartedSession(4) {}
    void SetUp() override
    {
        StartedSession::SetUp();
        // A folder of the user's that a hostile project names for its working files.
        fs::create_directories(victim_.file("temp"));
        ASSERT_TRUE(test::writeFile(victim_.file("temp/cover_Trip.bmp"), "mine"));
    }

    // A saved project of two slideshows (photos and music) and its text.
    std::string savedProject()
    {
        session_.addSlideshow("Trip");
        session_.addPhotos(0, files_);
        session_.addSlideshow("Home");
        session_.addPhotos(1, {files_[0], files_[1]});
        AudioTrack track;
        track.name = "song.wav";
        track.originalPath = pictures_.file("song.wav");
        session_.project().slideshow(0)->music().push_back(track);
        EXPECT_TRUE(test::writeSilentWav(track.originalPath));
        EXPECT_TRUE(session_.saveProject(false));
        return test::readFile(session_.project().projectFile());
    }

    TempDir victim_;
};

// Damaged and hostile files: a failure leaves the open project as it was, a load accounts for
// every photo of the file (loaded or named as left out), and nothing outside the project's
// folders changes.
TEST_F(ProjectOpeningTest, DamagedAndHostileFiles)
{
    const std::string good = savedProject();
    const std::string working = session_.project().folders().workingFolder;
    const std::string fifo = pictures_.file("pipe.mp3");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string photoFifo = pictures_.file("pipe.png");
    ASSERT_EQ(::mkfifo(photoFifo.c_str(), 0600), 0);
    const std::size_t idAt = good.find("<SINGLE_EFFECT_ID>");
    const std::string idLine = good.substr(idAt, good.find("\r\n", idAt) + 2 - idAt);
    std::string withoutClosingQuote = good;
    withoutClosingQuote.erase(good.find('"', good.find("NAME=\"") + 6), 1);

    struct Case {
        const char* name;
        std::string text;
        bool opens;
        std::string saysOrDrops; // in the failure or in a reason of what was left out
    };
    const std::vector<Case> cases = {
        {"truncated", good.substr(0, good.size() / 2), false, "line"},
        {"truncated at the end", good.substr(0, good.rfind("</slideshow>")), false, "cut short"},
        {"one required value missing", replaced(good, idLine, ""), true, "SINGLE_EFFECT_ID"},
        {"unclosed quote", withoutClosingQuote, true, "transition"},
        {"quote in a transition name",
         replaced(good, "NAME=\"TRANSITION_EFFECT_", "NAME=\"TRANSITION_EFFECT_\""), true,
         "transition"},
        {"unclosed quote in a name", replaced(good, "<name>Trip</name>", "<name>Tr\"ip</name>"),
         true, ""},
        {"missing photo", replaced(good, files_[2], pictures_.file("gone.png")), true,
         "the file is missing"},
        {"foreign working path", replaced(good, working, victim_.path()), true, ""},
        {"pipe as music", replaced(good, pictures_.file("song.wav"), fifo), true,
         "not a regular file"},
        {"device as music", replaced(good, pictures_.file("song.wav"), "/dev/zero"), true,
         "not a regular file"},
        {"pipe as photo", replaced(good, files_[1], photoFifo), true, "not a regular file"},
        {"not a project", "<reference>\r\n</reference>\r\n", false, "not a Pictavo project"},
        {"empty", "", false, "empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The open project: a fresh one with a change, which a failed open must keep.
        session_.newProject();
        session_.addSlideshow("Open");
        session_.addPhotos(0, {files_[3]});
        const std::string before = describe(session_.project());
        const auto victimBefore = filesBelow(victim_.path());
        const auto picturesBefore = filesBelow(pictures_.path());
        const std::string file = writable_.file("case.prg");
        ASSERT_TRUE(test::writeFile(file, c.text));
        notifier_.clear();

        const bool opened = session_.openProject(file);
        EXPECT_EQ(opened, c.opens);
        const ProjectLoadReport& report = session_.lastLoadReport();
        EXPECT_EQ(filesBelow(victim_.path()), victimBefore);
        EXPECT_EQ(filesBelow(pictures_.path()), picturesBefore);
        if (!opened) {
            EXPECT_EQ(describe(session_.project()), before);
            const std::string message = loadFailureMessage(file, report);
            EXPECT_NE(message.find(file), std::string::npos);
            EXPECT_NE(message.find(c.saysOrDrops), std::string::npos) << message;
            continue;
        }
        EXPECT_FALSE(session_.project().modified()) << "opening is no change";
        int loaded = 0;
        for (int s = 0; s < session_.project().slideshowCount(); ++s)
            loaded += session_.project().slideshow(s)->photoCount();
        EXPECT_EQ(loaded + report.droppedCount(DroppedKind::Photo),
                  static_cast<int>(count(c.text, "<pic>")));
        if (!c.saysOrDrops.empty()) {
            ASSERT_FALSE(report.dropped.empty());
            EXPECT_NE(report.dropped[0].reason.find(c.saysOrDrops), std::string::npos)
                << report.dropped[0].reason;
            EXPECT_FALSE(loadNoticeMessage(report).empty());
        }
        if (std::string(c.name) == "foreign working path") {
            EXPECT_EQ(report.refusedWorkingFolder, victim_.path());
            const std::string now = session_.project().folders().workingFolder;
            EXPECT_EQ(fs::path(now).parent_path(), fs::path(writable_.path()));
            EXPECT_EQ(session_.project().slideshow(0)->coverPath().rfind(now, 0), 0u);
            EXPECT_NE(loadNoticeMessage(report).find(victim_.path()), std::string::npos);
        }
    }
}

// The first save of a partial load asks and keeps the file as it was beside it; later saves
// neither ask nor replace that copy.
TEST_F(ProjectOpeningTest, FirstSaveOfAPartialLoadKeepsTheFile)
{
    const std::string good = savedProject();
    const std::string file = session_.project().projectFile();
    fs::remove(files_[2]);
    session_.newProject();
    ASSERT_TRUE(session_.openProject(file));
    ASSERT_EQ(session_.lastLoadReport().droppedCount(DroppedKind::Photo), 1);
    EXPECT_EQ(session_.partialSaveQuestion(), "") << "nothing to save yet";

    session_.setDisplaySeconds(0, {0}, 7);
    EXPECT_EQ(session_.partialSaveQuestion(),
              "1 photo of the file could not be loaded; saving replaces the file without "
              "them.\n\nThe file as it is now is kept as " +
                  file + ".bak. Save the project?");
    ASSERT_TRUE(session_.saveProject(false));
    EXPECT_EQ(test::readFile(file + ".bak"), good);
    EXPECT_NE(test::readFile(file), good);
    EXPECT_EQ(session_.partialSaveQuestion(), "");

    session_.setDisplaySeconds(0, {0}, 5);
    ASSERT_TRUE(session_.saveProject(false));
    EXPECT_EQ(test::readFile(file + ".bak"), good) << "kept once per open";

    // A .bak that cannot be written stops the save before the file is touched.
    const std::string saved = test::readFile(file);
    fs::remove(file + ".bak");
    fs::create_directories(file + ".bak");
    fs::remove(files_[3]);
    session_.newProject();
    ASSERT_TRUE(session_.openProject(file));
    session_.setDisplaySeconds(0, {0}, 9);
    EXPECT_FALSE(session_.saveProject(false));
    EXPECT_NE(session_.lastSaveError().find(".bak"), std::string::npos);
    EXPECT_EQ(test::readFile(file), saved);
    EXPECT_TRUE(session_.project().modified());
}

// Where the reading of pictures and sounds ran: none of it may be on this (the window's) thread.
std::atomic<int> workOnWindowThread{0};
std::atomic<int> workOnWorkers{0};
void recordWork(FileWork)
{
    const bool windowThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    ++(windowThread ? workOnWindowThread : workOnWorkers);
}

// 10,000 photos: read on a worker (headers, covers and music all off this thread) while this
// thread's events go on; the size warning comes once per open.
TEST_F(ProjectOpeningTest, LargeProjectIsReadOnAWorker)
{
    const std::string good = savedProject();
    const std::size_t first = good.find("<pic>");
    const std::size_t end = good.find("</pic>\r\n", first) + 8;
    const std::string photo = good.substr(first, end - first);
    std::string many;
    fs::create_directories(pictures_.file("many"));
    constexpr int kPhotos = 10000;
    for (int i = 0; i < kPhotos; ++i) {
        const std::string link = pictures_.file("many/" + std::to_string(i) + ".png");
        fs::create_symlink(files_[0], link);
        std::string entry = photo;
        for (std::size_t at = entry.find(files_[0]); at != std::string::npos;
             at = entry.find(files_[0], at + link.size()))
            entry.replace(at, files_[0].size(), link);
        many += entry;
    }
    std::string text = good;
    text.insert(first, many);
    const std::string file = writable_.file("large.prg");
    ASSERT_TRUE(test::writeFile(file, text));

    session_.newProject();
    session_.addSlideshow("Open");
    const std::string before = describe(session_.project());
    notifier_.clear();
    ProjectOpening opening;
    int ticks = 0;
    int progressShown = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    QObject::connect(&opening, &ProjectOpening::progress, [&](int, int) { ++progressShown; });
    bool finished = false;
    QObject::connect(&opening, &ProjectOpening::finished, [&] { finished = true; });
    timer.start(1);
    const FileWorkProbe probeBefore = setFileWorkProbe(&recordWork);
    ASSERT_TRUE(opening.start(file));
    EXPECT_FALSE(opening.start(file)) << "one read at a time";
    while (!finished)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    timer.stop();
    setFileWorkProbe(probeBefore);
    EXPECT_GT(workOnWorkers.load(), 0);
    EXPECT_EQ(workOnWindowThread.load(), 0);
    EXPECT_GT(ticks, 0) << "events went on while the file was read";
    EXPECT_GT(progressShown, 0);
    EXPECT_EQ(describe(session_.project()), before) << "nothing changes before it is adopted";

    auto opened = opening.takeResult();
    ASSERT_TRUE(opened && opened->contents);
    ASSERT_TRUE(session_.adoptOpenedProject(*opened));
    EXPECT_EQ(session_.project().slideshow(0)->photoCount(), kPhotos + 4);
    int warnings = 0;
    for (const auto& message : notifier_.messages())
        warnings += message.text.rfind("Length Is over 4000M!", 0) == 0 ? 1 : 0;
    EXPECT_EQ(warnings, 1);
}

} // namespace
