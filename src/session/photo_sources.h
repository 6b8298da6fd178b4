#pragma once

// Slideshows made from photo files and folders given by the user (the command-line maker's
// inputs): every folder becomes a slideshow named after it with the pictures directly in it, in
// name order; loose files together make one more slideshow. Each slideshow that got photos gets
// the default music.

#include <string>
#include <vector>

namespace pictavo {

class Project;

struct PhotoSourceReport {
    // Files that are not readable pictures, passed over.
    std::vector<std::string> skippedFiles;
    // Folders (or the loose files' slideshow name) that gave no picture at all.
    std::vector<std::string> emptySources;
};

// Adds the slideshows to the project. False with the reason in error when an input does not
// exist, the slideshow limit is reached or no picture was found at all.
bool addSlideshowsFromPhotos(Project& project, const std::vector<std::string>& inputs,
                             PhotoSourceReport& report, std::string& error);

} // namespace pictavo
