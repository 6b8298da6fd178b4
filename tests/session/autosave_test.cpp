// Recovery copies: written when the time after a change has passed (the clock is the test's),
// removed by a save and a clean quit, offered and restored exactly at the next start.

#include "core/notifier.h"
#include "model/project_file.h"
#include "model_fixtures.h"
#include "session/autosave.h"
#include "session/project_session.h"
#include "started_session.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

using namespace pictavo;
using pictavo::test::TempDir;

namespace {

namespace fs = std::filesystem;

// A clock the test moves; timers run when their time has come.
class FakeClock {
public:
    Autosave::Clock clock()
    {
        Autosave::Clock clock;
        clock.now = [this] { return now_; };
        clock.after = [this](std::int64_t delay, QObject*, std::function<void()> call) {
            timers_.emplace_back(now_ + delay, std::move(call));
        };
        return clock;
    }
    void advance(std::int64_t ms)
    {
        now_ += ms;
        std::vector<std::pair<std::int64_t, std::function<void()>>> due;
        for (auto it = timers_.begin(); it != timers_.end();) {
            if (it->first <= now_) {
                due.push_back(std::move(*it));
                it = timers_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& [when, call] : due)
            call();
    }

private:
    std::int64_t now_ = 1700000000000;
    std::vector<std::pair<std::int64_t, std::function<void()>>> timers_;
};

class AutosaveTest : public test::StartedSession {
protected:
    AutosaveTest() : StartedSession(2) {}
    std::string folder() const { return writable_.file("recovery"); }

    FakeClock time_;
};

TEST_F(AutosaveTest, ACopyFollowsAChangeAndGoesWithASaveOrACleanQuit)
{
    Autosave autosave(session_, folder(), time_.clock());
    session_.addSlideshow("Trip");
    session_.addPhotos(0, files_);
    EXPECT_TRUE(autosave.pending());
    time_.advance(Autosave::kDelayMs - 1);
    EXPECT_FALSE(fs::exists(autosave.copyPath())) << "not before its time";
    time_.advance(1);
    ASSERT_TRUE(fs::exists(autosave.copyPath()));
    EXPECT_EQ(test::readFile(autosave.copyPath()), projectDocumentText(session_.project()));
    EXPECT_FALSE(fs::exists(session_.project().projectFile())) << "never the user's file";

    // A later change is in the next copy, at most the delay after it.
    session_.setDisplaySeconds(0, {0}, 9);
    time_.advance(Autosave::kDelayMs);
    EXPECT_EQ(test::readFile(autosave.copyPath()), projectDocumentText(session_.project()));

    // A save removes it; the next change brings it back; a clean quit removes it.
    ASSERT_TRUE(session_.saveProject(false));
    EXPECT_FALSE(fs::exists(autosave.copyPath()));
    time_.advance(Autosave::kDelayMs);
    EXPECT_FALSE(fs::exists(autosave.copyPath()));
    session_.setDisplaySeconds(0, {0}, 4);
    time_.advance(Autosave::kDelayMs);
    EXPECT_TRUE(fs::exists(autosave.copyPath()));
    autosave.removeCopy();
    EXPECT_TRUE(fs::is_empty(folder()));
}

TEST_F(AutosaveTest, AStartAfterACrashOffersTheCopyAndRestoresTheChangedProject)
{
    session_.addSlideshow("Trip");
    session_.addPhotos(0, files_);
    ASSERT_TRUE(session_.saveProject(false));
    const std::string file = session_.project().projectFile();
    const std::string saved = test::readFile(file);
    std::string changed;
    {
        // The run that "crashes": its copy stays behind.
        Autosave autosave(session_, folder(), time_.clock());
        session_.setDisplaySeconds(0, {1}, 8);
        session_.renameSlideshow(0, "Holiday");
        time_.advance(Autosave::kDelayMs);
        changed = projectDocumentText(session_.project());
        // Copies are written with a time of their own; the project file is older.
        fs::last_write_time(file, fs::last_write_time(autosave.copyPath()) - std::chrono::hours(1));
    }

    // No: the copy stays for the next start, the project is the one that was opened.
    ProjectSession next;
    next.startUp(app_.path(), writable_.path());
    notifier_.setAnswer(MessageAnswer::No);
    EXPECT_FALSE(offerRecovery(next, folder()));
    ASSERT_EQ(notifier_.messages().size(), 1u);
    const std::string& asked = notifier_.messages()[0].text;
    EXPECT_EQ(asked.rfind("Pictavo was closed without saving. Restore the changes to " +
                              fs::path(file).filename().string() + " from ",
                          0),
              0u)
        << asked;
    EXPECT_EQ(leftRecoveryCopies(folder()).size(), 1u);

    // Yes: exactly the changed project, marked modified, tied to its file; the copy goes.
    notifier_.clear();
    notifier_.setAnswer(MessageAnswer::Yes);
    EXPECT_TRUE(offerRecovery(next, folder()));
    EXPECT_EQ(projectDocumentText(next.project()), changed);
    EXPECT_TRUE(next.project().modified());
    EXPECT_EQ(next.project().projectFile(), file);
    EXPECT_EQ(test::readFile(file), saved) << "the user's file is not touched";
    EXPECT_TRUE(leftRecoveryCopies(folder()).empty());

    // A copy older than its project (saved since) is not offered, and goes.
    Autosave again(next, folder(), time_.clock());
    next.setDisplaySeconds(0, {0}, 6);
    time_.advance(Autosave::kDelayMs);
    ASSERT_TRUE(fs::exists(again.copyPath()));
    fs::last_write_time(again.copyPath(), fs::last_write_time(file) - std::chrono::hours(1));
    notifier_.clear();
    EXPECT_TRUE(leftRecoveryCopies(folder()).empty());
    EXPECT_FALSE(fs::exists(again.copyPath()));
}

} // namespace
