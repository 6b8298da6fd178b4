/*
 * Turns a list of input paths into slideshows of the project. Each folder becomes one slideshow of
 * its regular files, sorted by path and named after the folder. All files given directly are
 * gathered into one more slideshow added after the folders. Files a slideshow refuses go to the
 * report's skippedFiles. A source left with no picture is removed again and listed in
 * emptySources.
 */
#include "session/photo_sources.h"

#include "audio/music_list.h"
#include "core/result_codes.h"
#include "model/project.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace pictavo {

namespace {

// One slideshow from a list of picture files; nothing is left behind when none could be added.
// False only when no slideshow can be added at all.
bool addSlideshowOfFiles(Project& project, const std::string& wantedName,
                         const std::vector<std::string>& files, PhotoSourceReport& report,
                         std::string& error)
{
    // The model cuts the name to its length, by characters.
    std::string name = wantedName;
    // An empty or refused name falls back to the model's next free name; only when that is refused
    // too is the slideshow limit taken as reached.
    if (name.empty() || project.addSlideshow(name) != kResultOk) {
        name = project.nextSlideshowName();
        if (project.addSlideshow(name) != kResultOk) {
            error = "cannot add another slideshow (at most " +
                    std::to_string(Project::kMaxSlideshows) + ")";
            return false;
        }
    }
    const int index = project.slideshowCount() - 1;
    Slideshow* slideshow = project.slideshow(index);
    for (const std::string& file : files) {
        if (slideshow->addPhoto(file, project.defaults()) != kResultOk)
            report.skippedFiles.push_back(file);
    }
    if (slideshow->photoCount() == 0) {
        project.removeSlideshow(index);
        report.emptySources.push_back(wantedName);
        return true;
    }
    // Default music goes only into slideshows that keep at least one photo.
    addDefaultMusic(*slideshow, project.folders().workingFolder);
    return true;
}

} // namespace

bool addSlideshowsFromPhotos(Project& project, const std::vector<std::string>& inputs,
                             PhotoSourceReport& report, std::string& error)
{
    std::vector<std::string> looseFiles;
    for (const std::string& input : inputs) {
        std::error_code code;
        // Example: "photos/" becomes "/a/photos/", whose filename is empty, so the name below
        // comes from the parent path: "photos".
        const std::string path = fs::absolute(input, code).lexically_normal().string();
        if (fs::is_directory(path, code)) {
            std::vector<std::string> files;
            // Not recursive; a folder that cannot be read yields no files and ends up as an empty
            // source.
            for (const auto& entry : fs::directory_iterator(path, code))
                if (entry.is_regular_file(code))
                    files.push_back(entry.path().string());
            std::sort(files.begin(), files.end());
            std::string name = fs::path(path).filename().string();
            if (name.empty())
                name = fs::path(path).parent_path().filename().string();
            if (!addSlideshowOfFiles(project, name, files, report, error))
                return false;
        } else if (fs::is_regular_file(path, code)) {
            looseFiles.push_back(path);
        } else {
            // Slideshows already added for earlier inputs stay in the project.
            error = "cannot find " + input;
            return false;
        }
    }
    if (!looseFiles.empty() &&
        !addSlideshowOfFiles(project, project.nextSlideshowName(), looseFiles, report, error))
        return false;
    // Counts every slideshow in the project, including any it had before this call.
    if (project.slideshowCount() == 0) {
        error = "no pictures found in the input";
        return false;
    }
    return true;
}

} // namespace pictavo
