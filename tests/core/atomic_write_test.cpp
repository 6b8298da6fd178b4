// Files the program writes for the user hold their old or their new bytes, never a mix, whatever
// stops the write: a killed process, a full disk, a folder without permission.
#include "core/xml_document.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include <csignal>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pictavo {
namespace {

namespace fs = std::filesystem;

// Runs body in a child process; what it writes to the pipe comes back (empty when it crashed).
template <typename Body> std::string inChild(Body body)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        const std::string said = body();
        const ssize_t written = ::write(pipeEnds[1], said.data(), said.size());
        _exit(written == static_cast<ssize_t>(said.size()) ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    std::string said;
    char buffer[256];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return said;
}

// A save killed at random moments, 50 times per kind of target: the file the program names is
// always the whole old or the whole new text.
TEST(AtomicWrite, KilledSaveLeavesTheOldOrTheNewBytes)
{
    test::TempDir dir;
    const std::string oldText(300000, 'o');
    const std::string newText(900000, 'n');
    std::mt19937 random(31);
    enum class Target { Plain, HardLinked, SymbolicLink };
    for (const Target kind : {Target::Plain, Target::HardLinked, Target::SymbolicLink}) {
        SCOPED_TRACE(static_cast<int>(kind));
        // How long one save takes here, so that the kills fall inside it.
        const std::string path = dir.file("timed.prg");
        ASSERT_TRUE(test::writeFile(path, oldText));
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(writeXmlFile(path, newText));
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::steady_clock::now() - start)
                                .count();
        std::uniform_int_distribution<long long> delay(0, std::max<long long>(micros * 2, 200));
        int mixed = 0;
        for (int trial = 0; trial < 50; ++trial) {
            const std::string file = dir.file("p" + std::to_string(trial) + ".prg");
            ASSERT_TRUE(test::writeFile(file, oldText));
            std::string named = file;
            if (kind == Target::HardLinked) {
                fs::create_hard_link(file, file + ".other");
            } else if (kind == Target::SymbolicLink) {
                named = file + ".link";
                fs::create_symlink(file, named);
            }
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                for (;;)
                    writeXmlFile(named, newText);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
            const std::string now = test::readFile(file);
            if (now != oldText && now != newText)
                ++mixed;
            if (kind == Target::HardLinked) {
                EXPECT_EQ(test::readFile(file + ".other"), oldText);
            }
        }
        EXPECT_EQ(mixed, 0);
    }
}

// Full disk and missing permission: the write fails, says why, and the old file stays.
TEST(AtomicWrite, FailedSaveSaysWhyAndKeepsTheOldFile)
{
    test::TempDir dir;
    const std::string oldText = "<zovudid>\r\n</zovudid>\r\n";

    // A small file system of its own (in the child's private view of the mounts).
    const std::string full = dir.file("small");
    fs::create_directories(full);
    const std::string diskFull = inChild([&]() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", full.c_str(), "tmpfs", 0, "size=64k") != 0)
            return "skip";
        const std::string path = full + "/p.prg";
        if (!test::writeFile(path, oldText))
            return "no file";
        std::string error;
        const bool written = writeXmlFile(path, std::string(200000, 'x'), &error);
        const bool kept = test::readFile(path) == oldText;
        return std::string(written ? "written" : "failed") + "|" + (kept ? "kept" : "lost") + "|" +
               error;
    });
    if (diskFull == "skip") {
        std::printf("no private file system can be mounted here; the full disk is not tried\n");
    } else {
        EXPECT_EQ(diskFull, "failed|kept|the disk is full");
    }

    // A folder the user may not write to (the child drops to another user when it runs as
    // root, which may write anywhere).
    const std::string locked = dir.file("locked");
    fs::create_directories(locked);
    const std::string path = locked + "/p.prg";
    ASSERT_TRUE(test::writeFile(path, oldText));
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    const std::string noPermission = inChild([&]() -> std::string {
        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            return "skip";
        std::string error;
        const bool written = writeXmlFile(path, "<new/>", &error);
        return std::string(written ? "written" : "failed") + "|" + error;
    });
    fs::permissions(locked, fs::perms::owner_all);
    if (noPermission != "skip") {
        EXPECT_EQ(noPermission, "failed|permission denied");
    }
    EXPECT_EQ(test::readFile(path), oldText);
    EXPECT_EQ(std::distance(fs::directory_iterator(locked), fs::directory_iterator()), 1);
}

} // namespace
} // namespace pictavo
