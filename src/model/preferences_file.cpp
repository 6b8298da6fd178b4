/*
 * Loads and saves the application's preferences XML and pushes its values into the project's
 * defaults. readPreferences reads and checks the file, and readKeys walks the keys in a fixed
 * order, applying each one as soon as it is read. Every outcome except unreadable or unparseable
 * text ends with writePreferences writing the file back from the project's current state.
 * applyRandomFlags rebuilds the defaults' motion and transition from the two random flags, both
 * after reading and after each successful write. initialise sets the first-start values and paths
 * before reading, so the AppPath check and the file path are in place, and then loads the profiles
 * and applies the defaults to all photos.
 */
#include "model/preferences_file.h"

#include "core/app_paths.h"
#include "core/decimal.h"
#include "core/log.h"
#include "core/xml_document.h"
#include "effects/transition_settings.h"
#include "model/project.h"
#include "model/working_folders.h"
#include "profiles/profile_catalogue.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <system_error>

namespace pictavo {

namespace fs = std::filesystem;

namespace {

// The lengths the settings offer; values beyond them (hand-edited files) are brought inside.

std::string flagText(bool flag)
{
    // These are the same texts the reader turns back into flags through decimalValue(...) != 0.
    return flag ? "1" : "0";
}

// Reads the keys of the document element in their fixed order, applying each value as it is
// read. False at the first key that is missing or refused; the values read so far stay.
bool readKeys(Project& project, XmlDocument& document)
{
    Preferences& preferences = project.preferences();
    PhotoSettings& defaults = project.defaults();
    std::string value;
    // Stores the element's data in value for the step that follows. A missing key ends the read at
    // that point.
    const auto next = [&](const char* key) {
        if (!document.findElement(key))
            return false;
        value = document.elementData();
        return true;
    };

    // All keys are children of the root element.
    if (!document.findElement(kPreferencesRootElement) || !document.enterElement())
        return false;
    // A file of another version is not read further, and readPreferences then writes it over.
    if (!next("VERSION") || value != kPreferencesVersion)
        return false;
    if (!next("RunTimes"))
        return false;
    // Each successful read counts one more start, so a stored "41" becomes 42. Widening to long
    // long keeps the +1 from overflowing. A negative result becomes 3, and a result above INT_MAX
    // is capped.
    const long long runTimes = static_cast<long long>(decimalValue(value)) + 1;
    preferences.runTimes =
        runTimes < 0 ? 3 : static_cast<int>(std::min<long long>(runTimes, INT_MAX));
    if (!next("AppPath"))
        return false;
    if (value != preferences.appPath) {
        // Written by another installation: replaced as a whole.
        std::error_code error;
        // The foreign file is removed. The false return makes readPreferences write a file for
        // this installation.
        fs::remove(project.resourcePaths().preferencesFile, error);
        return false;
    }
    // Only the presence of these two keys is checked. writePreferences later fills both from the
    // project's folders and defaults.
    if (!next("workingPath") || !next("outputPath"))
        return false;
    if (!next("isNtsc"))
        return false;
    // The standard goes into both the preferences and the defaults that new photos receive.
    preferences.isNtsc = defaults.videoStandard = decimalValue(value);
    if (!next("AspectRatio"))
        return false;
    preferences.aspectRatio = decimalValue(value);
    if (!next("transmitTime"))
        return false;
    // Clamped to 0..10: a stored "15" becomes 10.
    preferences.transmitTime = defaults.effect.transitionSeconds =
        std::clamp(decimalValue(value), 0, kMaxTransitionSeconds);
    if (!next("singleTime"))
        return false;
    // Clamped to 1..60: "0" becomes 1 and "90" becomes 60.
    preferences.singleTime = defaults.effect.displaySeconds =
        std::clamp(decimalValue(value), 1, kMaxDisplaySeconds);
    if (!next("FDSearchPath"))
        return false;
    preferences.fdSearchPath = value;
    if (!next("IsUseNation"))
        return false;
    preferences.isUseNation = decimalValue(value) != 0;
    if (!next("NationName"))
        return false;
    preferences.nationName = value;
    if (!next("NationTVFormat"))
        return false;
    preferences.nationTvFormat = decimalValue(value);
    if (!next("TVFormat"))
        return false;
    preferences.tvFormat = decimalValue(value);
    if (!next("LoopAudio"))
        return false;
    preferences.loopAudio = decimalValue(value) != 0;
    if (!next("RandomImageEffect"))
        return false;
    preferences.randomImageEffect = decimalValue(value) != 0;
    if (!next("RandomTransition"))
        return false;
    preferences.randomTransition = decimalValue(value) != 0;
    if (!next("DefaultImage"))
        return false;
    preferences.defaultImage = value;
    // The flags replace the defaults' mode, effect and transition before the templates are read.
    applyRandomFlags(project, preferences.randomImageEffect, preferences.randomTransition);
    // A failure in the templates fails the whole read, although every value before it is already
    // applied.
    if (!project.transitionStore().readXml(document))
        return false;
    // Written after the templates; a file without them keeps the first-start values.
    for (const auto& [key, flag] : {std::pair{"EvenLoudness", &preferences.evenLoudness},
                                    std::pair{"FadeOutMusic", &preferences.fadeOutMusic}}) {
        // Missing elements leave the first-start value, which is on.
        if (document.findElement(key))
            *flag = decimalValue(document.elementData()) != 0;
    }
    return true;
}

} // namespace

void applyRandomFlags(Project& project, bool randomImageEffect, bool randomTransition)
{
    PhotoEffect& effect = project.defaults().effect;
    // Random motion uses the PanZoomRotate mode, and without it the mode is None. The id is then
    // derived from that mode.
    effect.imageEffectMode =
        randomImageEffect ? kImageEffectModePanZoomRotate : kImageEffectModeNone;
    effect.imageEffectId = imageEffectForMode(effect.imageEffectMode);
    effect.transition = randomTransition ? TransitionSettings::createDefault(kTransitionRandom)
                                         : TransitionSettings::createRandom(kTransitionAlpha);
}

int writePreferences(Project& project, std::string* error)
{
    Preferences& preferences = project.preferences();
    const PhotoSettings& defaults = project.defaults();
    // The fields are synced first, so the file records the current working folder and defaults
    // rather than the values last read.
    preferences.version = kPreferencesVersion;
    preferences.workingPath = project.folders().workingFolder;
    preferences.outputPath = defaults.outputFolder;
    preferences.isNtsc = defaults.videoStandard;
    preferences.transmitTime = defaults.effect.transitionSeconds;
    preferences.singleTime = defaults.effect.displaySeconds;

    XmlDocument document;
    const std::pair<const char*, std::string> keys[] = {
        {"VERSION", preferences.version},
        {"RunTimes", std::to_string(preferences.runTimes)},
        {"AppPath", preferences.appPath},
        {"workingPath", preferences.workingPath},
        {"outputPath", preferences.outputPath},
        {"isNtsc", std::to_string(preferences.isNtsc)},
        {"AspectRatio", std::to_string(preferences.aspectRatio)},
        {"transmitTime", std::to_string(preferences.transmitTime)},
        {"singleTime", std::to_string(preferences.singleTime)},
        {"FDSearchPath", preferences.fdSearchPath},
        {"IsUseNation", flagText(preferences.isUseNation)},
        {"NationName", preferences.nationName},
        {"NationTVFormat", std::to_string(preferences.nationTvFormat)},
        {"TVFormat", std::to_string(preferences.tvFormat)},
        {"LoopAudio", flagText(preferences.loopAudio)},
        {"RandomImageEffect", flagText(preferences.randomImageEffect)},
        {"RandomTransition", flagText(preferences.randomTransition)},
        {"DefaultImage", preferences.defaultImage},
    };
    // The && chain stops adding elements after the first failure.
    bool built = document.addElement(kPreferencesRootElement);
    for (const auto& [key, value] : keys)
        built = built && document.addChildElement(key, value);
    // The templates follow "DefaultImage" as the last child of the document element.
    built = built && document.enterElement() && project.transitionStore().writeXml(document);
    // The music choices are on unless the file says otherwise: only a choice turned off is
    // written, so a file of someone who never changed them keeps its usual elements.
    for (const auto& [key, flag] : {std::pair{"EvenLoudness", preferences.evenLoudness},
                                    std::pair{"FadeOutMusic", preferences.fadeOutMusic}}) {
        if (!flag)
            built = built && document.addElement(key, flagText(flag));
    }
    // Leaves the root element again, matching the enterElement above.
    built = built && document.leaveElement();
    if (!built) {
        writeLog("cannot build the preferences document");
        if (error)
            *error = "the preferences cannot be written as text";
        return -1;
    }
    const std::string& path = project.resourcePaths().preferencesFile;
    // The reason is preset for an empty path, because no write is attempted then.
    std::string reason = path.empty() ? "no file is named" : std::string();
    if (path.empty() || !writeXmlFile(path, document.documentText(), &reason)) {
        writeLog("cannot write the preferences file " + path + ": " + reason);
        if (error)
            *error = reason;
        return -1;
    }
    // Runs only after the file is written, giving the defaults fresh transition and motion
    // objects.
    applyRandomFlags(project, preferences.randomImageEffect, preferences.randomTransition);
    return 0;
}

int readPreferences(Project& project)
{
    const std::string& path = project.resourcePaths().preferencesFile;
    std::string text;
    std::size_t byteCount = 0;
    // A missing or unreadable file is replaced by a fresh one. The result is 0 when that write
    // works.
    if (!readXmlFile(path, text, &byteCount))
        return writePreferences(project) == 0 ? 0 : -1;
    // Text refused here leaves the file untouched, and nothing is rewritten.
    if (!passesLengthCheck(text, byteCount)) {
        writeLog("the preferences file " + path + " is not readable text");
        return -1;
    }
    XmlDocument document;
    if (!document.setText(text)) {
        writeLog("the preferences file " + path + " does not parse: " + document.errorText());
        return -1;
    }
    if (readKeys(project, document)) {
        // The file now records this start.
        writePreferences(project);
        return 0;
    }
    // The values read before the failing key stay in the project and are written into the new
    // file.
    return writePreferences(project) == 0 ? 0 : -1;
}

bool isOwnPreferencesFile(const Project& project, const std::string& path)
{
    const std::string& own = project.resourcePaths().preferencesFile;
    if (path.empty() || own.empty())
        return false;
    // The lexical comparison needs no disk access. fs::equivalent then catches links and other
    // spellings of one file, needs both files to exist, and counts an error as false.
    if (fs::path(path).lexically_normal() == fs::path(own).lexically_normal())
        return true;
    std::error_code error;
    return fs::equivalent(path, own, error) && !error;
}

void initialise(Project& project, const std::string& applicationFolder,
                const std::string& writableFolder)
{
    Preferences& preferences = project.preferences();
    // The first-start values are set before reading so the AppPath comparison sees this
    // installation's folder.
    preferences.runTimes = 0;
    preferences.appPath = applicationFolder;
    preferences.fdSearchPath = applicationFolder;
    preferences.defaultImage = applicationFolder + "/res/defaultImage.bmp";
    project.resourcePaths() = ResourcePaths::fromFolders(applicationFolder, writableFolder);
    // The working folder is chosen before reading because writePreferences records
    // folders().workingFolder.
    useWorkingFolder(project, nextProjectFolder(writableFolder));

    readPreferences(project);

    std::error_code error;
    // The temp folder is created after reading. A failure is only logged.
    fs::create_directories(project.folders().tempFolder, error);
    if (error)
        writeLog("cannot create the working folder " + project.folders().tempFolder + ": " +
                 error.message());
    project.setProjectFile(nextProjectFile(writableFolder));

    ProfileCatalogue& catalogue = project.outputProfiles();
    catalogue.load(applicationFolder);
    // The profiles must be loaded before their frame rate is applied. The defaults then go to
    // every photo, and the project is marked unmodified because none of this is a user edit.
    project.applyProfileFrameRate();
    project.applyDefaultsToAllPhotos();
    project.setModified(false);
}

void initialise(Project& project)
{
    // Uses the application and writable folders found for this run.
    initialise(project, applicationFolder(), writableFolder());
}

} // namespace pictavo
