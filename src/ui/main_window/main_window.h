#pragma once

// The main window: the Project and Help menus, the four pages, the size bar, the open, save,
// undo and redo buttons, and the project commands. It ends the program when it closes.

#include "ui/help/help_window.h"
#include "ui/main_window/pages.h"
#include "ui/main_window/user_settings.h"

#include <QDialog>
#include <QPointer>
#include <array>
#include <memory>
#include <string>

class QMenu;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace pictavo {

class ProjectSession;
struct OpenedProject;

class MainWindow : public QDialog {
    Q_OBJECT
public:
    // The pages come from the factory (the program's own by default).
    MainWindow(ProjectSession& session, UserSettings settings,
               PageFactory pages = createProgramPage, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The commands of the Project and Help menus. The project commands return false when the
    // user abandoned them.
    bool newProject();
    bool openProject();
    // Opens a given file as Open does after its file dialog (the command line's project): the
    // save question, then the file read on a worker while the window paints; only a file that
    // could be read replaces the open project (a failure is shown and changes nothing).
    bool openProjectFile(const QString& path);
    // The command line's photos and folders: the new project takes them as slideshows, as a
    // drop on the window does (shown on the Photos page). False when nothing was taken.
    bool startWithPhotos(const QStringList& paths);
    // A file handed over by another start of the program (empty: only come to the front).
    void openHandedOverFile(const QString& path);
    // At start: offers the recovery copies of runs that ended without a clean quit (see
    // pictavo::offerRecovery); a restored project is shown. True when one was restored.
    bool offerRecovery(const std::string& folder);
    // Whether a project file is being read.
    bool opening() const { return opening_; }
    void saveProject();
    bool saveProjectAs();
    void openSettings();
    // Exit: true when the program is to end.
    bool exitProgram();
    void showHelp();
    void showTipOfTheDay();
    void openUpdatePage();
    void showAbout();

    Page* page(int index) const;
    ProjectSession& session() { return session_; }
    int currentPage() const;
    void setCurrentPage(int index);
    QTabWidget* tabs() const { return tabs_; }
    QProgressBar* sizeBar() const { return sizeBar_; }
    // Whether the main window ended through Exit or closing.
    bool ended() const { return ended_; }
    HelpWindow* helpWindow() const { return help_; }

    // The Settings command is enabled once a settings dialog is installed.
    using SettingsRunner = std::function<void(QWidget* parent)>;
    void setSettingsDialog(SettingsRunner runner);

protected:
    bool event(QEvent* event) override;
    // Folders dropped on a page that does not take them go to the Photos page.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void buildMenus();
    void buildLayout();
    void connectSession();
    // The save prompt of New, Open, Exit and closing: false when the command is abandoned
    // (Cancel, or a save that was refused or failed).
    bool savePrompt(const QString& text);
    // Saves with the message; before writing over a file that was loaded without some of its
    // entries, asks first. False when nothing was saved.
    bool saveCurrentProject();
    // The question before a save writes over a file that was loaded in part; true to go on.
    bool confirmOverwrite(const std::string& target);
    std::shared_ptr<OpenedProject> readProjectOnWorker(const std::string& path);
    void writePreferencesForQuit();
    void raiseWindow();
    bool stopJobForQuit();
    bool closeProgram();
    void tabChanged(int index);
    void refreshSizeBar();
    void refreshTitle();
    void refreshAllPages();
    void enableCommands(bool enabled, bool withTabs);
    void end();

    ProjectSession& session_;
    UserSettings settings_;
    QPushButton* projectButton_ = nullptr;
    QPushButton* helpButton_ = nullptr;
    QMenu* projectMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QAction* settingsAction_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    std::array<Page*, kPageCount> pages_{};
    QProgressBar* sizeBar_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QToolButton* undoButton_ = nullptr;
    QToolButton* redoButton_ = nullptr;
    QToolButton* openButton_ = nullptr;
    QToolButton* saveButton_ = nullptr;
    QPointer<HelpWindow> help_;
    SettingsRunner settingsRunner_;
    int shownPage_ = 0;
    bool ended_ = false;
    bool opening_ = false;
};

} // namespace pictavo
