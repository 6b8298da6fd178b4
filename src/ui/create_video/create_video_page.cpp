/*
 * Runs the video-making step: shows the output folder with its drive's use and free space, the
 * current group's profiles, and a table of the chosen profile's parameters, and drives a
 * MakeVideoJob it owns. The job's reports come in through stateChanged, setProgress,
 * diskSpaceChecked, openOutputFolder and finished, and each is re-posted by onUiThread before it
 * touches a widget, so it runs on the page's thread. The folder opener and the shutdown action are
 * program-wide and are copied by each page when it is built, so installDesktopActions must run
 * before the page is constructed. Profile and value choices go into the session, and the window is
 * told by app messages.
 */
#include "ui/create_video/create_video_page.h"

#include "core/app_events.h"
#include "core/log.h"
#include "core/result_codes.h"
#include "model/project.h"
#include "profiles/profile_catalogue.h"
#include "session/project_session.h"
#include "ui/create_video/remaining_time_display.h"
#include "ui/create_video/shutdown_countdown.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pictavo {

namespace {

// A function-local static shared by the whole program. installDesktopActions sets it, and every
// page constructor copies it.
CreateVideoPage::FolderOpener& programFolderOpener()
{
    static CreateVideoPage::FolderOpener opener;
    return opener;
}

// The page does not own this action; it stays null until installDesktopActions sets it.
ShutdownAction*& programShutdown()
{
    static ShutdownAction* action = nullptr;
    return action;
}

QLabel* label(const QString& text, QWidget* parent)
{
    auto* widget = new QLabel(text, parent);
    widget->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return widget;
}

} // namespace

// Only pages built after this call see the new actions; existing pages keep the copies they made.
void CreateVideoPage::installDesktopActions(FolderOpener opener, ShutdownAction* shutdown)
{
    programFolderOpener() = std::move(opener);
    programShutdown() = shutdown;
}

// buildLayout must come before setEstimate, refreshFolder and fillProfiles, because it creates the
// widgets they use. job_ is created first in the initializer list, which is why the constructor
// can give it the shutdown action.
CreateVideoPage::CreateVideoPage(ProjectSession& session, QWidget* parent)
    : Page(session, parent), job_(std::make_unique<MakeVideoJob>(session.project(), this)),
      folderOpener_(programFolderOpener())
{
    setObjectName(QStringLiteral("createVideoPage"));
    job_->setShutdownAction(programShutdown());
    buildLayout();
    remainingTime_->setEstimate(&job_->remainingTime());
    refreshFolder();
    fillProfiles();
}

CreateVideoPage::~CreateVideoPage()
{
    // The job stops and lets go of its worker while the page is still whole; what it reports on
    // the way out is dropped with the page's queued calls.
    job_.reset();
}

void CreateVideoPage::buildLayout()
{
    folderField_ = new QLineEdit(this);
    folderField_->setReadOnly(true);
    folderField_->setAccessibleName(tr("Output folder"));
    browseButton_ = new QPushButton(QStringLiteral("Browse..."), this);
    browseButton_->setObjectName(QStringLiteral("browseButton"));
    browseButton_->setIcon(programIcon(QStringLiteral("browse-folder")));
    browseButton_->setToolTip(QStringLiteral("Brows Disk"));
    // The main window is a dialog: no button of the page takes Enter (nor the bold face of
    // the default button).
    browseButton_->setAutoDefault(false);
    connect(browseButton_, &QPushButton::clicked, this, &CreateVideoPage::chooseOutputFolder);

    diskBar_ = new QProgressBar(this);
    diskBar_->setObjectName(QStringLiteral("diskBar"));
    // This range stays until measureDrive sets the drive's total; it remains in place if the drive
    // is never known.
    diskBar_->setRange(0, 4500);
    diskBar_->setValue(0);
    diskBar_->setTextVisible(false);
    freeLabel_ = label(QString(), this);
    freeLabel_->setObjectName(QStringLiteral("freeSpace"));

    profileBox_ = new QComboBox(this);
    profileBox_->setObjectName(QStringLiteral("profileBox"));
    profileBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    profileBox_->setMinimumContentsLength(30);
    // Long descriptions are cut in the closed box: the whole text shows as its tooltip.
    connect(profileBox_, &QComboBox::currentTextChanged, profileBox_, &QWidget::setToolTip);
    // Clearing and refilling the box in fillProfiles fires this signal, including once with -1 on
    // clear. Without the filling_ guard, each of those signals would choose a profile in the
    // session and post a refresh.
    connect(profileBox_, &QComboBox::currentIndexChanged, this, [this](int position) {
        if (!filling_)
            profileChosen(position);
    });

    parameterList_ = new QTableWidget(0, 2, this);
    parameterList_->setObjectName(QStringLiteral("parameterList"));
    parameterList_->setAccessibleName(tr("Video settings"));
    parameterList_->setHorizontalHeaderLabels({QStringLiteral("Item"), QStringLiteral("Value")});
    parameterList_->verticalHeader()->hide();
    parameterList_->setShowGrid(true);
    parameterList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    parameterList_->setSelectionMode(QAbstractItemView::SingleSelection);
    parameterList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    parameterList_->horizontalHeader()->setStretchLastSection(true);
    parameterList_->horizontalHeader()->setHighlightSections(false);
    parameterList_->setMinimumHeight(150);
    // Compact drop-downs inside the cells, so the ten rows fit the list.
    parameterList_->setStyleSheet(
        QStringLiteral("QComboBox { border: none; border-radius: 0px; padding: 0px 22px 0px 6px; "
                       "min-height: 0px; background: transparent; }"));
    parameterList_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed rows, one line of text plus 6 pixels high.
    parameterList_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);

    statusLabel_ = label(QString::fromUtf8(kStatusIdle), this);
    statusLabel_->setObjectName(QStringLiteral("status"));
    jobBar_ = new QProgressBar(this);
    jobBar_->setObjectName(QStringLiteral("jobBar"));
    jobBar_->setRange(0, kProgressMax);
    jobBar_->setValue(0);

    remainingTime_ = new RemainingTimeDisplay(this);
    // Hidden after a job, it keeps its place so the Create button stays where it was.
    QSizePolicy keep = remainingTime_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    remainingTime_->setSizePolicy(keep);
    createButton_ = new QPushButton(QString::fromUtf8(kCreateCaption), this);
    createButton_->setObjectName(QStringLiteral("createButton"));
    createButton_->setProperty("primary", true);
    createButton_->setAutoDefault(false);
    {
        // Wide enough for every caption, so the button does not jump when it changes.
        const QFontMetrics metrics(createButton_->font());
        // The widest caption plus 32 pixels of padding, but no less than 100: a caption 80 pixels
        // wide gives 112.
        int width = 100;
        for (const char* caption : {kCreateCaption, kCancelCaption, kFinishedCaption})
            width = qMax(width, metrics.horizontalAdvance(QString::fromUtf8(caption)) + 32);
        createButton_->setMinimumWidth(width);
    }
    connect(createButton_, &QPushButton::clicked, this, &CreateVideoPage::pressCreateButton);
    shutdownBox_ =
        new QCheckBox(QStringLiteral("Shut down computer when mission accomplished"), this);
    shutdownBox_->setObjectName(QStringLiteral("shutdownBox"));

    // The output folder and its drive.
    auto* top = new QGridLayout;
    top->setHorizontalSpacing(10);
    top->addWidget(label(QStringLiteral("Working Folder:"), this), 0, 0);
    top->addWidget(folderField_, 0, 1);
    top->addWidget(browseButton_, 0, 2);
    top->addWidget(freeLabel_, 1, 0);
    top->addWidget(diskBar_, 1, 1, 1, 2);
    top->setColumnStretch(1, 1);

    // The profile, its parameters and the job.
    auto* middle = new QGridLayout;
    middle->setHorizontalSpacing(16);
    middle->setVerticalSpacing(6);
    middle->addWidget(label(QStringLiteral("Profile:"), this), 0, 0);
    middle->addWidget(profileBox_, 0, 1);
    auto* advanced = label(QStringLiteral("Advanced Settings:"), this);
    advanced->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    middle->addWidget(advanced, 1, 0);
    middle->addWidget(parameterList_, 1, 1);
    middle->addWidget(statusLabel_, 2, 0);
    middle->addWidget(jobBar_, 2, 1);
    middle->setColumnStretch(1, 1);
    middle->setRowStretch(1, 1);

    auto* job = new QHBoxLayout;
    job->addWidget(remainingTime_);
    job->addStretch(1);
    job->addWidget(createButton_);
    job->addStretch(2);

    auto* shutdown = new QHBoxLayout;
    shutdown->addStretch(1);
    shutdown->addWidget(shutdownBox_);
    shutdown->addStretch(1);

    auto* centre = new QVBoxLayout;
    centre->addLayout(middle, 1);
    centre->addSpacing(4);
    centre->addLayout(job);
    centre->addLayout(shutdown);
    auto* framed = new QHBoxLayout;
    framed->addSpacing(50);
    framed->addLayout(centre, 1);
    framed->addSpacing(50);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 10, 20, 8);
    layout->setSpacing(8);
    layout->addLayout(top);
    layout->addLayout(framed, 1);
}

// Because the page is the context object, the call runs on the page's thread from the event loop,
// and it is dropped if the page is destroyed first.
template <typename Call> void CreateVideoPage::onUiThread(Call call)
{
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

// ---- Output folder ---------------------------------------------------------------------------

void CreateVideoPage::refreshFolder()
{
    folderField_->setText(QString::fromStdString(session().project().folders().outputFolder));
    measureDrive();
}

// Uses the injected source when there is one, otherwise the system's. An unknown drive clears the
// label but leaves the bar as it was. Sizes are capped at INT_MAX because the bar takes ints. The
// bar shows the used space: a total of 500000 MB with 120000 free gives a value of 380000.
void CreateVideoPage::measureDrive()
{
    const DiskSpaceSource& source = diskSpace_ != nullptr ? *diskSpace_ : systemDiskSpace();
    const DriveSpace drive = source.query(session().project().folders().outputFolder);
    if (!drive.known) {
        freeLabel_->clear();
        return;
    }
    const auto total = static_cast<int>(qMin<std::int64_t>(drive.totalMB(), INT_MAX));
    const auto free = static_cast<int>(qMin<std::int64_t>(drive.freeMB(), INT_MAX));
    diskBar_->setRange(0, total);
    diskBar_->setValue(qBound(0, total - free, total));
    freeLabel_->setText(
        QString::fromUtf8(kFreeSpaceFormat).arg(QString::fromStdString(drive.name)).arg(free));
}

// The job gets the same source, so the page and the job measure alike. The pointer is not owned,
// and null goes back to the system's source.
void CreateVideoPage::setDiskSpaceSource(const DiskSpaceSource* source)
{
    diskSpace_ = source;
    job_->setDiskSpaceSource(source);
    measureDrive();
}

void CreateVideoPage::setShutdownAction(ShutdownAction* action)
{
    job_->setShutdownAction(action);
}

// An empty result means the dialog was cancelled, and the folder stays as it is.
void CreateVideoPage::chooseOutputFolder()
{
    const QString folder = prompt().existingFolder(
        this, QString::fromUtf8(kChooseOutputFolderCaption), folderField_->text());
    if (!folder.isEmpty())
        useOutputFolder(folder);
}

// The folder cannot change while a job runs. Afterwards the job checks the drive again, and its
// verdict comes back through diskSpaceChecked.
void CreateVideoPage::useOutputFolder(const QString& folder)
{
    if (job_->running())
        return;
    session().setOutputFolder(folder.toStdString());
    refreshFolder();
    job_->checkDiskSpace();
}

// ---- Profile and parameters ------------------------------------------------------------------

void CreateVideoPage::fillProfiles()
{
    // A missing group leaves the box empty, and a stored index out of range falls back to the
    // first profile. The parameters are filled once at the end, because the guarded signals do not
    // fill them.
    filling_ = true;
    profileBox_->clear();
    const ProfileGroup* group = session().project().outputProfiles().currentGroup();
    if (group != nullptr) {
        for (const OutputProfile& profile : group->profiles())
            profileBox_->addItem(QString::fromStdString(profile.descL()));
        const int current = group->currentProfileIndex();
        profileBox_->setCurrentIndex(current >= 0 && current < group->profileCount() ? current : 0);
    }
    filling_ = false;
    fillParameters();
}

void CreateVideoPage::profileChosen(int position)
{
    // -1 arrives when the box is cleared.
    if (session().project().outputProfiles().currentGroup() == nullptr || position < 0)
        return;
    session().chooseOutputProfile(position);
    fillParameters();
    // Another profile has other bit rates: the size bar follows.
    postAppMessage(window(), kRefreshTotalDuration);
}

// Null for rows out of range and for label-only rows, the entries whose parameter is negative,
// which get no box.
QComboBox* CreateVideoPage::valueBox(int row) const
{
    if (row < 0 || row >= parameterList_->rowCount())
        return nullptr;
    return qobject_cast<QComboBox*>(parameterList_->cellWidget(row, 1));
}

// No current profile leaves the table empty. For each box, the stored index is used only if its
// text matches the current text; otherwise the text is looked up, and otherwise appended. For
// example, values "25" and "30" with a current text of "29.97" end up with "29.97" added as index
// 2 and selected.
void CreateVideoPage::fillParameters()
{
    parameterList_->clearContents();
    parameterList_->setRowCount(0);
    const OutputProfile* profile = session().project().outputProfiles().currentProfile();
    if (profile == nullptr)
        return;
    parameterList_->setRowCount(static_cast<int>(kParameterRows.size()));
    for (int row = 0; row < static_cast<int>(kParameterRows.size()); ++row) {
        const ParameterRow& entry = kParameterRows[static_cast<std::size_t>(row)];
        parameterList_->setItem(row, 0, new QTableWidgetItem(QString::fromUtf8(entry.item)));
        if (entry.parameter < 0)
            continue;
        const ProfileParameter& parameter =
            profile->parameter(static_cast<ProfileParameterId>(entry.parameter));
        auto* box = new QComboBox(parameterList_);
        box->setFrame(false);
        for (const ProfileValue& value : parameter.values())
            box->addItem(QString::fromStdString(value.text));
        int current = parameter.current().index;
        if (current < 0 || current >= box->count() ||
            box->itemText(current).toStdString() != parameter.currentText())
            current = box->findText(QString::fromStdString(parameter.currentText()));
        if (current < 0) {
            // A value the list does not hold is still the one in force: show it.
            box->addItem(QString::fromStdString(parameter.currentText()));
            current = box->count() - 1;
        }
        box->setCurrentIndex(current);
        // activated fires only on user choice, so setCurrentIndex here does not call valueChosen.
        connect(box, &QComboBox::activated, this, &CreateVideoPage::valueChosen);
        parameterList_->setCellWidget(row, 1, box);
    }
    fitColumns();
}

// Two pixels are taken off for the frame, plus the scroll bar's width when it shows: a width of
// 642 gives 640, and the Item column gets 270. Nothing is set while the width is still zero or
// less, for example before the first layout.
void CreateVideoPage::fitColumns()
{
    // "Item" takes 27/64 of the inner width, "Value" the rest.
    int inner = parameterList_->width() - 2;
    if (parameterList_->verticalScrollBar()->isVisible())
        inner -= parameterList_->verticalScrollBar()->width();
    if (inner > 0)
        parameterList_->setColumnWidth(0, inner * 27 / 64);
}

void CreateVideoPage::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    fitColumns();
}

void CreateVideoPage::valueChosen()
{
    applyValues();
    job_->checkDiskSpace();
}

// Works only when the table holds every row of kParameterRows, which fillParameters sets up only
// when a profile exists. It relies on each parameter row having its box. texts is indexed by
// parameter id, and ids that no row names stay empty.
void CreateVideoPage::applyValues()
{
    const OutputProfile* profile = session().project().outputProfiles().currentProfile();
    if (profile == nullptr || parameterList_->rowCount() != static_cast<int>(kParameterRows.size()))
        return;
    std::array<std::string, kProfileParameterCount> texts;
    for (int row = 0; row < static_cast<int>(kParameterRows.size()); ++row) {
        const int parameter = kParameterRows[static_cast<std::size_t>(row)].parameter;
        if (parameter >= 0)
            texts[static_cast<std::size_t>(parameter)] = valueBox(row)->currentText().toStdString();
    }
    // The frame rate decides the TV system of every photo, and with it the durations.
    session().applyProfileChoices(texts);
    postAppMessage(window(), kDurationsChanged);
}

// ---- The job ---------------------------------------------------------------------------------

void CreateVideoPage::pressCreateButton()
{
    // While a job runs the button only stops it: neither the disk check nor new values may get
    // in the way of a stop.
    if (job_->running()) {
        job_->stop();
        return;
    }
    applyValues();
    job_->setShutdownWhenDone(shutdownBox_->isChecked());
    job_->start();
}

bool CreateVideoPage::jobRunning() const
{
    return job_->running();
}

// Does nothing when no job runs.
void CreateVideoPage::stopJob()
{
    if (job_->running())
        job_->stop();
}

// The folder may have changed elsewhere, and the width may have changed while the page was hidden.
void CreateVideoPage::pageShown()
{
    refreshFolder();
    fitColumns();
}

void CreateVideoPage::projectReplaced()
{
    refreshFolder();
    fillProfiles();
}

// May arrive off the page's thread, so it is re-posted before any widget is touched.
void CreateVideoPage::stateChanged(MakeVideoState state, int result)
{
    onUiThread([this, state, result] { showJobState(state, result); });
}

// 0 is sent when a job starts running, 1 when it has ended or stopped.
void CreateVideoPage::tellWindow(int parameter)
{
    postAppMessage(window(), kMakeVideoJobState, parameter);
}

// Ended and Stopped count as idle. Running and Stopping disable the profile box and the table.
void CreateVideoPage::showJobState(MakeVideoState state, int result)
{
    // The profile stays as it is while the worker encodes with it.
    const bool idle = state == MakeVideoState::Ended || state == MakeVideoState::Stopped;
    profileBox_->setEnabled(idle);
    parameterList_->setEnabled(idle);
    switch (state) {
    case MakeVideoState::Running:
        createButton_->setText(QString::fromUtf8(kCancelCaption));
        createButton_->setEnabled(true);
        browseButton_->setEnabled(false);
        statusLabel_->setText(QString::fromUtf8(kStatusMaking));
        remainingTime_->start();
        tellWindow(0);
        break;
    case MakeVideoState::Stopping:
        // At once, however long the worker takes to let go.
        createButton_->setEnabled(false);
        statusLabel_->setText(QString::fromUtf8(kStatusStopping));
        remainingTime_->stop();
        break;
    case MakeVideoState::Ended:
        remainingTime_->stop();
        // A stop asked for without the button (the job's end) leaves the button ready.
        createButton_->setText(
            QString::fromUtf8(result == kResultStopped ? kCreateCaption : kFinishedCaption));
        statusLabel_->setText(QString::fromUtf8(kStatusIdle));
        browseButton_->setEnabled(true);
        // The videos took room on the drive.
        measureDrive();
        tellWindow(1);
        break;
    case MakeVideoState::Stopped:
        statusLabel_->setText(QString::fromUtf8(kStatusStopped));
        createButton_->setText(QString::fromUtf8(kCreateCaption));
        createButton_->setEnabled(true);
        browseButton_->setEnabled(true);
        measureDrive();
        tellWindow(1);
        break;
    }
}

void CreateVideoPage::setProgress(int position)
{
    onUiThread([this, position] { jobBar_->setValue(position); });
}

// The two flags are copied out so that the posted call does not keep a reference to the verdict.
// When there is not enough room and the output drive is not the reason, the button is left as it
// is.
void CreateVideoPage::diskSpaceChecked(const DiskSpaceVerdict& verdict)
{
    // Enough room enables Create; an output drive too small for the videos disables it until
    // another folder is chosen.
    const bool enough = verdict.enough;
    const bool outputTooSmall = verdict.outputDriveTooSmall;
    onUiThread([this, enough, outputTooSmall] {
        if (enough)
            createButton_->setEnabled(true);
        else if (outputTooSmall)
            createButton_->setEnabled(false);
    });
}

void CreateVideoPage::openOutputFolder(const std::string& folder)
{
    // When no opener is installed, the path is only written to the log.
    onUiThread([this, path = QString::fromStdString(folder)] {
        if (folderOpener_)
            folderOpener_(path);
        else
            writeLog("Output folder " + path.toStdString());
    });
}

void CreateVideoPage::finished(int /*result*/)
{
    // The result is ignored, and finish is called on the page's thread.
    onUiThread([this] { job_->finish(); });
}

void CreateVideoPage::showMessage(const std::string& text, const std::string& caption)
{
    // An empty caption falls back to "Pictavo". This call runs where it is made, without being
    // re-posted.
    prompt().message(this,
                     caption.empty() ? QStringLiteral("Pictavo") : QString::fromStdString(caption),
                     QString::fromStdString(text), Prompt::Icon::Information);
}

bool CreateVideoPage::confirmShutdown()
{
    // Modal: true only when the countdown dialog is accepted.
    ShutdownCountdown countdown(this);
    return countdown.exec() == QDialog::Accepted;
}

} // namespace pictavo
