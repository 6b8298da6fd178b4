/*
 * Tests the music list of a slideshow. updateTrackStarts turns each track's length into running
 * start times and texts. The remove and move helpers edit the list through the Project, which is
 * marked modified only when something changes. addMusicTrack, addDefaultMusic and
 * addMusicFromDialog measure files through the audio converter, refuse duplicates and files that
 * are not plain sound files, and fall back to the default music for a missing file.
 * assignJobAudioPaths is checked to give each track a converted file of its own inside the temp
 * folder, and the AudioTest fixture supplies dir and the collected messages.
 */
#include "audio/audio_converter.h"
#include "audio/music_list.h"
#include "audio_fixture.h"
#include "audio_test_support.h"
#include "model/file_names.h"
#include "model/project.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

namespace pictavo {
namespace {

using test::AudioTest;
using test::makeSound;

// Builds a track under a made-up /music path; only its name and length matter here, and the start
// fields are left to updateTrackStarts.
AudioTrack trackOf(const std::string& name, int seconds)
{
    AudioTrack track;
    track.name = name;
    track.originalPath = "/music/" + name;
    track.durationSeconds = seconds;
    return track;
}

std::vector<std::string> namesOf(const Slideshow& slideshow)
{
    std::vector<std::string> names;
    for (const AudioTrack& track : slideshow.music())
        names.push_back(track.name);
    return names;
}

std::vector<std::string> startTextsOf(const std::vector<AudioTrack>& tracks)
{
    std::vector<std::string> texts;
    for (const AudioTrack& track : tracks)
        texts.push_back(track.startText);
    return texts;
}

// Worked example: lengths 30, 45 and 20 s give starts 0, 30 and 75 s, and 75 s reads 00:01:15.
TEST(TrackStarts, StartsAreTheSumsOfTheLengthsBefore)
{
    std::vector<AudioTrack> tracks{trackOf("a.mp3", 30), trackOf("b.mp3", 45),
                                   trackOf("c.mp3", 20)};
    updateTrackStarts(tracks);
    EXPECT_EQ(startTextsOf(tracks), (std::vector<std::string>{"00:00:00", "00:00:30", "00:01:15"}));
    EXPECT_EQ(tracks[1].durationText, "00:00:45");
    EXPECT_EQ(tracks[2].startSeconds, 75);

    // Starts 200, 380 and 441 s read 00:03:20, 00:06:20 and 00:07:21. The last track's length,
    // raised to an hour, enters no start, so only its durationText, 01:00:00, shows hours.
    std::vector<AudioTrack> long_{trackOf("a", 200), trackOf("b", 180), trackOf("c", 61),
                                  trackOf("d", 1)};
    long_[3].durationSeconds = 3600;
    updateTrackStarts(long_);
    EXPECT_EQ(startTextsOf(long_),
              (std::vector<std::string>{"00:00:00", "00:03:20", "00:06:20", "00:07:21"}));
    EXPECT_EQ(long_[3].durationText, "01:00:00");
}

TEST(MusicListEdits, RemoveAndMoveKeepStartsAndMarkModified)
{
    Project project;
    ASSERT_EQ(project.addSlideshow("Show"), 0);
    Slideshow& show = *project.slideshow(0);
    show.music() = {trackOf("a.mp3", 30), trackOf("b.mp3", 45), trackOf("c.mp3", 20)};
    updateTrackStarts(show.music());

    struct Case {
        const char* what;
        int position;
        int result;
    };
    // On a list of three, -1 and 3 lie outside 0..2: the result is 1 and neither the list nor the
    // modified flag changes.
    for (const Case& c : {Case{"below", -1, 1}, Case{"past the end", 3, 1}}) {
        project.setModified(false);
        EXPECT_EQ(removeMusicTrack(project, show, c.position), c.result) << c.what;
        EXPECT_EQ(show.music().size(), 3u) << c.what;
        EXPECT_FALSE(project.modified()) << c.what;
    }

    project.setModified(false);
    // Removing the first track recomputes the starts: b and c now begin at 0 and 45 s.
    EXPECT_EQ(removeMusicTrack(project, show, 0), 0);
    EXPECT_TRUE(project.modified());
    EXPECT_EQ(startTextsOf(show.music()), (std::vector<std::string>{"00:00:00", "00:00:45"}));

    show.music().push_back(trackOf("d.mp3", 10));
    updateTrackStarts(show.music()); // b c d

    // Positions outside the allowed range change nothing and do not mark the project.
    for (int position : {0, 3, -1, 7}) {
        project.setModified(false);
        moveMusicTrackUp(project, show, position);
        EXPECT_FALSE(project.modified()) << position;
    }
    // Down is refused at the last position 2 and outside the list, just as up is refused at 0.
    for (int position : {2, -1, 3}) {
        project.setModified(false);
        moveMusicTrackDown(project, show, position);
        EXPECT_FALSE(project.modified()) << position;
    }
    EXPECT_EQ(namesOf(show), (std::vector<std::string>{"b.mp3", "c.mp3", "d.mp3"}));

    // Up at 2 swaps c and d, giving b d c; down at 0 swaps b and d, giving d b c. With lengths 10,
    // 45 and 20 the starts are 0, 10 and 55 s.
    moveMusicTrackUp(project, show, 2);
    EXPECT_TRUE(project.modified());
    EXPECT_EQ(namesOf(show), (std::vector<std::string>{"b.mp3", "d.mp3", "c.mp3"}));
    moveMusicTrackDown(project, show, 0);
    EXPECT_EQ(namesOf(show), (std::vector<std::string>{"d.mp3", "b.mp3", "c.mp3"}));
    EXPECT_EQ(startTextsOf(show.music()),
              (std::vector<std::string>{"00:00:00", "00:00:10", "00:00:55"}));
}

class AddMusic : public AudioTest {};

TEST_F(AddMusic, SoundFilesOfEveryKindAreMeasuredAndAdded)
{
    const std::string working = dir.file("Project_1");
    // A Slideshow without a Project; converted names are placed under working/temp.
    Slideshow show("Show", working);
    struct Case {
        const char* name;
        double seconds;
        int expected;
    };
    const Case cases[] = {
        {"tone.wav", 3.0, 3}, {"tone.mp3", 4.0, 4}, {"tone.mp2", 2.0, 2}, {"Tone.WAV", 1.5, 1}};
    for (const Case& c : cases) {
        const std::string path = dir.file(c.name);
        ASSERT_TRUE(makeSound(path, c.seconds)) << c.name;
        EXPECT_EQ(queryAudioDuration(path), c.expected) << c.name;
        addMusicTrack(show, path, working);
    }
    ASSERT_EQ(show.music().size(), 4u);
    const AudioTrack& mp3 = show.music()[1];
    EXPECT_EQ(mp3.originalPath, dir.file("tone.mp3"));
    EXPECT_EQ(mp3.name, "tone.mp3");
    // The converted name swaps the extension for .mp2 under working/temp.
    EXPECT_EQ(mp3.mp2Path, working + "/temp/tone.mp2");
    EXPECT_EQ(mp3.durationSeconds, 4);
    EXPECT_EQ(mp3.durationText, "00:00:04");
    // Starts 0, 3, 7 and 9 follow from lengths 3, 4, 2 and 1.
    EXPECT_EQ(startTextsOf(show.music()),
              (std::vector<std::string>{"00:00:00", "00:00:03", "00:00:07", "00:00:09"}));
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(AddMusic, DuplicatesEmptyArgumentsAndRefusals)
{
    const std::string working = dir.file("Project_1");
    Project project;
    ASSERT_EQ(project.addSlideshow("Show"), 0);
    Slideshow& show = *project.slideshow(0);
    const std::string tone = dir.file("tone.wav");
    ASSERT_TRUE(makeSound(tone, 1.0));
    // These adds go straight to the Slideshow; the last check expects the project to stay
    // unmodified through all of them.
    project.setModified(false);

    addMusicTrack(show, tone, working);
    // The same path again is ignored, and so are an empty path and an unknown path with an empty
    // working folder: only one track remains.
    addMusicTrack(show, tone, working); // the same path again
    addMusicTrack(show, "", working);
    addMusicTrack(show, tone + "x", "");
    EXPECT_EQ(show.music().size(), 1u);

    // A text file dressed up as music is refused with a message naming it.
    const std::string fake = dir.file("notes.mp3");
    ASSERT_TRUE(test::writeFile(fake, "these are words, not music\n"));
    addMusicTrack(show, fake, working);
    EXPECT_EQ(show.music().size(), 1u);
    // Exactly one message, for the fake; the earlier refusals left none.
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text,
              "file:'" + fake + "' is not a legal mp3 file, so it will not be added!");

    // A pipe or a folder named as music is refused at once: reading a pipe would never end.
    const std::string pipe = dir.file("pipe.mp3");
    // mkfifo makes a named pipe and returns 0 on success.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string folder = dir.file("folder.mp3");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    for (const std::string& odd : {pipe, folder}) {
        addMusicTrack(show, odd, working);
        EXPECT_EQ(show.music().size(), 1u);
        // back() is the newest message, so each refusal must leave one naming its own path.
        EXPECT_NE(messages.messages().back().text.find("'" + odd + "' is not a plain file"),
                  std::string::npos);
    }
    EXPECT_FALSE(project.modified());
}

TEST_F(AddMusic, MissingFileIsReplacedByTheDefaultMusic)
{
    const std::string working = dir.file("Project_1");
    Slideshow show("Show", working);
    // A path inside a folder that does not exist.
    const std::string missing = dir.file("moved away/holiday.mp3");
    addMusicTrack(show, missing, working);
    ASSERT_EQ(show.music().size(), 1u);
    const AudioTrack& track = show.music()[0];
    // The source becomes the default music, while the name and the converted name still come from
    // the missing file.
    EXPECT_EQ(track.originalPath, defaultMusicPath());
    EXPECT_EQ(track.name, "holiday.mp3");
    EXPECT_EQ(track.mp2Path, working + "/temp/holiday.mp2");
    EXPECT_GT(track.durationSeconds, 30); // the shipped music lasts about a minute
    EXPECT_TRUE(messages.messages().empty());

    // The default music is now in the list, so adding it again changes nothing.
    addDefaultMusic(show, working);
    EXPECT_EQ(show.music().size(), 1u);

    // A fresh slideshow gets the default music as default.mp3, with the same length.
    Slideshow fresh("Fresh", working);
    addDefaultMusic(fresh, working);
    ASSERT_EQ(fresh.music().size(), 1u);
    EXPECT_EQ(fresh.music()[0].name, "default.mp3");
    EXPECT_EQ(fresh.music()[0].durationSeconds, track.durationSeconds);
}

TEST_F(AddMusic, DialogTakesMusicExtensionsInAnyCase)
{
    Project project;
    project.folders() = ProjectFolders::forWorkingFolder(dir.file("Project_1"));
    addMusicFromDialog(project, {dir.file("x.mp3")}); // no slideshow: nothing happens
    EXPECT_FALSE(project.modified());

    ASSERT_EQ(project.addSlideshow("Show"), 0);
    project.setModified(false);
    std::vector<std::string> chosen;
    // Music extensions in mixed case, wma included.
    for (const char* name : {"a.MP3", "b.wma", "c.Wav", "d.mp2"}) {
        chosen.push_back(dir.file(name));
        ASSERT_TRUE(makeSound(chosen.back(), 1.0)) << name;
    }
    // Other files are passed over without a look, whatever they hold.
    for (const char* name : {"e.ogg", "f", "g.mp3.txt"}) {
        chosen.push_back(dir.file(name));
        ASSERT_TRUE(test::writeFile(chosen.back(), "not looked at"));
    }
    // x.WMA counts as a music name; a bare "mp3" without a dot does not.
    EXPECT_TRUE(isMusicFileName("x.WMA"));
    EXPECT_FALSE(isMusicFileName("mp3"));
    addMusicFromDialog(project, chosen);
    // Only the four music files are added, in the order chosen. No message shows that the other
    // three were never read as music.
    EXPECT_EQ(namesOf(*project.slideshow(0)),
              (std::vector<std::string>{"a.MP3", "b.wma", "c.Wav", "d.mp2"}));
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_TRUE(project.modified());
}

TEST(JobAudioPaths, ConvertedFilesAreNamedFromTheTracksInsideTheTempFolder)
{
    Slideshow show("Show", "/work/P");
    show.music() = {trackOf("first.mp3", 5), trackOf("second.song.wav", 5)};
    // Each converted name is the temp folder plus the track's name with only its last extension
    // replaced, so second.song.wav becomes second.song.mp2. The joined file is named after the
    // slideshow.
    assignJobAudioPaths(show, "/work/P/temp", "mp2");
    EXPECT_EQ(show.mp2Path(), "/work/P/temp/Show.mp2");
    EXPECT_EQ(show.music()[0].mp2Path, "/work/P/temp/first.mp2");
    EXPECT_EQ(show.music()[1].mp2Path, "/work/P/temp/second.song.mp2");
}

TEST(JobAudioPaths, OddNamesStayInsideTheTempFolder)
{
    Slideshow show("Show", "/work/P");
    // Names made only of dots, a backslash path, characters some file systems refuse, and an empty
    // name.
    for (const char* name : {"..", "...mp3", "..\\..\\evil.mp3", ".mp3", "a:b*?.wav", ""})
        show.music().push_back(trackOf(name, 5));
    assignJobAudioPaths(show, "/work/P/temp", "mp2");
    for (const AudioTrack& track : show.music()) {
        // Whatever the name, the file lies directly in the temp folder, does not start with a dot
        // and holds no backslash.
        EXPECT_EQ(folderOf(track.mp2Path), "/work/P/temp") << track.name;
        const std::string file = fileNameOf(track.mp2Path);
        EXPECT_NE(file.front(), '.') << track.name;
        EXPECT_EQ(file.find('\\'), std::string::npos) << track.name;
    }
}

TEST(JobAudioPaths, ClashingNamesGetFilesOfTheirOwn)
{
    // Two tracks of the same base name, a track named like the slideshow (whose joined file
    // would otherwise be a conversion target), and a track whose music file lies where a
    // converted file would go.
    Slideshow show("Show", "/work/P");
    show.music() = {trackOf("song.mp3", 5), trackOf("song.wav", 5), trackOf("Show.mp3", 5),
                    trackOf("song_2.mp3", 5), trackOf("kept.mp2", 5)};
    // kept.mp2's music already lies where its converted file would go.
    show.music()[4].originalPath = "/work/P/temp/kept.mp2";
    assignJobAudioPaths(show, "/work/P/temp", "mp2");

    // The set starts with the joined file, so a track that clashes with it is caught as well.
    std::set<std::string> files{show.mp2Path()};
    for (const AudioTrack& track : show.music()) {
        // insert().second is false for a path already taken.
        EXPECT_TRUE(files.insert(track.mp2Path).second) << track.name << " " << track.mp2Path;
        EXPECT_NE(track.mp2Path, track.originalPath);
        EXPECT_EQ(folderOf(track.mp2Path), "/work/P/temp");
    }
    // The first song keeps the plain name, and song_2.mp3 keeps song_2.mp2, so the clash of
    // song.wav must be settled without either.
    EXPECT_EQ(show.music()[0].mp2Path, "/work/P/temp/song.mp2");
    EXPECT_EQ(show.music()[3].mp2Path, "/work/P/temp/song_2.mp2");
}

} // namespace
} // namespace pictavo
