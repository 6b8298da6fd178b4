/*
 * Turns a Project into its XML project file and back. ProjectWriter walks project, slideshows,
 * photos and their edits into an XmlDocument, and one failed step empties the whole text so
 * nothing partial is saved. ContentsReader reads a parsed file into ProjectFileContents entry by
 * entry and drops damaged slideshows, tracks and photos with a reason and a line into a
 * ProjectLoadReport, instead of refusing the file. applyProjectFile then moves the contents into
 * the Project. saveProject writes the text back, first keeping a ".bak" copy when the loaded file
 * lost entries. The message builders turn the report into the texts shown to the user.
 */
#include "model/project_file.h"

#include "core/app_paths.h"
#include "core/decimal.h"
#include "core/log.h"
#include "core/notifier.h"
#include "core/result_codes.h"
#include "core/xml_document.h"
#include "effects/transition_settings.h"
#include "model/preferences_file.h"
#include "model/project.h"
#include "model/working_folders.h"
#include "raster/raster_image.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unordered_set>

#include <cerrno>
#include <unistd.h>

namespace pictavo {

namespace fs = std::filesystem;

namespace {

// The lengths the program offers for a photo; values beyond them (hand-edited files) are
// brought inside so that the timing arithmetic stays within range.
// A photo's fine timing, written only when it has one.
constexpr const char* kFineTimingElement = "FineTiming";

// The order matches adjustmentField and the writer's adjustments array, so index i names the same
// field everywhere.
const char* const kAdjustmentNames[] = {"BrightnessPos", "ContrastPos", "SharpenTimes",
                                        "SoftenTimes"};

int* adjustmentField(PhotoItem& photo, int index)
{
    int* const fields[] = {&photo.brightnessPos, &photo.contrastPos, &photo.sharpenTimes,
                           &photo.softenTimes};
    // Valid only for index 0..3, as both loops use it.
    return fields[index];
}

// The first maxCharacters characters of a UTF-8 text; a character is never cut in two.
std::string firstCharacters(const std::string& text, std::size_t maxCharacters)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (characters == maxCharacters)
                return text.substr(0, i);
            ++characters;
        }
    }
    return text;
}

// ---------------------------------------------------------------------------------------------
// Writing

class ProjectWriter {
public:
    bool add(const char* name, const std::string& data = {})
    {
        // ok_ is sticky: after the first failure every later add, enter and leave does nothing,
        // and writeProject's caller sees false.
        ok_ = ok_ && document_.addElement(name, data);
        return ok_;
    }
    bool add(const char* name, int value) { return add(name, std::to_string(value)); }
    void enter() { ok_ = ok_ && document_.enterElement(); }
    void leave() { ok_ = ok_ && document_.leaveElement(); }

    void writeProject(const Project& project)
    {
        // The root is entered and never left; the document text is read as it stands after the
        // last element.
        add(kProjectRootElement);
        enter();
        add("Preference File", project.resourcePaths().preferencesFile);
        add("Working Path", project.folders().workingFolder);
        add("Temp Path", project.defaults().tempFolder);
        add("OutPut Path", project.defaults().outputFolder);
        add("cuteslideshows");
        enter();
        for (int i = 0; i < project.slideshowCount(); ++i)
            writeSlideshow(*project.slideshow(i));
        leave();
        // Written as an empty element by entering and leaving it at once.
        add("zireMenu");
        enter();
        leave();
    }

    bool ok() const { return ok_; }
    const std::string& text() const { return document_.documentText(); }

private:
    void writeSlideshow(const Slideshow& slideshow)
    {
        add("slideshow");
        enter();
        add("name", slideshow.name());
        add("cover index", slideshow.coverIndex());
        for (const AudioTrack& track : slideshow.music()) {
            add("audio");
            enter();
            add("originalFileName", track.originalPath);
            leave();
        }
        for (int i = 0; i < slideshow.photoCount(); ++i)
            writePhoto(*slideshow.photo(i));
        leave();
    }

    void writePhoto(const PhotoItem& photo)
    {
        add("pic");
        enter();
        add("strOriginalFile", photo.originalPath);
        add("m_strTempFile", photo.workingPath);
        const PhotoSettings& settings = photo.settings;
        add("ZIRE_SETTING");
        enter();
        add("IS_NTSC", settings.videoStandard);
        add("WOKRING_PATH", settings.workingPathField);
        add("TEMP_PATH", settings.tempFolder);
        add("OUTPUT_PATH", settings.outputFolder);
        add("ZIRE_EFFECT");
        enter();
        const PhotoEffect& effect = settings.effect;
        add("SINGLE_EFFECT_TIME", effect.displaySeconds);
        add("SINGLE_EFFECT_ID", effect.imageEffectId);
        add("SINGLE_EFFECT_INIT_TYPE", effect.imageEffectMode);
        add("TRANSITIO_EFFECT_TIME", effect.transitionSeconds);
        // The transition is written only while nothing has failed. A photo without a transition is
        // stored with a default Alpha one, so the reader always finds one.
        if (ok_) {
            const auto alpha = TransitionSettings::createDefault(kTransitionAlpha);
            const TransitionSettings& transition = effect.transition ? *effect.transition : *alpha;
            ok_ = transition.writeXml(document_);
        }
        leave();
        leave();

        add("General");
        enter();
        const int adjustments[] = {photo.brightnessPos, photo.contrastPos, photo.sharpenTimes,
                                   photo.softenTimes};
        // Only positive values are written. When a name is absent, the reader leaves that field as
        // the new photo had it.
        for (int i = 0; i < 4; ++i) {
            if (adjustments[i] > 0)
                add(kAdjustmentNames[i], adjustments[i]);
        }
        leave();

        for (const PhotoEdit& edit : photo.edits)
            writeEdit(edit);
        // Last, where readers that do not know it pass over it like an unknown edit.
        if (effect.fineFrames != 0)
            add(kFineTimingElement, effect.fineFrames);
        leave();
    }

    void writeEdit(const PhotoEdit& edit)
    {
        // The kind and its payload must agree; a Text kind without a text payload falls through to
        // the last branch and writes nothing.
        if (const TextOverlay* text = edit.textOverlay();
            edit.kind == PhotoEditKind::Text && text) {
            add("Text");
            enter();
            add("TextContent", text->text);
            add("x", text->x);
            add("y", text->y);
            add("cx", text->cx);
            add("cy", text->cy);
            add("FontName", text->faceName);
            add("FontHeight", text->fontHeight);
            add("FontColor", text->colour);
            add("FontItalic", text->italic);
            add("FontWeight", text->fontWeight);
            leave();
        } else if (const ImageOverlay* image = edit.imageOverlay();
                   edit.kind == PhotoEditKind::Image && image) {
            add("Image");
            enter();
            add("ImageName", image->imageName);
            add("x", image->x);
            add("y", image->y);
            add("cx", image->cx);
            add("cy", image->cy);
            leave();
        } else if (const CropEdit* crop = edit.cropEdit();
                   edit.kind == PhotoEditKind::Crop && crop) {
            add("Crop");
            enter();
            add("upleft.x", crop->upleft.x);
            add("upleft.y", crop->upleft.y);
            add("downright.x", crop->downright.x);
            add("downright.y", crop->downright.y);
            leave();
        } else {
            const char* name = photoEditElementName(edit.kind);
            // A text, picture or crop entry without its payload has nothing to record.
            if (edit.kind != PhotoEditKind::Text && edit.kind != PhotoEditKind::Image &&
                edit.kind != PhotoEditKind::Crop && name[0] != '\0')
                add(name);
        }
    }

    XmlDocument document_;
    bool ok_ = true;
};

// ---------------------------------------------------------------------------------------------
// Reading

constexpr std::size_t kListedDroppedItems = 10;

std::string lacking(const char* name)
{
    return std::string("its entry lacks \"") + name + "\"";
}

// Why a path cannot be read as a file of its own: missing, or not a regular file (a folder, a
// device or a pipe, which a read could wait on for ever). Empty when it is a regular file.
std::string fileRefusal(const std::string& path)
{
    std::error_code error;
    // With an error code argument the call does not throw, so a path that cannot be examined
    // yields the error's message.
    const fs::file_status status = fs::status(path, error);
    // Tested before the error code, so a missing path always gives this exact text, which the
    // readers compare against to let missing files through.
    if (status.type() == fs::file_type::not_found)
        return "the file is missing";
    if (error)
        return error.message();
    if (status.type() != fs::file_type::regular)
        return "it is not a regular file";
    return std::string();
}

// The levels a reader entered for one entry; all are left again when the entry ends, however
// it ends, so the next entry is looked for beside this one.
class EnteredLevels {
public:
    explicit EnteredLevels(XmlDocument& document) : document_(document) {}
    ~EnteredLevels()
    {
        // Leaving stops at the first failure, so a level that cannot be left is not counted twice.
        while (count_ > 0 && document_.leaveElement())
            --count_;
    }
    EnteredLevels(const EnteredLevels&) = delete;
    EnteredLevels& operator=(const EnteredLevels&) = delete;
    bool enter()
    {
        if (!document_.enterElement())
            return false;
        ++count_;
        return true;
    }
    void leave()
    {
        // Lets a reader step out early; the destructor then leaves only what is still entered.
        if (count_ > 0 && document_.leaveElement())
            --count_;
    }

private:
    XmlDocument& document_;
    int count_ = 0;
};

class ContentsReader {
public:
    ContentsReader(XmlDocument& document, const MusicTrackAdder& addMusic,
                   ProjectFileContents& contents, ProjectLoadReport& report,
                   std::function<void(int, int)> progress)
        : document_(document), addMusic_(addMusic), contents_(contents), report_(report),
          progress_(std::move(progress))
    {
        // Counting "<pic>" in the raw text is done only when progress is wanted. The count can
        // differ from the photos actually read, so readPhoto reports the larger of the two as the
        // total.
        if (progress_) {
            const std::string& text = document.documentText();
            for (std::size_t at = text.find("<pic>"); at != std::string::npos;
                 at = text.find("<pic>", at + 5))
                ++photosInFile_;
        }
        std::error_code error;
        // When the absolute path cannot be made, projectFolder_ stays empty and resolved keeps
        // relative paths as stored.
        const fs::path absolute = fs::absolute(contents.path, error);
        if (!error)
            projectFolder_ = absolute.parent_path().string();
    }

    // False (with the report's error) when the document is no project file.
    bool readProject(const std::string& writableFolder)
    {
        // The three paths are then required in this order, and the first missing one is named in
        // the error.
        if (!document_.findElement(kProjectRootElement) || !document_.enterElement())
            return fail("it is not a Pictavo project file (it has no \"zovudid\" element)");
        if (!find("Preference File", contents_.preferencesFile))
            return fail(lacking("Preference File"));
        std::string working;
        std::string temp;
        std::string output;
        if (!find("Working Path", working))
            return fail(lacking("Working Path"));
        if (!find("Temp Path", temp))
            return fail(lacking("Temp Path"));
        if (!find("OutPut Path", output))
            return fail(lacking("OutPut Path"));
        useFolders(working, temp, output, writableFolder);

        // Every "cuteslideshows" block is read. Its levels are left before the next search, so the
        // search runs beside the block, not inside it.
        while (document_.findElement("cuteslideshows")) {
            EnteredLevels levels(document_);
            levels.enter();
            // Damaged slideshows are dropped inside readSlideshow, so the loop always goes on to
            // the next one.
            while (document_.findElement("slideshow"))
                readSlideshow();
        }
        return true;
    }

private:
    bool fail(std::string reason)
    {
        report_.error = std::move(reason);
        return false;
    }

    bool find(const char* name, std::string& data)
    {
        if (!document_.findElement(name))
            return false;
        data = document_.elementData();
        return true;
    }

    bool findInt(const char* name, int& value)
    {
        std::string data;
        if (!find(name, data))
            return false;
        // Once the element is found, decimalValue's result is taken whatever the text; only a
        // missing element counts as failure.
        value = decimalValue(data);
        return true;
    }

    // The line of the current element. Entries are visited in file order, so the count goes
    // on from the last one.
    int currentLine()
    {
        const std::string& text = document_.documentText();
        const std::size_t offset = std::min(document_.elementOffset(), text.size());
        // An offset before the last one counted restarts the count from the top of the text, so
        // any visiting order still gives right lines.
        if (offset < countedTo_) {
            countedTo_ = 0;
            linesBefore_ = 0;
        }
        linesBefore_ +=
            static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(countedTo_),
                                        text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
        countedTo_ = offset;
        return linesBefore_ + 1;
    }

    void drop(DroppedKind kind, std::string name, std::string reason, int line)
    {
        writeLog("the project file " + contents_.path + " line " + std::to_string(line) + ": " +
                 name + " is left out: " + reason);
        // Every dropped entry is both logged and reported, and a non-empty dropped list later
        // makes the loaded file the one to keep.
        report_.dropped.push_back({kind, std::move(name), std::move(reason), line});
    }

    // A path as stored, taken relative to the project file's folder when it is not absolute.
    std::string resolved(const std::string& path) const
    {
        if (path.empty() || path.front() == '/' || projectFolder_.empty())
            return path;
        // A relative path is joined to the project file's folder and normalised. With folder
        // "/home/u/proj", "pics/../a.jpg" becomes "/home/u/proj/a.jpg".
        return (fs::path(projectFolder_) / path).lexically_normal().string();
    }

    // The stored folders when they are the project's own; otherwise a fresh project folder.
    void useFolders(const std::string& working, const std::string& temp, const std::string& output,
                    const std::string& writableFolder)
    {
        ProjectFolders stored;
        stored.workingFolder = working;
        stored.tempFolder = temp;
        stored.outputFolder = output;
        // An installed copy's own folder is never written to, so a project shipped with the
        // program (the demo) works in a fresh folder of the user's.
        if (projectFoldersAllowed(stored, contents_.path, writableFolder) &&
            !isInsideInstalledProgram(working)) {
            contents_.folders = stored;
            return;
        }
        // The fresh folder's temp and output folders are created at once. Creation errors are not
        // checked here.
        const std::string fresh = nextProjectFolder(writableFolder);
        contents_.folders = ProjectFolders::forWorkingFolder(fresh);
        std::error_code error;
        fs::create_directories(contents_.folders.tempFolder, error);
        fs::create_directories(contents_.folders.outputFolder, error);
        // When the stored working folder is empty, the temp folder is named to the user as the
        // refused one.
        report_.refusedWorkingFolder = working.empty() ? temp : working;
        report_.replacementWorkingFolder = fresh;
        writeLog("the project file " + contents_.path + " names the folders " + working + ", " +
                 temp + " and " + output + ", which are not its own; it uses " + fresh);
    }

    // Why a slideshow of this name cannot join the ones read before; empty when it can.
    std::string nameRefusal(const std::string& name) const
    {
        // The checks run in this order, so an empty name is reported as such even in a full
        // project.
        if (name.empty())
            return "it has no name";
        for (const auto& show : contents_.slideshows) {
            if (show.name == name)
                return "another slideshow has the same name";
        }
        if (static_cast<int>(contents_.slideshows.size()) >= Project::kMaxSlideshows)
            return "a project holds at most " + std::to_string(Project::kMaxSlideshows) +
                   " slideshows";
        return std::string();
    }

    void readSlideshow()
    {
        // The line is taken before entering the slideshow, so every drop of this slideshow points
        // at its own element.
        const int line = currentLine();
        EnteredLevels levels(document_);
        levels.enter();
        std::string name;
        if (!find("name", name)) {
            drop(DroppedKind::Slideshow, "(no name)", lacking("name"), line);
            return;
        }
        // Cut to the same limit as addSlideshow before the name checks, so applyProjectFile's
        // addSlideshow accepts each name that is kept here.
        name = firstCharacters(name, Project::kMaxSlideshowNameLength);
        if (const std::string refusal = nameRefusal(name); !refusal.empty()) {
            drop(DroppedKind::Slideshow, name, refusal, line);
            return;
        }
        ProjectFileContents::SlideshowContents show;
        show.name = name;
        if (!findInt("cover index", show.coverIndex)) {
            drop(DroppedKind::Slideshow, name, lacking("cover index"), line);
            return;
        }
        // The music is added through a slideshow of the same name and folder, which also
        // names the cover file.
        Slideshow scratch(name, contents_.folders.workingFolder);
        // Tracks are read before photos, so each "audio" entry must come before the slideshow's
        // "pic" entries to be found.
        while (document_.findElement("audio"))
            readTrack(scratch);
        std::unordered_set<std::string> workingPaths;
        while (document_.findElement("pic"))
            readPhoto(show, workingPaths);
        // A slideshow whose photos were all dropped is dropped too, together with the music
        // already read for it.
        if (show.photos.empty()) {
            drop(DroppedKind::Slideshow, name, "none of its photos could be loaded", line);
            return;
        }
        show.music = scratch.music();
        // The cover is written to the scratch slideshow's cover path, which matches the path of
        // the slideshow later built with this name and folder.
        renderCover(show, scratch.coverPath());
        contents_.slideshows.push_back(std::move(show));
    }

    void readTrack(Slideshow& scratch)
    {
        const int line = currentLine();
        EnteredLevels levels(document_);
        levels.enter();
        std::string stored;
        if (!find("originalFileName", stored)) {
            drop(DroppedKind::Track, "(no name)", lacking("originalFileName"), line);
            return;
        }
        const std::string path = resolved(stored);
        const std::string refusal = fileRefusal(path);
        // A missing file is let through and handled below. Any other refusal, such as a folder or
        // a device, drops the track at once.
        if (!refusal.empty() && refusal != "the file is missing") {
            drop(DroppedKind::Track, stored, refusal, line);
            return;
        }
        std::vector<AudioTrack>& music = scratch.music();
        // Duplicates are found by the resolved path against the tracks already added, so the same
        // file named two ways is still caught.
        const bool twice = std::any_of(music.begin(), music.end(), [&](const AudioTrack& track) {
            return track.originalPath == path;
        });
        const std::size_t before = music.size();
        if (addMusic_ && !twice)
            addMusic_(scratch, path, contents_.folders.workingFolder);
        // An unchanged list means the adder was skipped or refused the file. Without an adder,
        // every track is reported as music that cannot be played.
        if (music.size() == before)
            drop(DroppedKind::Track, stored,
                 twice ? "it is in the music list twice" : "it is not music Pictavo can play",
                 line);
        else if (!refusal.empty())
            drop(DroppedKind::Track, stored, "the file is missing; the default music plays instead",
                 line);
    }

    void readPhoto(ProjectFileContents::SlideshowContents& show,
                   std::unordered_set<std::string>& workingPaths)
    {
        // Progress is reported before any check, so dropped photos also move it forward.
        if (progress_) {
            ++photosRead_;
            progress_(photosRead_, std::max(photosRead_, photosInFile_));
        }
        const int line = currentLine();
        EnteredLevels levels(document_);
        levels.enter();
        std::string original;
        if (!find("strOriginalFile", original)) {
            drop(DroppedKind::Photo, "(no name)", lacking("strOriginalFile"), line);
            return;
        }
        const std::string path = resolved(original);
        auto photo = std::make_unique<PhotoItem>();
        std::string refusal;
        // The checks run from cheapest to dearest and the first refusal wins. The empty branch
        // only keeps the text fileRefusal gave.
        if (path.empty())
            refusal = "it names no file";
        else if (workingPaths.count(path) != 0)
            refusal = "it is in the slideshow twice";
        else if (refusal = fileRefusal(path); !refusal.empty()) {
        } else if (const ImageProbe probe = probeImage(path); !probe.ok())
            refusal = "it is not a picture Pictavo can read (" + probe.error + ")";
        else if (!photo->create(path))
            refusal = "it cannot be read";
        if (!refusal.empty()) {
            drop(DroppedKind::Photo, original, refusal, line);
            return;
        }
        std::string working;
        if (find("m_strTempFile", working) && !working.empty()) {
            // A working copy that is there but no regular file is never read; the photo
            // shows its original.
            const std::string copy = resolved(working);
            const std::string copyRefusal = fileRefusal(copy);
            // A missing working copy is still recorded, like a missing track, while any other kind
            // of path is logged and left out.
            if (copyRefusal.empty() || copyRefusal == "the file is missing")
                photo->workingPath = copy;
            else
                writeLog("the working copy " + copy + " of " + path +
                         " is not used: " + copyRefusal);
        }
        std::string damage;
        if (!readSettings(photo->settings, damage)) {
            drop(DroppedKind::Photo, original, damage, line);
            return;
        }
        if (document_.findElement("General")) {
            EnteredLevels general(document_);
            general.enter();
            // Each adjustment is optional; only the ones present overwrite the photo's own values.
            for (int i = 0; i < 4; ++i) {
                int value = 0;
                if (findInt(kAdjustmentNames[i], value))
                    *adjustmentField(*photo, i) = value;
            }
        }
        // Every remaining child of the photo is tried as an edit. One malformed known edit drops
        // the whole photo, while unknown names pass silently.
        while (document_.findElement()) {
            if (!readEdit(*photo, damage)) {
                drop(DroppedKind::Photo, original, damage, line);
                return;
            }
        }
        // The working path is recorded only once the photo is kept, so a dropped photo never
        // blocks a later one.
        workingPaths.insert(photo->workingPath);
        show.photos.push_back(std::move(photo));
    }

    bool readSettings(PhotoSettings& settings, std::string& damage)
    {
        EnteredLevels levels(document_);
        // The settings element must exist and be entered; its levels are left on every return path
        // by the destructor.
        if (!document_.findElement("ZIRE_SETTING") || !levels.enter()) {
            damage = lacking("ZIRE_SETTING");
            return false;
        }
        const char* missing = nullptr;
        // Each field is required in turn, and the first one missing is the one named in the damage
        // text.
        if (!findInt("IS_NTSC", settings.videoStandard))
            missing = "IS_NTSC";
        else if (!find("WOKRING_PATH", settings.workingPathField))
            missing = "WOKRING_PATH";
        else if (!find("TEMP_PATH", settings.tempFolder))
            missing = "TEMP_PATH";
        else if (!find("OUTPUT_PATH", settings.outputFolder))
            missing = "OUTPUT_PATH";
        else if (!document_.findElement("ZIRE_EFFECT") || !levels.enter())
            missing = "ZIRE_EFFECT";
        if (missing) {
            damage = lacking(missing);
            return false;
        }
        PhotoEffect& effect = settings.effect;
        int display = 0;
        int id = 0;
        int mode = 0;
        int transition = 0;
        if (!findInt("SINGLE_EFFECT_TIME", display))
            missing = "SINGLE_EFFECT_TIME";
        else if (!findInt("SINGLE_EFFECT_ID", id))
            missing = "SINGLE_EFFECT_ID";
        else if (!findInt("SINGLE_EFFECT_INIT_TYPE", mode))
            missing = "SINGLE_EFFECT_INIT_TYPE";
        else if (!findInt("TRANSITIO_EFFECT_TIME", transition))
            missing = "TRANSITIO_EFFECT_TIME";
        else if (!document_.findElement(kTransitionSettingElement))
            missing = kTransitionSettingElement;
        if (missing) {
            damage = lacking(missing);
            return false;
        }
        // Out-of-range timings are clamped, not refused: a negative transition time becomes 0. An
        // unknown effect id or mode becomes "none" rather than dropping the photo.
        effect.displaySeconds = std::clamp(display, kMinDisplaySeconds, kMaxDisplaySeconds);
        effect.transitionSeconds = std::clamp(transition, 0, kMaxTransitionSeconds);
        effect.imageEffectId = id >= 0 && id < kImageEffectTypeCount ? id : kImageEffectNone;
        effect.imageEffectMode =
            mode >= 0 && mode < kImageEffectModeCount ? mode : kImageEffectModeNone;
        std::string error;
        // Reads the transition from the element just found. Its error text is included in the
        // damage reason.
        auto value = TransitionSettings::createFromXml(document_, &error);
        if (!value) {
            damage = "its transition cannot be read (" + error + ")";
            return false;
        }
        effect.transition = std::move(value);
        return true;
    }

    bool readEdit(PhotoItem& photo, std::string& damage)
    {
        const std::string tag = document_.tagName();
        EnteredLevels levels(document_);
        // Every missing field of a known edit drops the whole photo through readPhoto.
        auto missing = [&](const char* name) {
            damage = "its " + tag + " edit lacks \"" + name + "\"";
            return false;
        };
        if (tag == "Text") {
            levels.enter();
            TextOverlay text;
            if (!find("TextContent", text.text))
                return missing("TextContent");
            const std::pair<const char*, int*> numbers[] = {
                {"x", &text.x}, {"y", &text.y}, {"cx", &text.cx}, {"cy", &text.cy}};
            for (const auto& [name, field] : numbers) {
                if (!findInt(name, *field))
                    return missing(name);
            }
            if (!find("FontName", text.faceName))
                return missing("FontName");
            const std::pair<const char*, int*> font[] = {{"FontHeight", &text.fontHeight},
                                                         {"FontColor", &text.colour},
                                                         {"FontItalic", &text.italic},
                                                         {"FontWeight", &text.fontWeight}};
            for (const auto& [name, field] : font) {
                if (!findInt(name, *field))
                    return missing(name);
            }
            // A font name longer than the limit is cut on a character boundary instead of refusing
            // the edit.
            text.faceName = firstCharacters(text.faceName, TextOverlay::kMaxFaceNameLength);
            photo.edits.push_back(PhotoEdit::text(std::move(text)));
        } else if (tag == "Image") {
            levels.enter();
            ImageOverlay image;
            if (!find("ImageName", image.imageName))
                return missing("ImageName");
            const std::pair<const char*, int*> numbers[] = {
                {"x", &image.x}, {"y", &image.y}, {"cx", &image.cx}, {"cy", &image.cy}};
            for (const auto& [name, field] : numbers) {
                if (!findInt(name, *field))
                    return missing(name);
            }
            photo.edits.push_back(PhotoEdit::image(std::move(image)));
        } else if (tag == kFineTimingElement) {
            // The fine timing is read as the element's own data without entering it and clamped to
            // plus or minus kMaxFineFrames.
            photo.settings.effect.fineFrames =
                std::clamp(decimalValue(document_.elementData()), -kMaxFineFrames, kMaxFineFrames);
        } else if (tag == "Crop") {
            levels.enter();
            CropEdit crop;
            const std::pair<const char*, int*> corners[] = {{"upleft.x", &crop.upleft.x},
                                                            {"upleft.y", &crop.upleft.y},
                                                            {"downright.x", &crop.downright.x},
                                                            {"downright.y", &crop.downright.y}};
            for (const auto& [name, field] : corners) {
                if (!findInt(name, *field))
                    return missing(name);
            }
            photo.edits.push_back(PhotoEdit::crop(crop));
        } else {
            for (const PhotoEditKind kind :
                 {PhotoEditKind::Rotate180, PhotoEditKind::RotateLeft90,
                  PhotoEditKind::RotateRight90, PhotoEditKind::FlipHorizontally,
                  PhotoEditKind::FlipVertically}) {
                // Only the five simple kinds are matched; any other unknown element is passed over
                // and the photo is kept.
                if (tag == photoEditElementName(kind)) {
                    photo.edits.push_back(PhotoEdit::simple(kind));
                    break;
                }
            }
        }
        return true;
    }

    // The cover picture of a slideshow, written into its cover file. A cover index beyond the
    // photos is kept and nothing is written; a negative one becomes 0.
    static void renderCover(ProjectFileContents::SlideshowContents& show,
                            const std::string& coverPath)
    {
        const int count = static_cast<int>(show.photos.size());
        // With 3 photos, an index of 5 is kept as it is and no cover is written. An index of -2
        // becomes 0, and photo 0 renders the cover.
        if (show.coverIndex > count - 1)
            return;
        show.coverIndex = std::max(show.coverIndex, 0);
        show.photos[static_cast<std::size_t>(show.coverIndex)]->renderCover(coverPath);
    }

    XmlDocument& document_;
    const MusicTrackAdder& addMusic_;
    ProjectFileContents& contents_;
    ProjectLoadReport& report_;
    std::function<void(int, int)> progress_;
    int photosInFile_ = 0;
    int photosRead_ = 0;
    std::string projectFolder_;
    std::size_t countedTo_ = 0;
    int linesBefore_ = 0;
};

// Why a project file cannot be read at all.
std::string readRefusal(const std::string& path)
{
    if (path.empty())
        return "no file is named";
    std::string refusal = fileRefusal(path);
    if (!refusal.empty())
        return refusal;
    // access is only asked after fileRefusal found a regular file, so its errno describes a
    // permission problem.
    if (::access(path.c_str(), R_OK) != 0)
        return writeErrorText(errno);
    return "it cannot be read";
}

const char* kindName(DroppedKind kind, bool plural)
{
    switch (kind) {
    case DroppedKind::Photo:
        return plural ? "photos" : "photo";
    case DroppedKind::Track:
        return plural ? "music tracks" : "music track";
    case DroppedKind::Slideshow:
        return plural ? "slideshows" : "slideshow";
    }
    return "";
}

// Before a save first writes over a file that was loaded without some of its entries, the
// file as it was is copied beside it as "<file>.bak" (once; later saves leave that copy).
bool keepLoadedFile(Project& project, std::string& error)
{
    const std::string& kept = project.fileToKeep();
    if (kept.empty())
        return true;
    std::error_code code;
    // Any error in either test also counts as saved elsewhere. fileToKeep stays set, so a later
    // save back onto the loaded file still keeps it.
    if (!fs::exists(project.projectFile(), code) ||
        !fs::equivalent(kept, project.projectFile(), code)) {
        return true; // saved elsewhere: the loaded file is not written over
    }
    std::ifstream in(kept, std::ios::binary);
    std::ostringstream bytes;
    // The whole file is read as bytes; a failed read gives the "cannot be read" reason below.
    bytes << in.rdbuf();
    const std::string backup = kept + ".bak";
    std::string reason;
    if (!in || !writeXmlFile(backup, bytes.str(), &reason)) {
        error = "the file as it was cannot be kept as " + backup + " (" +
                (reason.empty() ? "it cannot be read" : reason) + ")";
        return false;
    }
    writeLog("the project file " + kept + " is kept as " + backup);
    // Cleared only after a successful copy, so the file is kept once and later saves leave that
    // copy alone.
    project.setFileToKeep(std::string());
    return true;
}

} // namespace

std::string projectFileWorkingFolder(const std::string& path)
{
    std::string text;
    // Any failure, from an empty path to a missing element, gives an empty text rather than an
    // error.
    if (path.empty() || !readXmlFile(path, text))
        return std::string();
    XmlDocument document;
    if (!document.setText(text) || !document.findElement(kProjectRootElement) ||
        !document.enterElement() || !document.findElement("Working Path"))
        return std::string();
    return document.elementData();
}

std::string projectDocumentText(const Project& project)
{
    ProjectWriter writer;
    writer.writeProject(project);
    // One failed step anywhere gives an empty text, which saveProject reports as unwritable.
    return writer.ok() ? writer.text() : std::string();
}

std::string saveFailureMessage(const std::string& path, const std::string& reason)
{
    return "The project could not be saved to '" + path + "': " + reason +
           ". The file keeps what it held before.";
}

bool saveProject(Project& project, bool showMessage, std::string* errorOut)
{
    // An unmodified project is neither written nor reported; saveProjectAs sets modified to pass
    // this test.
    if (!project.modified())
        return false;
    const std::string& path = project.projectFile();
    std::string error;
    // The text is built before any file is touched, so a project that cannot be written leaves
    // both the file and its backup as they were.
    const std::string text = projectDocumentText(project);
    if (path.empty())
        error = "no file is named";
    else if (text.empty())
        error = "the project cannot be written as text";
    else if (!keepLoadedFile(project, error)) {
    } else if (!writeXmlFile(path, text, &error)) {
        if (error.empty())
            error = "it cannot be written";
    }
    if (!error.empty()) {
        writeLog("cannot write the project file " + path + ": " + error);
        if (errorOut)
            *errorOut = error;
        if (showMessage)
            notifier().showMessage(saveFailureMessage(path, error));
        return false;
    }
    // The modified flag is cleared only after a successful write, so a failed save can be tried
    // again.
    project.setModified(false);
    if (showMessage)
        notifier().showMessage("Save to '" + path + "' Success!");
    return true;
}

std::string saveAsFileName(const std::string& chosenName)
{
    const std::size_t slash = chosenName.rfind('/');
    const std::size_t dot = chosenName.rfind('.');
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    // The extension test is case-sensitive and looks only after the last slash: "a.prg" stays,
    // "a.PRG" becomes "a.PRG.prg", and "dir.v1/name" becomes "dir.v1/name.prg".
    if (hasExtension && chosenName.compare(dot + 1, std::string::npos, "prg") == 0)
        return chosenName;
    return chosenName + ".prg";
}

bool saveProjectAs(Project& project, const std::string& chosenName)
{
    project.setProjectFile(saveAsFileName(chosenName));
    project.setModified(true);
    return saveProject(project, true);
}

int ProjectLoadReport::droppedCount(DroppedKind kind) const
{
    return static_cast<int>(
        std::count_if(dropped.begin(), dropped.end(),
                      [kind](const DroppedItem& item) { return item.kind == kind; }));
}

int ProjectFileContents::photoCount() const
{
    int count = 0;
    for (const auto& show : slideshows)
        count += static_cast<int>(show.photos.size());
    return count;
}

std::string loadFailureMessage(const std::string& path, const ProjectLoadReport& report)
{
    std::string text = "can not set Doc!\n\nThe project file " + path + " cannot be opened";
    // Line and column appear only when parsing set them; a file that could not be read at all
    // gives no position.
    if (report.errorLine > 0)
        text += ": line " + std::to_string(report.errorLine) + ", column " +
                std::to_string(report.errorColumn);
    return text + ": " + (report.error.empty() ? "it cannot be read" : report.error) + ".";
}

std::string partialSaveQuestion(const std::string& path, const ProjectLoadReport& report)
{
    std::string counts;
    const DroppedKind kinds[] = {DroppedKind::Photo, DroppedKind::Track, DroppedKind::Slideshow};
    for (const DroppedKind kind : kinds) {
        const int count = report.droppedCount(kind);
        if (count == 0)
            continue;
        if (!counts.empty())
            counts += " and ";
        // Only the kinds with drops are named, joined by " and " and pluralised by count, for
        // example "2 photos and 1 slideshow".
        counts += std::to_string(count) + " " + kindName(kind, count != 1);
    }
    return counts + " of the file could not be loaded; saving replaces the file without them.\n\n" +
           "The file as it is now is kept as " + path + ".bak. Save the project?";
}

std::string loadNoticeMessage(const ProjectLoadReport& report)
{
    std::string text;
    if (!report.dropped.empty()) {
        std::string counts;
        for (const DroppedKind kind :
             {DroppedKind::Photo, DroppedKind::Track, DroppedKind::Slideshow}) {
            const int count = report.droppedCount(kind);
            if (count == 0)
                continue;
            if (!counts.empty())
                counts += ", ";
            counts += std::to_string(count) + " " + kindName(kind, count != 1);
        }
        text = "Not everything in the project file could be loaded (" + counts + "):\n";
        // At most kListedDroppedItems entries are listed, in the order they were dropped; the rest
        // are summed up in one line.
        const std::size_t listed = std::min(report.dropped.size(), kListedDroppedItems);
        for (std::size_t i = 0; i < listed; ++i) {
            const DroppedItem& item = report.dropped[i];
            text += std::string("- ") + kindName(item.kind, false) + " " + item.name + ": " +
                    item.reason;
            if (item.line > 0)
                text += " (line " + std::to_string(item.line) + ")";
            text += "\n";
        }
        if (report.dropped.size() > listed)
            text += "... and " + std::to_string(report.dropped.size() - listed) + " more.\n";
        text += "The project file stays as it is until you save; the first save keeps it as "
                "it was in a file ending in \".bak\".";
    }
    // The folder notice is added even when nothing was dropped, so a file read whole can still
    // produce a message.
    if (!report.refusedWorkingFolder.empty()) {
        if (!text.empty())
            text += "\n\n";
        text += "The project names the folder " + report.refusedWorkingFolder +
                " for its working files, which is not one of its own; it uses " +
                report.replacementWorkingFolder + " instead.";
    }
    return text;
}

std::unique_ptr<ProjectFileContents>
readProjectFile(const std::string& path, const MusicTrackAdder& addMusic, ProjectLoadReport& report)
{
    return readProjectFile(path, addMusic, report, ProjectReadOptions());
}

std::unique_ptr<ProjectFileContents> readProjectFile(const std::string& path,
                                                     const MusicTrackAdder& addMusic,
                                                     ProjectLoadReport& report,
                                                     const ProjectReadOptions& options)
{
    // The report is reset first, so a reused report never carries an earlier file's drops or
    // error.
    report = ProjectLoadReport();
    std::string text;
    // The whole text is only read for a regular file; readRefusal then finds the reason again for
    // the message.
    if (path.empty() || fileRefusal(path) != "" || !readXmlFile(path, text)) {
        report.error = readRefusal(path);
        writeLog("cannot read the project file " + path + ": " + report.error);
        return nullptr;
    }
    XmlDocument document;
    if (!document.setText(text)) {
        report.error = document.errorText().empty() ? "the file is empty" : document.errorText();
        // An error offset at or past the end means the text stopped inside an element, which gets
        // its own message.
        if (!text.empty() && document.errorOffset() >= text.size())
            report.error = "the file ends before its elements are closed (it may be cut short)";
        if (!text.empty())
            document.lineAndColumn(document.errorOffset(), report.errorLine, report.errorColumn);
        writeLog("the project file " + path + " does not parse: " + report.error);
        return nullptr;
    }
    auto contents = std::make_unique<ProjectFileContents>();
    // options.projectFile lets the contents carry a different path from the file that was read.
    // Relative paths, folder checks and log lines then use that path.
    contents->path = options.projectFile.empty() ? path : options.projectFile;
    ContentsReader reader(document, addMusic, *contents, report, options.progress);
    // The process's writable folder is used unless the options name one.
    if (!reader.readProject(options.writableFolder.empty() ? writableFolder()
                                                           : options.writableFolder)) {
        writeLog("the project file " + path + " is not used: " + report.error);
        return nullptr;
    }
    report.read = true;
    return contents;
}

void applyProjectFile(Project& project, ProjectFileContents& contents,
                      const ProjectLoadReport& report)
{
    // Only the program's own preferences file is read (and rewritten); a project from
    // elsewhere never points the program at another file.
    if (isOwnPreferencesFile(project, contents.preferencesFile))
        readPreferences(project);
    else
        writeLog("the project names the preferences file " + contents.preferencesFile +
                 ", which is not this program's; it is not used");
    project.folders() = contents.folders;
    project.defaults().tempFolder = contents.folders.tempFolder;
    project.defaults().outputFolder = contents.folders.outputFolder;
    for (auto& show : contents.slideshows) {
        // A name refused here is skipped, and its photos and music stay in contents until the
        // clear below.
        if (project.addSlideshow(show.name) != kResultOk)
            continue; // names were checked while reading
        Slideshow& slideshow = *project.slideshow(project.slideshowCount() - 1);
        slideshow.music() = std::move(show.music);
        // The photos and music are moved in, so contents no longer holds them after this loop.
        slideshow.replacePhotos(std::move(show.photos), show.coverIndex);
    }
    // Clears the moved-from entries so contents cannot be applied a second time.
    contents.slideshows.clear();
    project.setRefreshNeeded(true);
    project.sizeCheck();
    // Any dropped entry makes the loaded file the one a first save keeps as ".bak".
    project.setFileToKeep(report.dropped.empty() ? std::string() : contents.path);
    // Opening a project changes nothing in it.
    project.setModified(false);
}

bool loadProject(Project& project, const MusicTrackAdder& addMusic, ProjectLoadReport& report)
{
    // The file to read is the project's current project file, set before this call.
    auto contents = readProjectFile(project.projectFile(), addMusic, report);
    if (!contents)
        return false;
    applyProjectFile(project, *contents, report);
    return true;
}

bool loadProject(Project& project, const MusicTrackAdder& addMusic)
{
    ProjectLoadReport report;
    const bool loaded = loadProject(project, addMusic, report);
    // A failure shows the load failure message. A success shows the notice only when something was
    // dropped or a folder replaced.
    if (!loaded)
        notifier().showMessage(loadFailureMessage(project.projectFile(), report));
    else if (const std::string notice = loadNoticeMessage(report); !notice.empty())
        notifier().showMessage(notice);
    return loaded;
}

} // namespace pictavo
