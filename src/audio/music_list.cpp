/*
 * Keeps a slideshow's list of music tracks: adding a chosen file after checking and measuring it,
 * removing and reordering tracks, and naming each track's converted file for a job. Adding runs in
 * three steps: musicFileToMeasure picks the file to read, queryAudioDuration measures it, and
 * addMeasuredMusicTrack builds the track; addMusicTrack runs them in that order. Every change to
 * the list ends with updateTrackStarts, so starts follow list order, and the Project overloads
 * also mark the project modified.
 */
#include "audio/music_list.h"

#include "audio/audio_converter.h"
#include "core/app_paths.h"
#include "core/notifier.h"
#include "core/time_text.h"
#include "model/file_names.h"
#include "model/project.h"
#include "model/resource_paths.h"
#include "model/slideshow.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <system_error>

namespace pictavo {

namespace {

// Cuts at the last dot, so "a.b.mp3" gives "a.b", and a name without a dot comes back whole.
std::string withoutExtension(const std::string& name)
{
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// An error, such as an unreadable folder, counts as a missing file instead of throwing.
bool fileExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

void markModified(Project& project)
{
    project.setModified(true);
}

} // namespace

std::string defaultMusicPath()
{
    return ResourcePaths::fromApplicationFolder(applicationFolder()).defaultMusic;
}

std::string illegalMusicMessage(const std::string& path)
{
    return "file:'" + path + "' is not a legal mp3 file, so it will not be added!";
}

// Returns the path to read for the length, or "" to stop the adding; a path that is missing falls
// through to the default music.
std::string musicFileToMeasure(const Slideshow& slideshow, const std::string& path,
                               const std::string& workingFolder)
{
    if (path.empty() || workingFolder.empty())
        return {};
    const std::vector<AudioTrack>& tracks = slideshow.music();
    const bool known = std::any_of(tracks.begin(), tracks.end(), [&](const AudioTrack& track) {
        return track.originalPath == path;
    });
    if (known)
        return {};
    // A pipe, device or folder under a music name would be read forever or not at all.
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    // Only a status read without error is judged here; a missing path has no status and goes on to
    // the default-music fallback below.
    if (!error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        notifier().showMessage("file:'" + path +
                               "' is not a plain file (a pipe, device or folder), so it will not "
                               "be added!");
        return {};
    }
    return fileExists(path) ? path : defaultMusicPath();
}

void addMeasuredMusicTrack(Slideshow& slideshow, const std::string& path,
                           const std::string& workingFolder, int durationSeconds)
{
    std::vector<AudioTrack>& tracks = slideshow.music();
    // musicFileToMeasure's duplicate check is made again, so a path listed between measuring and
    // adding is not listed twice.
    if (std::any_of(tracks.begin(), tracks.end(),
                    [&](const AudioTrack& track) { return track.originalPath == path; }))
        return;
    AudioTrack track;
    track.name = fileNameOf(path);
    // The converted file is named from the chosen name, not from the file read, so a missing file
    // replaced by the default music still gets a name of its own.
    track.mp2Path = workingFolder + "/temp/" + safeFileName(withoutExtension(track.name)) + ".mp2";
    track.originalPath = fileExists(path) ? path : defaultMusicPath();
    track.durationSeconds = durationSeconds;
    track.durationText = timeText(track.durationSeconds);
    if (track.durationSeconds != 0)
        tracks.push_back(std::move(track));
    else
        notifier().showMessage(illegalMusicMessage(path));
    // Runs also when the track was refused, which leaves the starts as they were.
    updateTrackStarts(tracks);
}

void addMusicTrack(Slideshow& slideshow, const std::string& path, const std::string& workingFolder)
{
    const std::string measured = musicFileToMeasure(slideshow, path, workingFolder);
    if (measured.empty())
        return;
    addMeasuredMusicTrack(slideshow, path, workingFolder, queryAudioDuration(measured));
}

void addDefaultMusic(Slideshow& slideshow, const std::string& workingFolder)
{
    addMusicTrack(slideshow, defaultMusicPath(), workingFolder);
}

bool isMusicFileName(const std::string& path)
{
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos)
        return false;
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The extension is lowered before comparing, so "Song.MP3" is taken and "song.mp3.txt" is not.
    return extension == "mp3" || extension == "mp2" || extension == "wav" || extension == "wma";
}

void addMusicFromDialog(Project& project, const std::vector<std::string>& chosenPaths)
{
    Slideshow* first = project.slideshow(0);
    if (first == nullptr)
        return;
    for (const std::string& path : chosenPaths) {
        if (isMusicFileName(path))
            addMusicTrack(*first, path, project.folders().workingFolder);
    }
    markModified(project);
}

int removeMusicTrack(Project& project, Slideshow& slideshow, int position)
{
    std::vector<AudioTrack>& tracks = slideshow.music();
    if (position < 0 || position >= static_cast<int>(tracks.size()))
        return 1;
    tracks.erase(tracks.begin() + position);
    updateTrackStarts(tracks);
    markModified(project);
    return 0;
}

void moveMusicTrackUp(Project& project, Slideshow& slideshow, int position)
{
    std::vector<AudioTrack>& tracks = slideshow.music();
    if (position < 1 || position >= static_cast<int>(tracks.size()))
        return;
    // Example: position 2 of four tracks swaps tracks 2 and 1; position 0 is ignored, as no track
    // comes before it.
    std::swap(tracks[position], tracks[position - 1]);
    updateTrackStarts(tracks);
    markModified(project);
}

void moveMusicTrackDown(Project& project, Slideshow& slideshow, int position)
{
    std::vector<AudioTrack>& tracks = slideshow.music();
    if (position < 0 || position + 1 >= static_cast<int>(tracks.size()))
        return;
    std::swap(tracks[position], tracks[position + 1]);
    updateTrackStarts(tracks);
    markModified(project);
}

// Starts add up whole-second durations: tracks of 120 and 95 seconds start at 0 and 120, shown as
// "00:00:00" and "00:02:00".
void updateTrackStarts(std::vector<AudioTrack>& tracks)
{
    int start = 0;
    for (AudioTrack& track : tracks) {
        track.startSeconds = start;
        track.startText = timeText(start);
        track.durationText = timeText(track.durationSeconds);
        start += track.durationSeconds;
    }
}

void assignJobAudioPaths(Slideshow& slideshow, const std::string& tempFolder,
                         const std::string& extension)
{
    slideshow.setMusicFile(extension, tempFolder);
    std::vector<AudioTrack>& tracks = slideshow.music();

    // Names that no converted file may take: the joined file, every track's own music file,
    // and the plain names of all tracks (so a numbered name never takes a later one's).
    std::set<std::string> blocked{slideshow.mp2Path()};
    for (const AudioTrack& track : tracks) {
        blocked.insert(track.originalPath);
        blocked.insert(track.mp2Path);
    }
    // Holds the names given so far in list order, so the first track with a name keeps it and
    // later ones are renumbered.
    std::set<std::string> used;
    for (AudioTrack& track : tracks) {
        const bool clash = used.count(track.mp2Path) != 0 || track.mp2Path == slideshow.mp2Path() ||
                           std::any_of(tracks.begin(), tracks.end(), [&](const AudioTrack& t) {
                               return t.originalPath == track.mp2Path;
                           });
        // Example: two tracks named "song.mp3", temp folder "/t", extension "mp2": the first keeps
        // "/t/song.mp2", the second tries "/t/song_2.mp2", then "_3" and so on, until a name is
        // neither blocked nor used.
        if (clash) {
            const std::string base =
                tempFolder + "/" + safeFileName(withoutExtension(track.name)) + "_";
            // Ends because blocked and used are finite, so some number is always free.
            for (int number = 2;; ++number) {
                std::string candidate = base + std::to_string(number) + "." + extension;
                if (blocked.count(candidate) == 0 && used.count(candidate) == 0) {
                    track.mp2Path = std::move(candidate);
                    break;
                }
            }
        }
        used.insert(track.mp2Path);
    }
}

} // namespace pictavo
