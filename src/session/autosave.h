#pragma once

// Recovery copies: a while after the project changes, the project's text is written into the
// per-user data folder (never over the user's own file), so that a crash or a killed session
// loses at most the last half minute. A save, New, Open or a clean quit removes the copy; the
// next start offers a copy that a run left behind.

#include <QDateTime>
#include <QObject>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pictavo {

class ProjectSession;

// A recovery copy on disk: the project's text and the project file it stands for.
struct RecoveryCopy {
    std::string copyPath;    // "<folder>/recovery-<run>.prg"
    std::string projectFile; // where the project is saved (or would be saved)
    QDateTime written;
};

// Where recovery copies live: "<per-user data folder>/pictavo/recovery", that is
// $XDG_DATA_HOME/pictavo/recovery or ~/.local/share/pictavo/recovery.
std::string recoveryFolder();

// The copies earlier runs left in the folder, newest first. Only copies newer than their
// project file count (a project saved since has what the copy had); older ones are removed.
std::vector<RecoveryCopy> leftRecoveryCopies(const std::string& folder);

// Puts a recovery copy in place of the session's project: read as the project file it stands
// for (its folders and relative paths), marked modified, its copy removed. False when the copy
// cannot be read (it is then kept).
bool restoreRecoveryCopy(ProjectSession& session, const RecoveryCopy& copy);

// At start: for each copy left by a run that ended without a clean quit, newest first, asks
// "Pictavo was closed without saving. Restore the changes to <name> from <time>?" through the
// notifier. Yes restores it (and no later copy is offered); No keeps it for the next start. True
// when a copy was restored.
bool offerRecovery(ProjectSession& session, const std::string& folder);

class Autosave : public QObject {
    Q_OBJECT
public:
    // The longest a change waits before it is in a recovery copy.
    static constexpr std::int64_t kDelayMs = 30000;

    // Time and timers, replaceable so that tests need not wait.
    struct Clock {
        // Milliseconds since 1970.
        std::function<std::int64_t()> now;
        // Calls back on this thread after a delay; the context going away cancels the call.
        std::function<void(std::int64_t delayMs, QObject* context, std::function<void()>)> after;
    };
    static Clock systemClock();

    // Watches the session's project; copies go into folder (created when first needed).
    Autosave(ProjectSession& session, std::string folder, Clock clock = systemClock(),
             QObject* parent = nullptr);

    // This run's copy: "<folder>/recovery-<run>.prg" (with "<run>.where" beside it naming the
    // project file). It exists only while the project has changes not saved.
    const std::string& copyPath() const { return copyPath_; }
    // Whether a copy is due.
    bool pending() const { return pending_; }
    // Writes the copy now when the project has unsaved changes (and a copy is due).
    void writeNow();
    // The copy goes (a clean quit, a save, a project without changes).
    void removeCopy();

private:
    void projectChanged();

    ProjectSession& session_;
    std::string folder_;
    Clock clock_;
    std::string copyPath_;
    std::string wherePath_;
    bool pending_ = false;
    std::uint64_t generation_ = 0;
};

} // namespace pictavo
