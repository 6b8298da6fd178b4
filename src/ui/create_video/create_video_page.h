#pragma once

// The Create video page: the output folder and the free space of its drive, the output profile
// and its eight encoding parameters, and the make-video job with its progress, remaining time
// and shutdown option. The job runs on its own worker; everything it reports reaches the page
// as queued calls on the user-interface thread, so the window never waits for it. The job
// reports its state, progress and outcome; the page decides what its controls show for them.

#include "production/make_video_job.h"
#include "ui/main_window/page.h"

#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace pictavo {

class RemainingTimeDisplay;

// Texts of the page: captions of the Create button, texts of the status label.
inline constexpr const char* kCreateCaption = "Create Video Files";
inline constexpr const char* kCancelCaption = "Cancel";
inline constexpr const char* kFinishedCaption = "Make Video Files";
inline constexpr const char* kStatusIdle = "Main progress:";
inline constexpr const char* kStatusMaking = "Making Video Files...";
inline constexpr const char* kStatusStopping = "Stopping...";
inline constexpr const char* kStatusStopped = "Ready to Sate";
inline constexpr const char* kFreeSpaceFormat = "%1 %2M free!";
inline constexpr const char* kChooseOutputFolderCaption = "Please select a destination folder";

// The rows of the parameter list: item text and the parameter it edits (-1 for a heading).
struct ParameterRow {
    const char* item;
    int parameter;
};
inline constexpr std::array<ParameterRow, 10> kParameterRows{{
    {"  Video", -1},
    {"  Video Codec", 0},
    {"  Video Size", 1},
    {"  Video Bitrate", 2},
    {"  Video Frame Rate", 3},
    {"Audio", -1},
    {"  Audio Codec", 4},
    {"  Audio Bitrate", 5},
    {"  Sample Rate", 6},
    {"  Audio Channel", 7},
}};

class CreateVideoPage : public Page, public MakeVideoObserver {
    Q_OBJECT
public:
    explicit CreateVideoPage(ProjectSession& session, QWidget* parent = nullptr);
    ~CreateVideoPage() override;

    // What shows the output folder after a successful job (the desktop's file manager in the
    // program; nothing until one is installed, so tests never open one).
    using FolderOpener = std::function<void(const QString& folder)>;
    void setFolderOpener(FolderOpener opener) { folderOpener_ = std::move(opener); }
    // The program's own actions, given to every page made afterwards: the file manager and
    // the power-off. Only the program's start installs them.
    static void installDesktopActions(FolderOpener opener, ShutdownAction* shutdown);
    // The power-off of this page's jobs (none: nothing is ever powered off).
    void setShutdownAction(ShutdownAction* action);
    void setDiskSpaceSource(const DiskSpaceSource* source);
    // The job, for tests that replace its steps.
    MakeVideoJob& job() { return *job_; }

    // Page.
    void pageShown() override;
    void projectReplaced() override;
    bool jobRunning() const override;
    void stopJob() override;

    // The controls, for tests and screenshots.
    QLineEdit* folderField() const { return folderField_; }
    QPushButton* browseButton() const { return browseButton_; }
    QProgressBar* diskBar() const { return diskBar_; }
    QLabel* freeSpaceLabel() const { return freeLabel_; }
    QComboBox* profileBox() const { return profileBox_; }
    QTableWidget* parameterList() const { return parameterList_; }
    // The value drop-down of a row, nullptr for a heading.
    QComboBox* valueBox(int row) const;
    QLabel* statusLabel() const { return statusLabel_; }
    QProgressBar* jobBar() const { return jobBar_; }
    RemainingTimeDisplay* remainingTime() const { return remainingTime_; }
    QPushButton* createButton() const { return createButton_; }
    QCheckBox* shutdownBox() const { return shutdownBox_; }

    // Browse...: the folder dialog, then the new output folder is measured and checked.
    void chooseOutputFolder();
    // The output folder becomes the given one (as after the folder dialog).
    void useOutputFolder(const QString& folder);
    // The Create / Cancel button: starts a job with the values chosen, or stops the running one.
    void pressCreateButton();

    // MakeVideoObserver: reports are handed on to the user-interface thread.
    void stateChanged(MakeVideoState state, int result) override;
    void setProgress(int position) override;
    void diskSpaceChecked(const DiskSpaceVerdict& verdict) override;
    void openOutputFolder(const std::string& folder) override;
    void finished(int result) override;
    void showMessage(const std::string& text, const std::string& caption) override;
    bool confirmShutdown() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildLayout();
    void measureDrive();
    void fillProfiles();
    void profileChosen(int position);
    void fillParameters();
    void valueChosen();
    void applyValues();
    void fitColumns();
    void refreshFolder();
    void showJobState(MakeVideoState state, int result);
    // The main window locks its other commands while a job runs (0) and unlocks them after (1).
    void tellWindow(int parameter);
    template <typename Call> void onUiThread(Call call);

    std::unique_ptr<MakeVideoJob> job_;
    const DiskSpaceSource* diskSpace_ = nullptr;
    FolderOpener folderOpener_;
    QLineEdit* folderField_ = nullptr;
    QPushButton* browseButton_ = nullptr;
    QProgressBar* diskBar_ = nullptr;
    QLabel* freeLabel_ = nullptr;
    QComboBox* profileBox_ = nullptr;
    QTableWidget* parameterList_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QProgressBar* jobBar_ = nullptr;
    RemainingTimeDisplay* remainingTime_ = nullptr;
    QPushButton* createButton_ = nullptr;
    QCheckBox* shutdownBox_ = nullptr;
    bool filling_ = false;
};

} // namespace pictavo
