/*
 * Keeps a recovery copy of the open project and finds, offers and restores copies that earlier
 * runs left behind. Every session signal that may change the project leads to projectChanged. When
 * nothing is unsaved, it deletes this run's copy; otherwise it arms one delayed write through the
 * injected Clock. pending_ and generation_ ensure that only the latest armed timer writes, and
 * that removeCopy voids a timer already running. Each copy is a .prg file with the project's text
 * and a .where file beside it naming the project file, paired by name.
 */
#include "session/autosave.h"

#include "core/log.h"
#include "core/notifier.h"
#include "core/xml_document.h"
#include "model/project_file.h"
#include "session/project_opening.h"
#include "session/project_session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <unistd.h>

namespace pictavo {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCopyPrefix = "recovery-";
constexpr const char* kCopyExtension = ".prg";
constexpr const char* kWhereExtension = ".where";

std::string whereFileOf(const std::string& copyPath)
{
    // Cuts as many characters as the extension has, without checking that it is there:
    // "/r/recovery-7-900.prg" becomes "/r/recovery-7-900.where".
    return copyPath.substr(0, copyPath.size() - std::string(kCopyExtension).size()) +
           kWhereExtension;
}

void removeCopyFiles(const std::string& copyPath)
{
    std::error_code error;
    fs::remove(copyPath, error);
    fs::remove(whereFileOf(copyPath), error);
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A file that cannot be opened gives an empty string, which leftRecoveryCopies takes as a copy
    // with no project.
    return in ? text.str() : std::string();
}

} // namespace

std::string recoveryFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return (data + QStringLiteral("/pictavo/recovery")).toStdString();
}

std::vector<RecoveryCopy> leftRecoveryCopies(const std::string& folder)
{
    std::vector<RecoveryCopy> copies;
    std::error_code error;
    // The first error while reading the folder ends the scan; the copies found so far are still
    // sorted and returned.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(kCopyPrefix, 0) != 0 || it->path().extension() != kCopyExtension ||
            !it->is_regular_file(error))
            continue;
        RecoveryCopy copy;
        copy.copyPath = it->path().string();
        copy.projectFile = fileText(whereFileOf(copy.copyPath));
        copy.written = QFileInfo(QString::fromStdString(copy.copyPath)).lastModified();
        // A copy whose .where file is missing or empty is skipped but left on disk.
        if (copy.projectFile.empty())
            continue;
        const QFileInfo project(QString::fromStdString(copy.projectFile));
        if (project.exists() && project.lastModified() >= copy.written) {
            // The project was saved after the copy: it holds what the copy had.
            removeCopyFiles(copy.copyPath);
            continue;
        }
        copies.push_back(std::move(copy));
    }
    // Newest first, so offerRecovery asks about the latest copy before older ones.
    std::sort(copies.begin(), copies.end(),
              [](const RecoveryCopy& a, const RecoveryCopy& b) { return a.written > b.written; });
    return copies;
}

bool restoreRecoveryCopy(ProjectSession& session, const RecoveryCopy& copy)
{
    ProjectReadOptions options;
    options.projectFile = copy.projectFile;
    options.writableFolder = session.writableFolder();
    // The copy is read as if it were the project file, so the project's folders and relative paths
    // resolve from there.
    OpenedProject opened = readOpenedProject(copy.copyPath, options);
    if (!session.adoptOpenedProject(opened, true)) {
        writeLog("the recovery copy " + copy.copyPath + " cannot be read: " + opened.report.error);
        return false;
    }
    writeLog("restored " + copy.projectFile + " from the recovery copy " + copy.copyPath);
    // Only a copy that was adopted is removed; one that failed stays on disk.
    removeCopyFiles(copy.copyPath);
    if (const std::string notice = loadNoticeMessage(opened.report); !notice.empty())
        notifier().showMessage(notice);
    return true;
}

bool offerRecovery(ProjectSession& session, const std::string& folder)
{
    for (const RecoveryCopy& copy : leftRecoveryCopies(folder)) {
        const std::string name = fs::path(copy.projectFile).filename().string();
        const std::string time =
            copy.written.toString(QStringLiteral("HH:mm:ss, MMM dd, yyyy")).toStdString();
        const MessageAnswer answer =
            notifier().showMessage("Pictavo was closed without saving. Restore the changes to " +
                                       name + " from " + time + "?",
                                   "Query", MessageButtons::YesNo);
        // A failed restore moves on to the next copy; No leaves the copy on disk, so it is offered
        // again at the next start.
        if (answer == MessageAnswer::Yes && restoreRecoveryCopy(session, copy))
            return true;
    }
    return false;
}

Autosave::Clock Autosave::systemClock()
{
    Clock clock;
    clock.now = [] { return QDateTime::currentMSecsSinceEpoch(); };
    // The timer is tied to context, so the call is dropped if that object is destroyed first.
    clock.after = [](std::int64_t delay, QObject* context, std::function<void()> call) {
        QTimer::singleShot(std::chrono::milliseconds(delay), context, std::move(call));
    };
    return clock;
}

Autosave::Autosave(ProjectSession& session, std::string folder, Clock clock, QObject* parent)
    : QObject(parent), session_(session), folder_(std::move(folder)), clock_(std::move(clock))
{
    // One copy per run: the process and the moment it started name it.
    copyPath_ = folder_ + "/" + kCopyPrefix + std::to_string(::getpid()) + "-" +
                std::to_string(clock_.now()) + kCopyExtension;
    wherePath_ = whereFileOf(copyPath_);
    connect(&session_.undoStack(), &QUndoStack::indexChanged, this, &Autosave::projectChanged);
    connect(&session_, &ProjectSession::modifiedChanged, this, &Autosave::projectChanged);
    connect(&session_, &ProjectSession::projectReset, this, &Autosave::projectChanged);
    connect(&session_, &ProjectSession::photosChanged, this, &Autosave::projectChanged);
    connect(&session_, &ProjectSession::musicChanged, this, &Autosave::projectChanged);
    connect(&session_, &ProjectSession::timingChanged, this, &Autosave::projectChanged);
}

void Autosave::projectChanged()
{
    if (!session_.project().modified()) {
        removeCopy();
        return;
    }
    if (pending_)
        return; // the copy already due takes this change too
    pending_ = true;
    // Example: a change at 0 s arms generation 1; a save at 10 s calls removeCopy (generation 2);
    // a change at 20 s arms generation 3, due at 50 s. The first timer fires at 30 s, sees 1 ≠ 3
    // and writes nothing.
    const std::uint64_t generation = ++generation_;
    clock_.after(kDelayMs, this, [this, generation] {
        if (generation == generation_)
            writeNow();
    });
}

void Autosave::writeNow()
{
    if (!pending_)
        return;
    // Cleared before writing so that any change from here on arms a fresh timer.
    pending_ = false;
    const Project& project = session_.project();
    if (!project.modified())
        return;
    std::error_code code;
    fs::create_directories(folder_, code);
    const std::string text = projectDocumentText(project);
    std::string error;
    // The .where file goes first, because at start a .prg without a readable .where is never
    // offered.
    if (text.empty() || !writeXmlFile(wherePath_, project.projectFile(), &error) ||
        !writeXmlFile(copyPath_, text, &error))
        writeLog("cannot write the recovery copy " + copyPath_ + ": " + error);
}

void Autosave::removeCopy()
{
    pending_ = false;
    // Bumping the generation makes any timer already running find a mismatch and do nothing.
    ++generation_;
    removeCopyFiles(copyPath_);
}

} // namespace pictavo
