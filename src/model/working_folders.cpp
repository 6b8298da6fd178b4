#include "model/working_folders.h"

#include "core/app_paths.h"
#include "core/log.h"
#include "model/project.h"
#include "model/project_file.h"
#include "model/project_folders.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

namespace pictavo {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kProjectFolderPrefix = "Project_";

bool isRealFolder(const fs::path& path)
{
    std::error_code error;
    return fs::symlink_status(path, error).type() == fs::file_type::directory;
}

// An absolute path with "." and ".." resolved and without a trailing separator.
fs::path normalised(const std::string& text)
{
    fs::path path = fs::path(text).lexically_normal();
    if (!path.has_filename() && path.has_parent_path() && path != path.root_path())
        path = path.parent_path();
    return path;
}

bool isFileSystemRoot(const fs::path& path)
{
    return path.empty() || path == path.root_path() || !path.has_relative_path();
}

// Removes a folder when it is a real, empty folder.
void removeEmptyFolder(const std::string& folder)
{
    if (folder.empty() || !isRealFolder(folder))
        return;
    std::error_code error;
    if (fs::is_empty(folder, error) && !error)
        fs::remove(folder, error);
}

void removeFolderTree(const std::string& folder)
{
    std::error_code error;
    fs::remove_all(folder, error);
    if (error)
        writeLog("cannot remove the folder " + folder + ": " + error.message());
}

// Moves a file to target; an existing file there is never replaced.
bool moveFileTo(const fs::path& file, const fs::path& target)
{
    std::error_code error;
    if (fs::exists(fs::symlink_status(target, error)))
        return false;
    fs::rename(file, target, error);
    if (!error)
        return true;
    // Another file system: copy, then remove the original.
    error.clear();
    if (!fs::copy_file(file, target, fs::copy_options::none, error) || error)
        return false;
    fs::remove(file, error);
    return !error;
}

// "<folder>/<name>", or "<folder>/<stem>_<n><extension>" for the first n whose name is free.
fs::path freeNameIn(const fs::path& folder, const fs::path& name)
{
    fs::path candidate = folder / name;
    std::error_code error;
    for (int n = 1; fs::exists(fs::symlink_status(candidate, error)); ++n)
        candidate =
            folder / (name.stem().string() + "_" + std::to_string(n) + name.extension().string());
    return candidate;
}

// The number of a "Project_<number>" folder: its leading decimal digits (after white space and
// a sign, as the program reads numbers), 0 without digits or for a negative number, and
// kHighestFolderNumber for anything beyond it.
constexpr unsigned long long kHighestFolderNumber = 999'999'999'999'999'999ULL;

unsigned long long projectFolderNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-')
            return 0;
        ++i;
    }
    unsigned long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
        if (value >= kHighestFolderNumber)
            return kHighestFolderNumber;
    }
    return value;
}

// True when a project file in one of the folders where project files are kept names the
// working folder: such a folder belongs to a saved project and is never cleaned away.
bool namedBySavedProject(const Project& project, const fs::path& working)
{
    std::vector<fs::path> folders;
    if (!project.projectFile().empty())
        folders.push_back(normalised(fs::absolute(project.projectFile()).string()).parent_path());
    folders.push_back(working.parent_path());
    folders.push_back(working);
    constexpr int kMostFilesRead = 1000;
    int filesRead = 0;
    for (std::size_t f = 0; f < folders.size(); ++f) {
        if (std::find(folders.begin(), folders.begin() + f, folders[f]) != folders.begin() + f)
            continue;
        std::error_code error;
        for (fs::directory_iterator it(folders[f], error), end; !error && it != end;
             it.increment(error)) {
            std::error_code statusError;
            if (it->path().extension() != ".prg" || !it->is_regular_file(statusError))
                continue;
            if (++filesRead > kMostFilesRead)
                return true; // too many to tell: keep the folder
            const std::string named = projectFileWorkingFolder(it->path().string());
            if (!named.empty() && normalised(named) == working)
                return true;
        }
    }
    return false;
}

} // namespace

bool isProjectTempFolder(const std::string& path, const std::string& workingFolder)
{
    if (path.empty() || workingFolder.empty())
        return false;
    const fs::path temp = normalised(path);
    const fs::path working = normalised(workingFolder);
    if (!temp.is_absolute() || !working.is_absolute() || isFileSystemRoot(working))
        return false;
    if (temp.filename() != "temp" || temp.parent_path() != working)
        return false;
    return isRealFolder(temp);
}

std::string nextProjectFolder(const std::string& base)
{
    unsigned long long highest = 0;
    std::error_code error;
    for (fs::directory_iterator it(base, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, kProjectFolderPrefix.size(), kProjectFolderPrefix) != 0)
            continue;
        highest = std::max(highest, projectFolderNumber(std::string_view(name).substr(
                                        kProjectFolderPrefix.size())));
    }
    // A number past every one in use; should the numbers run out, the lowest free one. A
    // folder that exists is never handed out, whatever its name says.
    unsigned long long number = highest < kHighestFolderNumber ? highest + 1 : 1;
    auto folderOf = [&base](unsigned long long n) {
        return base + "/" + std::string(kProjectFolderPrefix) + std::to_string(n);
    };
    while (fs::exists(fs::symlink_status(folderOf(number), error)))
        ++number;
    return folderOf(number);
}

std::string nextProjectFile(const std::string& folder)
{
    for (long long n = 0;; ++n) {
        const std::string candidate = folder + "/project" + std::to_string(n) + ".prg";
        std::error_code error;
        if (!fs::exists(fs::symlink_status(candidate, error)))
            return candidate;
    }
}

void useWorkingFolder(Project& project, const std::string& workingFolder)
{
    project.folders() = ProjectFolders::forWorkingFolder(workingFolder);
    project.defaults().tempFolder = project.folders().tempFolder;
    project.defaults().outputFolder = project.folders().outputFolder;
}

void newProjectFolders(Project& project)
{
    useWorkingFolder(project, nextProjectFolder(writableFolder()));
    std::error_code error;
    fs::create_directories(project.folders().tempFolder, error);
    fs::create_directories(project.folders().outputFolder, error);
}

void changeWorkingFolder(Project& project, const std::string& base)
{
    const std::string newTemp = base + "/temp";
    const std::string oldTemp = project.defaults().tempFolder;
    if (newTemp == oldTemp)
        return;

    // Files are moved out of, and the old folder removed, only when it is a program-made
    // "temp" folder; a temp path from a hand-made project file that names another folder is
    // left as it is.
    const fs::path oldPath = normalised(oldTemp);
    const fs::path newPath = normalised(newTemp);
    const bool ownTemp = isProjectTempFolder(oldTemp, oldPath.parent_path().string());

    // The photos' working copies in the old folder. Each is moved (under a new name when the
    // new folder already holds one of its name) and its photos follow it; a photo whose copy
    // was not moved keeps its path.
    std::map<fs::path, std::vector<PhotoItem*>> copies;
    for (int i = 0; i < project.slideshowCount(); ++i) {
        Slideshow& slideshow = *project.slideshow(i);
        for (int p = 0; p < slideshow.photoCount(); ++p) {
            PhotoItem& photo = *slideshow.photo(p);
            if (photo.workingPath != photo.originalPath && !photo.workingPath.empty() &&
                normalised(photo.workingPath).parent_path() == oldPath)
                copies[normalised(photo.workingPath).filename()].push_back(&photo);
        }
    }

    std::error_code error;
    fs::create_directories(newTemp, error);
    bool everyFileMoved = true;
    if (ownTemp) {
        // The listing is taken first; the folder is not changed while it is being read.
        std::vector<fs::path> files;
        for (fs::directory_iterator it(oldTemp, error), end; !error && it != end;
             it.increment(error)) {
            std::error_code statusError;
            if (it->symlink_status(statusError).type() != fs::file_type::directory)
                files.push_back(it->path());
        }
        if (error)
            everyFileMoved = false;
        for (const fs::path& file : files) {
            const auto copy = copies.find(file.filename());
            const fs::path target = copy != copies.end() ? freeNameIn(newTemp, file.filename())
                                                         : fs::path(newTemp) / file.filename();
            if (!moveFileTo(file, target)) {
                writeLog("cannot move " + file.string() + " to " + newTemp);
                everyFileMoved = false;
                continue;
            }
            if (copy != copies.end())
                for (PhotoItem* photo : copy->second)
                    photo->workingPath = target.string();
        }
    }

    // The old folder goes only when nothing of it stayed behind unmoved and the new temp
    // folder does not lie inside it.
    const auto relative = newPath.lexically_relative(oldPath);
    const bool newInsideOld = !relative.empty() && *relative.begin() != "..";
    if (ownTemp && everyFileMoved && !newInsideOld)
        removeFolderTree(oldTemp);

    project.folders().workingFolder = base;
    project.folders().tempFolder = newTemp;
    project.folders().outputFolder = base + "/Output";
    project.defaults().tempFolder = newTemp;
    project.defaults().outputFolder = base + "/Output";
    for (int i = 0; i < project.slideshowCount(); ++i)
        project.slideshow(i)->rebaseOwnFiles(newTemp);
}

void cleanUnsavedProject(Project& project)
{
    std::error_code error;
    if (!project.projectFile().empty() &&
        fs::exists(fs::symlink_status(project.projectFile(), error)))
        return;
    const std::string& working = project.folders().workingFolder;
    if (!working.empty() && namedBySavedProject(project, normalised(working))) {
        writeLog("the working folder " + working +
                 " belongs to a saved project; it is not cleaned away");
        return;
    }
    const std::string& temp = project.defaults().tempFolder;
    if (isProjectTempFolder(temp, working))
        removeFolderTree(temp);
    const std::string& output = project.defaults().outputFolder;
    if (!output.empty() && !working.empty() && normalised(output) == normalised(working) / "Output")
        removeEmptyFolder(output);
    if (!working.empty() && normalised(working).is_absolute() &&
        !isFileSystemRoot(normalised(working)))
        removeEmptyFolder(working);
}

bool projectFoldersAllowed(const ProjectFolders& folders, const std::string& projectFile,
                           const std::string& writableFolder)
{
    const fs::path working = normalised(folders.workingFolder);
    if (folders.workingFolder.empty() || !working.is_absolute() || isFileSystemRoot(working) ||
        normalised(folders.tempFolder) != working / "temp" ||
        normalised(folders.outputFolder) != working / "Output")
        return false;
    // Where the folders really are: links are followed as far as the path exists.
    std::error_code error;
    const fs::path real = fs::weakly_canonical(working, error);
    if (error || fs::weakly_canonical(working / "temp", error) != real / "temp" || error ||
        fs::weakly_canonical(working / "Output", error) != real / "Output" || error)
        return false;
    auto inside = [&real](const fs::path& base) {
        if (base.empty() || !base.is_absolute())
            return false;
        std::error_code code;
        const fs::path realBase = fs::weakly_canonical(normalised(base.string()), code);
        if (code || isFileSystemRoot(realBase))
            return false;
        const auto [baseEnd, realEnd] =
            std::mismatch(realBase.begin(), realBase.end(), real.begin(), real.end());
        return baseEnd == realBase.end();
    };
    const fs::path projectFolder = fs::absolute(projectFile, error).parent_path();
    return inside(writableFolder) || (!error && inside(projectFolder));
}

} // namespace pictavo
