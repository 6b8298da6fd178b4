#pragma once

#include <string>

namespace pictavo {

// The folder that holds the running executable, its plugins and its resource folders
// (no trailing separator). PICTAVO_APP_DIR overrides it (tests run from another folder).
std::string applicationFolder();

// The folder the program writes its preferences, log, project folders and project files to:
// $XDG_DATA_HOME/pictavo (or ~/.local/share/pictavo), created on demand. Only a build tree's
// application folder (one that holds the build's mark, kBuildTreeMark) keeps them beside the
// program while it is writable, so a developer's runs stay inside the build; an installed
// copy never writes into its application folder, even where it could.
std::string writableFolder();

// The file a build puts into its application folder; installations leave it out.
inline constexpr const char* kBuildTreeMark = ".build-tree";

// Whether path lies in the application folder of an installed copy (one without the build's
// mark), where the program never writes: project folders named there are not used.
bool isInsideInstalledProgram(const std::string& path);

// Overrides both folders (tests); empty strings return to the rules above.
void setApplicationFolder(const std::string& folder);
void setWritableFolder(const std::string& folder);

// Joins a folder and a name with "/".
std::string joinPath(const std::string& folder, const std::string& name);

} // namespace pictavo
