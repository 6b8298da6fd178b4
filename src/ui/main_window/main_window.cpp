/*
 * Runs the program's main window as a QDialog that holds the project pages and the project
 * commands. The constructor builds the menus and both button rows, fills the tabs from the page
 * factory and connects the session's signals, which keep the size bar, title, status text and undo
 * buttons current. New, Open, Save and Save As pass through savePrompt and confirmOverwrite before
 * calling the session. An open reads the file on a worker inside a local event loop, and opening_
 * blocks every other project command meanwhile. Messages posted to the window arrive in event()
 * and are passed to the pages, and ended_ lets the window close without asking twice.
 */
#include "ui/main_window/main_window.h"

#include "core/app_events.h"
#include "core/app_paths.h"
#include "core/log.h"
#include "effects/transition_settings.h"
#include "model/preferences_file.h"
#include "model/project_file.h"
#include "model/working_folders.h"
#include "profiles/output_profile.h"
#include "profiles/profile_catalogue.h"
#include "session/autosave.h"
#include "session/project_opening.h"
#include "session/project_session.h"
#include "ui/help/about_dialog.h"
#include "ui/help/help_window.h"
#include "ui/help/tip_dialog.h"
#include "ui/settings/settings_dialog.h"
#include "ui/transition_dialogs/transition_settings_dialog.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/prompt.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pictavo {

namespace {

// The bar's range in MB when there is a disc limit; larger estimates fill the bar but are clamped
// to it.
constexpr int kSizeBarMaximum = static_cast<int>(Project::kHardSizeLimitMB);
// The caption of every question and warning box below.
const char* const kQueryCaption = "Query";
// The filter for both the open and the save-as file dialogs.
const char* const kProjectFilter = "Project Files (*.prg)";

// Shows the wait cursor for the life of the object (and lets the window repaint first).
class WaitCursor {
public:
    // The paint events waiting in the queue are run, but user input is left queued, so clicks made
    // during the blocking work are not acted on before it starts.
    WaitCursor()
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // Each object restores exactly the one cursor it set; copying is deleted so no second restore
    // can happen.
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Builds one 32-pixel flat tool button of the bottom row; the object name is what findChild
// lookups by name match.
QToolButton* squareButton(QWidget* parent, const QString& icon, const QString& tip,
                          const QString& name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(programIcon(icon));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tip);
    // The tooltip may grow (the step that Undo undoes); a screen reader says the command.
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setFixedSize(32, 32);
    return button;
}

} // namespace

// session_ is initialised before the body, so refreshTitle can already read it. buildMenus must
// run before buildLayout, which hangs the menus on the buttons, and before setSettingsDialog,
// which enables settingsAction_.
MainWindow::MainWindow(ProjectSession& session, UserSettings settings, PageFactory pages,
                       QWidget* parent)
    : QDialog(parent), session_(session), settings_(std::move(settings))
{
    setObjectName(QStringLiteral("maindialog"));
    refreshTitle();
    setWindowIcon(applicationIcon());
    setAcceptDrops(true);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);

    buildMenus();
    buildLayout();
    setSettingsDialog([this](QWidget* parent) { SettingsDialog::run(session_, parent); });
    // The transition templates' settings dialogs open over this window.
    installTransitionEditor(
        [this](TransitionSettings& value) { return TransitionSettingsDialog::run(value, this); });
    // The factory may be empty or return null for an index; a plain Page then takes the slot, so
    // every entry of pages_ is non-null, which the loops over pages_ rely on.
    for (int i = 0; i < kPageCount; ++i) {
        pages_[i] = pages ? pages(i, session_, tabs_) : nullptr;
        if (pages_[i] == nullptr)
            pages_[i] = new Page(session_, tabs_);
        tabs_->addTab(pages_[i], programIcon(pageIconName(i)), pageCaption(i));
    }
    // This runs before currentChanged is connected, so tabChanged is not called for the first
    // selection and shownPage_ keeps its start value.
    tabs_->setCurrentIndex(kPhotosPage);
    // The window is a dialog, but Enter on a page must not press the first button it finds.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
    connect(tabs_, &QTabWidget::currentChanged, this, &MainWindow::tabChanged);
    connectSession();
    resize(852, 582);
    refreshSizeBar();

    // Goes through event(), which shows the tip only if the stored setting still asks for it.
    postAppMessage(this, kShowTipOfTheDay);
    // For example, runs 0, 1 and 2 show the hint; from the third recorded run on it is no longer
    // shown.
    if (session_.project().preferences().runTimes < 3)
        pages_[kPhotosPage]->showFirstUseHint();
}

// The editor lambda captures this; clearing it keeps the transition templates from calling into a
// destroyed window.
MainWindow::~MainWindow()
{
    installTransitionEditor({});
}

// Creates the Project and Help menus, owned by the window; Settings stays disabled until a runner
// is installed.
void MainWindow::buildMenus()
{
    projectMenu_ = new QMenu(this);
    projectMenu_->addAction(QStringLiteral("New "), this, [this] { newProject(); });
    projectMenu_->addAction(QStringLiteral("Open "), this, [this] { openProject(); });
    projectMenu_->addAction(QStringLiteral("Save"), this, [this] { saveProject(); });
    projectMenu_->addAction(QStringLiteral("Save As"), this, [this] { saveProjectAs(); });
    settingsAction_ =
        projectMenu_->addAction(QStringLiteral("Settings"), this, [this] { openSettings(); });
    settingsAction_->setEnabled(false);
    // Exit ends the window only when the quit checks pass; end() then sets ended_, so the
    // closeEvent that follows does not ask again.
    projectMenu_->addAction(QStringLiteral("Exit"), this, [this] {
        if (exitProgram())
            end();
    });

    helpMenu_ = new QMenu(this);
    QAction* manual =
        helpMenu_->addAction(QStringLiteral("Help Manual"), this, [this] { showHelp(); });
    manual->setShortcut(QKeySequence::HelpContents);
    helpMenu_->addAction(QStringLiteral("Tip Everyday"), this, [this] { showTipOfTheDay(); });
    helpMenu_->addAction(QStringLiteral("Update"), this, [this] { openUpdatePage(); });
    helpMenu_->addAction(QStringLiteral("About"), this, [this] { showAbout(); });

    // Ties F1 to showHelp on the window itself, beside the shortcut shown on the menu entry.
    auto* f1 = new QShortcut(QKeySequence::HelpContents, this);
    connect(f1, &QShortcut::activated, this, &MainWindow::showHelp);
}

// Needs projectMenu_ and helpMenu_ from buildMenus, and session_ for the undo stack.
void MainWindow::buildLayout()
{
    projectButton_ = new QPushButton(QStringLiteral("Project"), this);
    projectButton_->setObjectName(QStringLiteral("projectButton"));
    helpButton_ = new QPushButton(QStringLiteral("Help"), this);
    helpButton_->setObjectName(QStringLiteral("helpButton"));
    for (QPushButton* button : {projectButton_, helpButton_}) {
        button->setFlat(true);
        button->setMinimumWidth(64);
        // Reached by Tab like every command, but a click leaves the focus where it was.
        button->setFocusPolicy(Qt::TabFocus);
    }
    // Clicking a button opens its menu.
    projectButton_->setMenu(projectMenu_);
    helpButton_->setMenu(helpMenu_);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("pageTabs"));
    tabs_->setDocumentMode(true);
    tabs_->setIconSize(QSize(20, 20));
    // Tabs keep their natural width instead of stretching across the bar.
    tabs_->tabBar()->setExpanding(false);

    auto* sizeLabel = new QLabel(tr("Size:"), this);
    sizeLabel->setObjectName(QStringLiteral("sizeLabel"));
    // The tooltip set here is replaced on every refreshSizeBar.
    sizeBar_ = new QProgressBar(this);
    sizeBar_->setObjectName(QStringLiteral("sizeBar"));
    sizeBar_->setTextVisible(true);
    sizeBar_->setToolTip(tr("Estimated size of the videos"));
    sizeBar_->setMinimumHeight(24);

    // refreshUndo keeps a reference to the session's stack.
    QUndoStack& stack = session_.undoStack();
    undoButton_ =
        squareButton(this, QStringLiteral("undo"), tr("Undo"), QStringLiteral("undoButton"));
    redoButton_ =
        squareButton(this, QStringLiteral("redo"), tr("Redo"), QStringLiteral("redoButton"));
    openButton_ = squareButton(this, QStringLiteral("project-open"), QStringLiteral("Open Project"),
                               QStringLiteral("openButton"));
    saveButton_ = squareButton(this, QStringLiteral("project-save"), QStringLiteral("Save Project"),
                               QStringLiteral("saveButton"));
    // Undo and redo go through the session, not straight to the stack.
    connect(undoButton_, &QToolButton::clicked, &session_, &ProjectSession::undo);
    connect(redoButton_, &QToolButton::clicked, &session_, &ProjectSession::redo);
    connect(openButton_, &QToolButton::clicked, this, [this] { openProject(); });
    connect(saveButton_, &QToolButton::clicked, this, [this] { saveProject(); });
    // For example, ("Undo", "Add photos") gives "Undo Add photos", and an empty description leaves
    // just "Undo".
    auto describe = [](const QString& verb, const QString& what) {
        return what.isEmpty() ? verb : verb + QStringLiteral(" ") + what;
    };
    // Each button is enabled only when the session is not locked and the stack has a step in that
    // direction. The tooltip then reads, for example, "Undo Add photos (Ctrl+Z)".
    auto refreshUndo = [this, &stack, describe] {
        const bool unlocked = !session_.commandsLocked();
        undoButton_->setEnabled(unlocked && stack.canUndo());
        redoButton_->setEnabled(unlocked && stack.canRedo());
        undoButton_->setToolTip(describe(tr("Undo"), stack.undoText()) + tr(" (Ctrl+Z)"));
        redoButton_->setToolTip(describe(tr("Redo"), stack.redoText()) + tr(" (Ctrl+Shift+Z)"));
    };
    // A new step, an undo, a redo, a return to the clean state or a lock change all refresh both
    // buttons.
    connect(&stack, &QUndoStack::indexChanged, this, refreshUndo);
    connect(&stack, &QUndoStack::cleanChanged, this, refreshUndo);
    connect(&session_, &ProjectSession::commandsLockedChanged, this, refreshUndo);
    // Run once now so the buttons start in the right state before any signal comes.
    refreshUndo();
    // The keys reach the same session slots as the buttons; redo uses Ctrl+Shift+Z explicitly, as
    // its tooltip says.
    auto* undoKey = new QShortcut(QKeySequence::Undo, this);
    auto* redoKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), this);
    connect(undoKey, &QShortcut::activated, &session_, &ProjectSession::undo);
    connect(redoKey, &QShortcut::activated, &session_, &ProjectSession::redo);

    // The top row has the two menu buttons at the left; the stretch pushes them there.
    auto* top = new QHBoxLayout;
    top->setContentsMargins(8, 2, 8, 0);
    top->setSpacing(2);
    top->addWidget(projectButton_);
    top->addWidget(helpButton_);
    top->addStretch(1);

    // The bottom row holds the size label, the bar (the only stretching item), the status text,
    // then undo/redo and open/save in pairs spaced apart.
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(12, 6, 12, 8);
    bottom->setSpacing(6);
    bottom->addWidget(sizeLabel);
    bottom->addWidget(sizeBar_, 1);
    statusLabel_ = new QLabel(this);
    statusLabel_->setObjectName(QStringLiteral("statusLabel"));
    bottom->addWidget(statusLabel_);
    bottom->addSpacing(8);
    bottom->addWidget(undoButton_);
    bottom->addWidget(redoButton_);
    bottom->addSpacing(8);
    bottom->addWidget(openButton_);
    bottom->addWidget(saveButton_);

    // The tabs take all the height the two rows leave.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addWidget(tabs_, 1);
    layout->addLayout(bottom);
}

void MainWindow::connectSession()
{
    connect(&session_, &ProjectSession::sizeEstimateChanged, this, &MainWindow::refreshSizeBar);
    // A message is cleared after 15 seconds only if it is still the one shown, so an older timer
    // never wipes a newer message. The label is the timer's context, so the timer is dropped if
    // the label goes.
    connect(&session_, &ProjectSession::statusMessage, this, [this](const QString& text) {
        statusLabel_->setText(text);
        QTimer::singleShot(15000, statusLabel_, [label = statusLabel_, text] {
            if (label->text() == text)
                label->clear();
        });
    });
    // A cover change is handed to event() as kCoverChanged, like the same message from elsewhere.
    connect(&session_, &ProjectSession::coverChanged, this,
            [this] { postAppMessage(this, kCoverChanged); });
    connect(&session_, &ProjectSession::projectFileChanged, this, &MainWindow::refreshTitle);
    // The modified flag drives the "[*]" marker in the title.
    connect(&session_, &ProjectSession::modifiedChanged, this, &MainWindow::setWindowModified);
    // The flag is set once now, since the signal only reports later changes.
    setWindowModified(session_.project().modified());
}

// For a project saved as .../trip.prg the title becomes "Pictavo - trip.prg[*]"; a project not yet
// on disk shows "Untitled".
void MainWindow::refreshTitle()
{
    // "[*]" is where Qt shows the unsaved-changes marker while the window is modified.
    const QString name =
        session_.projectFileOnDisk()
            ? QFileInfo(QString::fromStdString(session_.project().projectFile())).fileName()
            : tr("Untitled");
    setWindowTitle(QStringLiteral("Pictavo - %1[*]").arg(name));
}

// Returns null for an index outside 0 to kPageCount - 1.
Page* MainWindow::page(int index) const
{
    return index >= 0 && index < kPageCount ? pages_[index] : nullptr;
}

int MainWindow::currentPage() const
{
    return tabs_->currentIndex();
}

void MainWindow::setCurrentPage(int index)
{
    tabs_->setCurrentIndex(index);
}

// An empty runner disables the Settings command again.
void MainWindow::setSettingsDialog(SettingsRunner runner)
{
    settingsRunner_ = std::move(runner);
    settingsAction_->setEnabled(static_cast<bool>(settingsRunner_));
}

// A NaN, infinite or negative estimate counts as 0. A null profile takes the disc branch. For
// example, with a disc limit, 1234.6 MB gives a bar value of 1234 (truncated), while the tooltip
// says 1235 (rounded); an estimate above kSizeBarMaximum shows a full bar.
void MainWindow::refreshSizeBar()
{
    const float megabytes = session_.project().estimatedSizeMB();
    const float size = std::isfinite(megabytes) ? std::max(megabytes, 0.0f) : 0.0f;
    const OutputProfile* profile = session_.project().outputProfiles().currentProfile();
    if (profile != nullptr && !profile->discLimit()) {
        // Nothing to fill without a disc: the bar stays empty and says the estimate.
        sizeBar_->setRange(0, 1);
        sizeBar_->setValue(0);
        sizeBar_->setFormat(tr("%1 MB (no disc limit)").arg(std::lround(size)));
    } else {
        sizeBar_->setRange(0, kSizeBarMaximum);
        sizeBar_->setValue(static_cast<int>(std::min<float>(size, kSizeBarMaximum)));
        sizeBar_->setFormat(tr("%v MB of %m MB"));
    }
    sizeBar_->setToolTip(tr("Estimated size of the videos: %1 MB").arg(std::lround(megabytes)));
}

// Every page first learns the project changed. Then the Photos page is shown, and the current page
// too if it is another one, so no page is refreshed twice.
void MainWindow::refreshAllPages()
{
    for (Page* page : pages_)
        page->projectReplaced();
    pages_[kPhotosPage]->pageShown();
    if (currentPage() != kPhotosPage)
        pages_[currentPage()]->pageShown();
    // The total duration and the size bar follow the session's reset on their own.
}

// Ignores -1, the index the tab widget reports when it has no current tab.
void MainWindow::tabChanged(int index)
{
    if (index < 0 || index >= kPageCount)
        return;
    WaitCursor wait;
    // Previews on every page stop before any page hears of the change, then the new page is shown
    // last.
    for (Page* page : pages_)
        page->stopMusicPreview();
    for (Page* page : pages_)
        page->tabChanging(index);
    shownPage_ = index;
    pages_[index]->pageShown();
}

// Undo and redo are not among these; they follow commandsLocked through refreshUndo.
void MainWindow::enableCommands(bool enabled, bool withTabs)
{
    for (QWidget* widget :
         std::initializer_list<QWidget*>{projectButton_, helpButton_, openButton_, saveButton_})
        widget->setEnabled(enabled);
    if (withTabs)
        tabs_->tabBar()->setEnabled(enabled);
}

// Only AppMessage events carry the two numbers; for any other event both are 0. Handled types
// return true, and anything else goes on to QDialog::event.
bool MainWindow::event(QEvent* event)
{
    const auto type = static_cast<int>(event->type());
    const auto* message = dynamic_cast<const AppMessage*>(event);
    const long long first = message ? message->first() : 0;
    const long long second = message ? message->second() : 0;
    switch (type) {
    case kEnableProjectButtons:
        // A non-zero first number enables the commands; zero disables them.
        enableCommands(first != 0, false);
        return true;
    case kEnableCommandsAndTabs: // the make-video job's state has the same number
        enableCommands(first != 0, true);
        // The job renders what the project held when it started; nothing is undone under it.
        session_.setCommandsLocked(first == 0);
        return true;
    case kShowTipOfTheDay:
        // The setting is read when the message arrives, not when it was posted.
        if (UserSettings::read().showTipAtStart)
            showTipOfTheDay();
        return true;
    case kRunSave:
        saveProject();
        return true;
    case kRunOpen:
        openProject();
        return true;
    case kRefreshTotalDuration: // also the number of "durations changed"
        // The Photos page's total and the size bar are refreshed together.
        pages_[kPhotosPage]->refreshTotalDuration();
        refreshSizeBar();
        return true;
    case kStoryboardNotice:
        // Both numbers of the message are passed on unchanged.
        pages_[kEffectsPage]->storyboardNotice(first, second);
        return true;
    case kCoverChanged:
        // Only pages whose index lies from kPhotosPage to kMusicPage show the slideshow tree.
        if (currentPage() >= kPhotosPage && currentPage() <= kMusicPage)
            pages_[currentPage()]->refreshSlideshowTree();
        return true;
    case kRefreshSlideshowLists:
        pages_[kEffectsPage]->refreshSlideshowLists();
        pages_[kMusicPage]->refreshSlideshowLists();
        return true;
    case kStopMusicPreview:
        for (Page* page : pages_)
            page->stopMusicPreview();
        return true;
    default:
        break;
    }
    return QDialog::event(event);
}

// An unmodified project goes on without a question. No discards the changes and goes on, Yes goes
// on only if the save succeeds, and Cancel stops.
bool MainWindow::savePrompt(const QString& text)
{
    if (!session_.project().modified())
        return true;
    const MessageAnswer answer =
        prompt().question(this, QString::fromLatin1(kQueryCaption), text, true);
    if (answer == MessageAnswer::Cancel)
        return false;
    // A save that did not happen (refused, or failed and shown) keeps the command from going
    // on: the changes would be lost.
    return answer != MessageAnswer::Yes || saveCurrentProject();
}

// Asks only when the target is exactly the non-empty name kept from a partial load; the question
// is built from the last load report, and only Yes goes on.
bool MainWindow::confirmOverwrite(const std::string& target)
{
    const Project& project = session_.project();
    if (project.fileToKeep().empty() || project.fileToKeep() != target)
        return true;
    const QString question = QString::fromStdString(
        partialSaveQuestion(project.fileToKeep(), session_.lastLoadReport()));
    return prompt().question(this, QString::fromLatin1(kQueryCaption), question, false) ==
           MessageAnswer::Yes;
}

// An unmodified project skips the overwrite question and is still saved.
bool MainWindow::saveCurrentProject()
{
    if (session_.project().modified() && !confirmOverwrite(session_.project().projectFile()))
        return false;
    WaitCursor wait;
    return session_.saveProject(true);
}

// Blocked while a file is being read; after the reset every page is refreshed.
bool MainWindow::newProject()
{
    if (opening_ || !savePrompt(QStringLiteral("Do you want save this project?")))
        return false;
    session_.newProject();
    refreshAllPages();
    return true;
}

// An empty path means the file dialog was cancelled.
bool MainWindow::openProject()
{
    if (opening_)
        return false;
    const QString path =
        prompt().openFileName(this, tr("Open Project"), QString::fromStdString(writableFolder()),
                              QString::fromLatin1(kProjectFilter));
    if (path.isEmpty())
        return false;
    return openProjectFile(path);
}

bool MainWindow::openProjectFile(const QString& path)
{
    if (opening_ || !savePrompt(QStringLiteral("Do you want save this project?")))
        return false;
    // Null means cancelled, and null contents mean the read failed; only the third case touches
    // the session.
    std::shared_ptr<OpenedProject> opened = readProjectOnWorker(path.toStdString());
    if (!opened)
        return false; // cancelled: the open project stays
    if (!opened->contents) {
        // The project that is open stays exactly as it was.
        prompt().message(this, tr("Open Project"),
                         QString::fromStdString(loadFailureMessage(opened->path, opened->report)),
                         Prompt::Icon::Critical);
        return false;
    }
    // The pages are refreshed before the notice, so the warning appears over the new project.
    session_.adoptOpenedProject(*opened);
    refreshAllPages();
    const std::string notice = loadNoticeMessage(opened->report);
    if (!notice.empty())
        prompt().message(this, tr("Open Project"), QString::fromStdString(notice),
                         Prompt::Icon::Warning);
    return true;
}

std::shared_ptr<OpenedProject> MainWindow::readProjectOnWorker(const std::string& path)
{
    // The file is read on a worker; this thread keeps painting and shows the progress of a
    // large project. The window takes no input meanwhile: the project that is open must stay
    // as it is until the new one is ready.
    opening_ = true;
    // The progress range starts at 0..0, a busy indicator, until the first progress signal sets a
    // maximum. Reads shorter than 400 ms show no dialog. With auto close and reset off, reaching
    // the maximum does not close the dialog before finished arrives.
    ProjectOpening opening;
    QProgressDialog progress(
        tr("Opening %1").arg(QFileInfo(QString::fromStdString(path)).fileName()), tr("Cancel"), 0,
        0, this);
    progress.setObjectName(QStringLiteral("openProgress"));
    progress.setWindowTitle(tr("Open Project"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    QEventLoop loop;
    bool cancelled = false;
    // The dialog is the context, so no update reaches it once it is destroyed at return.
    connect(&opening, &ProjectOpening::progress, &progress, [&progress](int done, int total) {
        progress.setMaximum(total);
        progress.setValue(done);
    });
    connect(&opening, &ProjectOpening::finished, &loop, &QEventLoop::quit);
    // The flag is set before quitting, so the code after exec sees it.
    connect(&progress, &QProgressDialog::canceled, &loop, [&] {
        cancelled = true;
        loop.quit();
    });
    std::shared_ptr<OpenedProject> result;
    ProjectReadOptions options;
    options.writableFolder = session_.writableFolder();
    // If start refuses, no loop runs and null comes back, which the caller handles as a cancel.
    if (opening.start(path, options)) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        loop.exec();
        QApplication::restoreOverrideCursor();
        // A cancelled read still ends on its own; its result is not used.
        result = cancelled ? nullptr : opening.takeResult();
    }
    progress.close();
    // Cleared on every path before returning, so the commands are free again.
    opening_ = false;
    return result;
}

void MainWindow::saveProject()
{
    // A save during an open is ignored.
    if (!opening_)
        saveCurrentProject();
}

bool MainWindow::saveProjectAs()
{
    if (opening_)
        return false;
    const QString chosen =
        prompt().saveFileName(this, tr("Save Project As"), QString::fromStdString(writableFolder()),
                              QString::fromLatin1(kProjectFilter));
    if (chosen.isEmpty())
        return false;
    // The comparison uses the name saveAsFileName makes of the chosen path. Unlike Save, it asks
    // whether or not the project is modified.
    if (!confirmOverwrite(saveAsFileName(chosen.toStdString())))
        return false;
    WaitCursor wait;
    return session_.saveProjectAs(chosen.toStdString());
}

bool MainWindow::startWithPhotos(const QStringList& paths)
{
    // The Photos page is made current before it imports, and its import result is returned.
    setCurrentPage(kPhotosPage);
    return pages_[kPhotosPage]->importPhotos(paths);
}

namespace {

// The local folders among the dropped addresses, and whether there was any.
QStringList droppedFolders(const QMimeData* data)
{
    // Null data or data without URLs gives an empty list; only local URLs that name an existing
    // directory are kept.
    QStringList folders;
    if (data == nullptr || !data->hasUrls())
        return folders;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir())
            folders.append(url.toLocalFile());
    return folders;
}

} // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag that is not accepted here gets no drop.
    if (!session_.commandsLocked() && !droppedFolders(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    // Checked again because the lock may have been set during the drag; the paths passed on
    // include dropped files as well as folders.
    if (session_.commandsLocked() || droppedFolders(event->mimeData()).isEmpty())
        return;
    // The same as a drop on the Photos page: the folders and the photos beside them.
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    event->acceptProposedAction();
    startWithPhotos(paths);
}

void MainWindow::openHandedOverFile(const QString& path)
{
    // Another start of the program asked for this file: the window comes up and opens it with
    // the usual save question, once no dialog or open is in the way.
    if (opening_ || QApplication::activeModalWidget() != nullptr) {
        // Retries every 500 ms until nothing is in the way; the window is the timer's context and
        // the path is copied into the lambda.
        QTimer::singleShot(500, this, [this, path] { openHandedOverFile(path); });
        return;
    }
    raiseWindow();
    if (!path.isEmpty())
        openProjectFile(path);
}

bool MainWindow::offerRecovery(const std::string& folder)
{
    // The free function does the offering; the pages are refreshed only when a project was
    // restored.
    if (!pictavo::offerRecovery(session_, folder))
        return false;
    refreshAllPages();
    return true;
}

void MainWindow::raiseWindow()
{
    // A minimized window is restored first, so raise and activate have a visible window to act on.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void MainWindow::openSettings()
{
    if (settingsRunner_)
        settingsRunner_(this);
}

bool MainWindow::stopJobForQuit()
{
    // Each page with a running job gets its own question, and a refusal returns false at once.
    for (Page* page : pages_) {
        if (!page->jobRunning())
            continue;
        if (prompt().question(this, QString::fromLatin1(kQueryCaption),
                              QStringLiteral("Do you want to stop making DVD"),
                              false) != MessageAnswer::Yes)
            return false;
        page->stopJob();
    }
    return true;
}

void MainWindow::writePreferencesForQuit()
{
    std::string error;
    // A non-zero result is a failure: the warning names the preferences file and the error, and
    // the quit goes on anyway.
    if (writePreferences(session_.project(), &error) != 0)
        prompt().message(this, QString::fromLatin1(kQueryCaption),
                         QString::fromStdString("The preferences could not be saved to '" +
                                                session_.project().resourcePaths().preferencesFile +
                                                "': " + error + "."),
                         Prompt::Icon::Warning);
}

bool MainWindow::exitProgram()
{
    // The checks run in this order: running jobs, then the preferences, which are written even if
    // the save question is then cancelled, then the save question.
    if (opening_ || !stopJobForQuit())
        return false;
    writePreferencesForQuit();
    if (!savePrompt(QStringLiteral("Do you want to save this project?")))
        return false;
    writeLog("Quit software!\n");
    return true;
}

// Unlike Exit, an unmodified project still gets a "quit?" question. On success every page stops
// its previews and hears tab -1 before the unsaved project is cleaned up.
bool MainWindow::closeProgram()
{
    if (opening_ || !stopJobForQuit())
        return false;
    writePreferencesForQuit();
    if (session_.project().modified()) {
        if (!savePrompt(QStringLiteral("Do you want to save this project?")))
            return false;
    } else if (prompt().question(this, QString::fromLatin1(kQueryCaption),
                                 QStringLiteral("Do you want to quit?"),
                                 false) != MessageAnswer::Yes) {
        return false;
    }
    writeLog("Quite software!\n");
    for (Page* page : pages_) {
        page->stopMusicPreview();
        page->tabChanging(-1); // previews stop and the storyboard empties
    }
    cleanUnsavedProject(session_.project());
    return true;
}

void MainWindow::end()
{
    // Set before close(), so closeEvent accepts without running closeProgram again.
    ended_ = true;
    if (help_)
        help_->close();
    // Gives the dialog's result as Accepted before the window closes.
    done(QDialog::Accepted);
    close();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (ended_) {
        event->accept();
        return;
    }
    // The help window closes with the main window.
    if (closeProgram()) {
        ended_ = true;
        if (help_)
            help_->close();
        event->accept();
    } else {
        event->ignore();
    }
}

// QDialog::reject would hide the window without any question; going through close() runs
// closeEvent.
void MainWindow::reject()
{
    // Escape closes the window the way the close box does.
    close();
}

void MainWindow::showHelp()
{
    // The window is made once and deleted when closed; help_ is a QPointer, so it becomes null
    // then and the next call builds a new one.
    if (!help_) {
        help_ = new HelpWindow(
            QString::fromStdString(applicationFolder()) + QStringLiteral("/help"), this);
        help_->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Every call turns to the getting-started topic, even if another topic was open.
    help_->showTopic(QString::fromLatin1(kGettingStartedTopic));
    help_->show();
    help_->raise();
}

void MainWindow::showTipOfTheDay()
{
    // The box starts from the stored setting, and each change of it is written at once, not when
    // the dialog closes.
    TipDialog dialog(QString::fromStdString(applicationFolder()) + QStringLiteral("/help/tips.txt"),
                     UserSettings::read().showTipAtStart, this);
    connect(&dialog, &TipDialog::showAtStartChanged, &dialog,
            [](bool show) { UserSettings::writeShowTipAtStart(show); });
    dialog.exec();
}

void MainWindow::openUpdatePage()
{
    // Opens the configured update link with the desktop's handler.
    QDesktopServices::openUrl(QUrl(settings_.updateLink));
}

void MainWindow::showAbout()
{
    // Shows the version and home link from the settings given at construction.
    AboutDialog dialog(settings_.version, settings_.homeLink, this);
    dialog.exec();
}

} // namespace pictavo
