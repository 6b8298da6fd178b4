/*
 * Finds the program's folders: the application folder, from an override, the PICTAVO_APP_DIR
 * variable or the executable's folder, and a writable folder that is the application folder in a
 * writable build tree and a per-user data folder otherwise. Overrides are kept under one mutex,
 * and isInsideInstalledProgram uses both folders to tell paths of an installed copy.
 */
#include "core/app_paths.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <unistd.h>

namespace pictavo {
namespace {

// Overrides set by setApplicationFolder and setWritableFolder; an empty string means none, and
// mutex guards both.
struct Folders {
    std::mutex mutex;
    std::string application;
    std::string writable;
};

Folders& folders()
{
    static Folders f;
    return f;
}

std::string executableFolder()
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Where /proc/self/exe cannot be read, the current folder stands in for the executable's.
    if (ec)
        return std::filesystem::current_path(ec).string();
    return exe.parent_path().string();
}

std::string userDataFolder()
{
    std::string base;
    // XDG_DATA_HOME first, then "$HOME/.local/share", then "/tmp"; empty variables count as unset.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.local/share";
    else
        base = "/tmp";
    return base + "/pictavo";
}

} // namespace

std::string applicationFolder()
{
    Folders& f = folders();
    std::lock_guard lock(f.mutex);
    if (!f.application.empty())
        return f.application;
    if (const char* env = std::getenv("PICTAVO_APP_DIR"); env && *env)
        return env;
    return executableFolder();
}

std::string writableFolder()
{
    {
        Folders& f = folders();
        std::lock_guard lock(f.mutex);
        if (!f.writable.empty())
            return f.writable;
    }
    const std::string app = applicationFolder();
    // A build tree the user can write to is its own writable folder.
    if (::access(joinPath(app, kBuildTreeMark).c_str(), F_OK) == 0 &&
        ::access(app.c_str(), W_OK) == 0)
        return app;
    const std::string data = userDataFolder();
    std::error_code ec;
    // Creation errors are ignored; the path is returned either way.
    std::filesystem::create_directories(data, ec);
    return data;
}

namespace {

// Whether path is folder or lies below it, links followed as far as they exist.
bool isBelow(const std::string& path, const std::string& folder)
{
    std::error_code error;
    const std::filesystem::path real = std::filesystem::weakly_canonical(path, error);
    if (error || folder.empty())
        return false;
    const std::filesystem::path base = std::filesystem::weakly_canonical(folder, error);
    if (error)
        return false;
    // Compares whole path components, so "/opt/app2" is not below "/opt/app".
    const auto [baseEnd, realEnd] =
        std::mismatch(base.begin(), base.end(), real.begin(), real.end());
    return baseEnd == base.end();
}

} // namespace

bool isInsideInstalledProgram(const std::string& path)
{
    const std::string app = applicationFolder();
    // Inside a build tree no path counts as the installed program.
    if (path.empty() || app.empty() || ::access(joinPath(app, kBuildTreeMark).c_str(), F_OK) == 0)
        return false;
    // A writable folder set on purpose (tests, a portable copy) is the program's own.
    return isBelow(path, app) && !isBelow(path, writableFolder());
}

void setApplicationFolder(const std::string& folder)
{
    Folders& f = folders();
    std::lock_guard lock(f.mutex);
    f.application = folder;
}

void setWritableFolder(const std::string& folder)
{
    Folders& f = folders();
    std::lock_guard lock(f.mutex);
    f.writable = folder;
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

} // namespace pictavo
