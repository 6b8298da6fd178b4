/*
 * Tests the small core helpers: the seeded random draw with its queue of forced values, the
 * hours:minutes:seconds formatter, log line formatting and appending from several threads, the
 * auto-reset event, the recording notifier, resolution of the application and writable folders,
 * and the leading-digit decimal reader. Several tests change process-wide state: the random seed
 * and forced draws, the log file, the installed notifier, the application folder and environment
 * variables. Each test puts that state back before it ends so the tests after it start from
 * defaults.
 */
#include "core/app_paths.h"
#include "core/auto_reset_event.h"
#include "core/log.h"
#include "core/notifier.h"
#include "core/random.h"
#include "core/time_text.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace pictavo {
namespace {

// Seeding again with the same value must replay the draws. The second pass checks each draw
// against the first run and also keeps it within 0..kRandomDrawMax.
TEST(Random, SameSeedGivesSameSequenceInRange)
{
    seedRandom(12345);
    std::vector<int> first;
    for (int i = 0; i < 1000; ++i)
        first.push_back(randomDraw());
    seedRandom(12345);
    std::set<int> distinct;
    for (int i = 0; i < 1000; ++i) {
        const int d = randomDraw();
        EXPECT_EQ(d, first[i]);
        EXPECT_GE(d, 0);
        EXPECT_LE(d, kRandomDrawMax);
        distinct.insert(d);
    }
    // Requiring more than 900 distinct values in 1000 draws rules out a generator that keeps
    // repeating a few values.
    EXPECT_GT(distinct.size(), 900u);
}

TEST(Random, KnownSequenceForSeedOne)
{
    // The generator is fixed so that reproducible runs stay reproducible across machines.
    seedRandom(1);
    EXPECT_EQ(randomDraw(), 41);
    EXPECT_EQ(randomDraw(), 18467);
    EXPECT_EQ(randomDraw(), 6334);
}

// Forced values are handed out ahead of the generator. After seeding with 1, both forced values
// come first, then the generator's first value for seed 1. So forcing does not use up generator
// state.
TEST(Random, ForcedDrawsComeFirstThenGeneratorResumes)
{
    seedRandom(1);
    const int forced[] = {32767, 0};
    forceRandomDraws(forced, 2);
    EXPECT_EQ(randomDraw(), 32767);
    EXPECT_EQ(randomDraw(), 0);
    EXPECT_EQ(randomDraw(), 41);
    // A null list with a zero count clears the queue, so later tests get plain generator draws.
    forceRandomDraws(nullptr, 0);
}

// Four threads draw at once. Only the range can be checked, because the interleaving decides which
// thread gets which value. The flag is atomic because any thread may set it.
TEST(Random, ConcurrentDrawsStayInRange)
{
    seedRandom(7);
    std::vector<std::thread> threads;
    std::atomic<bool> bad{false};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                const int d = randomDraw();
                if (d < 0 || d > kRandomDrawMax)
                    bad = true;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_FALSE(bad);
}

TEST(TimeText, FormatsHoursMinutesSeconds)
{
    const struct {
        int seconds;
        const char* text;
    } cases[] = {{0, "00:00:00"},    {59, "00:00:59"},   {60, "00:01:00"},  {3599, "00:59:59"},
                 {3600, "01:00:00"}, {3661, "01:01:01"}, {100, "00:01:40"}, {360000, "100:00:00"}};
    // Hours neither wrap at 24 nor stop at two digits: 360000 seconds is exactly 100 hours, so
    // that field widens to three digits.
    for (const auto& c : cases)
        EXPECT_EQ(timeText(c.seconds), c.text) << c.seconds;
}

TEST(Log, LineFormat)
{
    // Pins the time zone so the local-time fields of the fixed timestamp come out the same on
    // every machine.
    setenv("TZ", "UTC", 1);
    tzset();
    // 2009-02-13 23:31:30 UTC
    EXPECT_EQ(formatLogLine("Software start!", 1234567890),
              "23:31:30, Feb 13, 2009: Software start!\n");
    // A message that already ends in a newline still gets one appended, which leaves an empty line
    // after it.
    EXPECT_EQ(formatLogLine("Quit software!\n", 1234567890),
              "23:31:30, Feb 13, 2009: Quit software!\n\n");
}

// Four threads each write 50 lines of a thread tag plus 200 x's. Every line after the first must
// contain the ": T" that follows the time prefix and must end with the whole payload, so no write
// was split by another. The earlier content must stay as the first line, with exactly 200 lines
// after it.
TEST(Log, AppendsAndNeverInterleavesLines)
{
    test::TempDir dir;
    const std::string path = dir.file("log.txt");
    test::writeFile(path, "earlier line\n");
    setLogFile(path);
    const std::string payload(200, 'x');
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i)
                writeLog("T" + std::to_string(t) + " " + payload);
        });
    for (auto& t : threads)
        t.join();
    // An empty path detaches the log file, so log writes from later tests do not land in the
    // temporary folder.
    setLogFile("");

    std::istringstream in(test::readFile(path));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "earlier line");
    int count = 0;
    while (std::getline(in, line)) {
        ++count;
        EXPECT_NE(line.find(": T"), std::string::npos) << line;
        EXPECT_EQ(line.substr(line.size() - payload.size()), payload);
    }
    EXPECT_EQ(count, 200);
}

// Passes as long as writing returns without crashing or throwing when the file cannot be opened.
TEST(Log, UnwritableFileIsIgnored)
{
    setLogFile("/nonexistent-folder/log.txt");
    writeLog("nothing happens");
    setLogFile("");
}

TEST(AutoResetEvent, SetIsTakenOnce)
{
    AutoResetEvent e;
    EXPECT_FALSE(e.test());
    // Two sets before a test count as one signal: the first test takes it and resets it, the
    // second finds it clear, and a short waitFor then times out with false.
    e.set();
    e.set();
    EXPECT_TRUE(e.test());
    EXPECT_FALSE(e.test());
    EXPECT_FALSE(e.waitFor(std::chrono::milliseconds(1)));
}

TEST(AutoResetEvent, WakesWaiterOnAnotherThread)
{
    AutoResetEvent stop;
    AutoResetEvent done;
    // stop wakes the worker, which then signals done. The long timeout only comes into play if the
    // wake-up is lost.
    std::thread worker([&] {
        stop.wait();
        done.set();
    });
    stop.set();
    EXPECT_TRUE(done.waitFor(std::chrono::seconds(10)));
    worker.join();
    // Returning from wait reset stop automatically, so it reads as clear here.
    EXPECT_FALSE(stop.test());
}

TEST(Notifier, RecordingNotifierFitsAnswerToButtons)
{
    RecordingNotifier rec;
    // installNotifier returns the notifier it replaced. That one is restored before the ASSERT
    // below, so a failing check cannot leave the recorder installed for later tests.
    Notifier* previous = installNotifier(&rec);
    EXPECT_EQ(notifier().showMessage("hello"), MessageAnswer::Ok);
    rec.setAnswer(MessageAnswer::Cancel);
    EXPECT_EQ(notifier().showMessage("q", "Query", MessageButtons::YesNoCancel),
              MessageAnswer::Cancel);
    // The recorder answers with its set answer when the buttons offer it. Cancel is not among
    // YesNo, so that call gets No instead. The first call, before any answer was set, got Ok.
    EXPECT_EQ(notifier().showMessage("q", "Query", MessageButtons::YesNo), MessageAnswer::No);
    EXPECT_EQ(notifier().showMessage("q", "Slidora", MessageButtons::OkCancel),
              MessageAnswer::Cancel);
    installNotifier(previous);
    ASSERT_EQ(rec.messages().size(), 4u);
    EXPECT_EQ(rec.messages()[0].text, "hello");
    EXPECT_EQ(rec.messages()[1].caption, "Query");
}

TEST(AppPaths, OverridesAndJoin)
{
    setApplicationFolder("/opt/pictavo");
    EXPECT_EQ(applicationFolder(), "/opt/pictavo");
    setWritableFolder("/tmp/somewhere");
    EXPECT_EQ(writableFolder(), "/tmp/somewhere");
    // An empty override drops back to the computed choice, which for a folder that does not exist
    // is the per-user one.
    setWritableFolder("");
    // /opt/pictavo does not exist, so it is not writable: the per-user folder is used.
    EXPECT_NE(writableFolder(), "/opt/pictavo");
    setApplicationFolder("");
    EXPECT_EQ(joinPath("/a", "b"), "/a/b");
    // A trailing slash on the folder is not doubled, and an empty folder gives the bare name with
    // no separator.
    EXPECT_EQ(joinPath("/a/", "b"), "/a/b");
    EXPECT_EQ(joinPath("", "b"), "b");
}

// A build keeps its projects and settings beside the program; an installed copy never writes
// into its application folder, even where the folder happens to be writable.
TEST(AppPaths, OnlyABuildTreeIsWrittenInto)
{
    test::TempDir data;
    // Points the per-user data folder at a temporary folder, so the installed case resolves to
    // "<data>/pictavo". The old value, or its absence, is put back at the end.
    const char* previous = std::getenv("XDG_DATA_HOME");
    const std::string previousData = previous ? previous : "";
    ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "build tree" : "installed");
        test::TempDir app;
        // The second pass places the build-tree mark file in the application folder. Only then
        // does the program write beside itself.
        if (marked)
            ASSERT_TRUE(test::writeFile(app.file(kBuildTreeMark), "build\n"));
        setApplicationFolder(app.path());
        EXPECT_EQ(writableFolder(), marked ? app.path() : data.path() + "/pictavo");
        EXPECT_EQ(isInsideInstalledProgram(app.file("samples/demo")), !marked);
        // The path is normalised before the comparison: a ".." that stays inside the folder still
        // counts as inside.
        EXPECT_EQ(isInsideInstalledProgram(app.path() + "/samples/../samples/demo/temp"), !marked);
        // A sibling folder whose name merely starts with the application folder's path is not
        // inside it.
        EXPECT_FALSE(isInsideInstalledProgram(app.path() + "-other/demo"));
        EXPECT_FALSE(isInsideInstalledProgram(data.file("Project_1")));
    }
    setApplicationFolder("");
    if (previous)
        ::setenv("XDG_DATA_HOME", previousData.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

} // namespace
} // namespace pictavo

#include "core/decimal.h"

namespace pictavo {
namespace {

// Reads like a leading-integer parse. Optional white space, including CR LF, then one sign, then
// digits up to the first non-digit. No digits gives 0, even after a sign. Values beyond int clamp
// to INT_MAX or INT_MIN.
TEST(Decimal, ReadsLeadingDigitsLikeTheFileReaders)
{
    const struct {
        const char* text;
        int value;
    } cases[] = {{"42", 42},
                 {"  7", 7},
                 {"\r\n 12\r\n", 12},
                 {"-3", -3},
                 {"+5", 5},
                 {"12abc", 12},
                 {"1.5", 1},
                 {"abc", 0},
                 {"", 0},
                 {"-", 0},
                 {"- 3", 0},
                 {"0012", 12},
                 {"29.97", 29},
                 {"99999999999", 2147483647},
                 {"-99999999999", -2147483647 - 1}};
    for (const auto& c : cases)
        EXPECT_EQ(decimalValue(c.text), c.value) << '"' << c.text << '"';
}

} // namespace
} // namespace pictavo
