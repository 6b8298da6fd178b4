/*
 * Shows a modal two-tab Settings dialog and applies it through the project session. The
 * constructor builds both tabs from the project's current state, so the controls show the values
 * at opening. Nothing changes until Save: save() first asks the session to move the working
 * folder, then hands the session the new preferences and photo defaults, re-reads the stored photo
 * duration, tells the main window to refresh, and writes the preferences file. Cancel rejects the
 * dialog and leaves the project as it was.
 */
#include "ui/settings/settings_dialog.h"

#include "core/app_events.h"
#include "core/log.h"
#include "model/preferences_file.h"
#include "model/project.h"
#include "model/working_folders.h"
#include "session/project_session.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/prompt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QUndoStack>
#include <QVBoxLayout>

namespace pictavo {

namespace {

// Builds a drop-down of whole seconds from 1 to last, where row index = seconds - 1. For example,
// selected 5 with last 60 selects row 4, while selected 0 or 61 selects nothing (index -1). save()
// then keeps the old value for an empty box.
QComboBox* secondsBox(int last, int selected, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    for (int seconds = 1; seconds <= last; ++seconds)
        box->addItem(QString::asprintf("%d", seconds));
    box->setCurrentIndex(selected >= 1 && selected <= last ? selected - 1 : -1);
    return box;
}

} // namespace

// The dialog lives on the stack and exec() blocks until it closes. The result is not needed
// because save() applies everything itself before accepting.
void SettingsDialog::run(ProjectSession& session, QWidget* parent)
{
    SettingsDialog dialog(session, parent);
    dialog.exec();
}

// Both pages are built before the buttons, so the project's current values are already in the
// controls when the dialog first shows.
SettingsDialog::SettingsDialog(ProjectSession& session, QWidget* parent)
    : QDialog(parent), session_(session)
{
    setObjectName(QStringLiteral("Dialog"));
    setWindowTitle(QStringLiteral("Settings"));
    setModal(true);

    pages_ = new QTabWidget(this);
    pages_->addTab(buildNormalPage(), QStringLiteral("Normal"));
    pages_->addTab(buildOptionPage(), QStringLiteral("Option"));
    pages_->setCurrentIndex(0);

    saveButton_ = new QPushButton(QStringLiteral("Save"), this);
    saveButton_->setProperty("primary", true);
    // Save is the default button, so Enter saves. Cancel and Browse turn autoDefault off so that
    // they do not take Enter while they have focus.
    saveButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton_->setAutoDefault(false);
    connect(saveButton_, &QPushButton::clicked, this, &SettingsDialog::save);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(saveButton_);
    buttons->addWidget(cancelButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_, 1);
    layout->addLayout(buttons);
    setMinimumWidth(600);
}

QWidget* SettingsDialog::buildNormalPage()
{
    const Project& project = session_.project();
    auto* page = new QWidget(this);

    folderField_ = new QLineEdit(QString::fromStdString(project.folders().workingFolder), page);
    folderField_->setAccessibleName(tr("Working folder"));
    // The field is read-only, so only chooseFolder() can change the folder that save() hands to
    // the session.
    folderField_->setReadOnly(true);
    folderField_->setMinimumWidth(260);
    browseButton_ = new QPushButton(QStringLiteral("Browse..."), page);
    browseButton_->setIcon(programIcon(QStringLiteral("browse-folder")));
    browseButton_->setToolTip(QStringLiteral("Choose another working folder"));
    browseButton_->setAutoDefault(false);
    connect(browseButton_, &QPushButton::clicked, this, &SettingsDialog::chooseFolder);

    ratio4x3_ = new QRadioButton(QStringLiteral("4:3"), page);
    ratio16x9_ = new QRadioButton(QStringLiteral("16:9"), page);
    ratios_ = new QButtonGroup(page);
    ratios_->addButton(ratio4x3_, 0);
    ratios_->addButton(ratio16x9_, 1);
    // Any aspect value other than 0 or 1 leaves both radios unchecked. save() then keeps the
    // stored ratio instead of forcing one.
    const int aspect = project.preferences().aspectRatio;
    ratio4x3_->setChecked(aspect == 0);
    ratio16x9_->setChecked(aspect == 1);

    auto* ratioRow = new QHBoxLayout;
    ratioRow->addWidget(ratio4x3_);
    ratioRow->addSpacing(24);
    ratioRow->addWidget(ratio16x9_);
    ratioRow->addStretch(1);

    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setVerticalSpacing(14);
    grid->addWidget(new QLabel(QStringLiteral("Output Folder:"), page), 0, 0);
    grid->addWidget(folderField_, 0, 1);
    grid->addWidget(browseButton_, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Aspect Ratio:"), page), 1, 0);
    grid->addLayout(ratioRow, 1, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    return page;
}

QWidget* SettingsDialog::buildOptionPage()
{
    const Project& project = session_.project();
    const Preferences& preferences = project.preferences();
    auto* page = new QWidget(this);

    loopAudio_ = new QCheckBox(QStringLiteral("Loop audio"), page);
    loopAudio_->setChecked(preferences.loopAudio);
    evenLoudness_ = new QCheckBox(tr("Even out the loudness of the music"), page);
    evenLoudness_->setChecked(preferences.evenLoudness);
    fadeOutMusic_ = new QCheckBox(tr("Fade the music out at the end"), page);
    fadeOutMusic_->setChecked(preferences.fadeOutMusic);
    randomTransition_ = new QCheckBox(QStringLiteral("Random Transition Effect"), page);
    randomTransition_->setChecked(preferences.randomTransition);
    randomImageEffect_ = new QCheckBox(QStringLiteral("Random Image Effect"), page);
    randomImageEffect_->setChecked(preferences.randomImageEffect);
    // Photo durations range from 1 to 60 seconds and transition durations from 1 to 10. An
    // out-of-range stored value shows as an empty box.
    photoDuration_ = secondsBox(60, project.defaults().effect.displaySeconds, page);
    transitionDuration_ = secondsBox(10, project.defaults().effect.transitionSeconds, page);

    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setVerticalSpacing(10);
    grid->addWidget(loopAudio_, 0, 0, 1, 3);
    grid->addWidget(evenLoudness_, 1, 0, 1, 3);
    grid->addWidget(fadeOutMusic_, 2, 0, 1, 3);
    grid->addWidget(randomTransition_, 3, 0, 1, 3);
    grid->addWidget(randomImageEffect_, 4, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Photo Duration:"), page), 5, 0);
    grid->addWidget(photoDuration_, 5, 1);
    grid->addWidget(new QLabel(QStringLiteral("Seconds"), page), 5, 2);
    grid->addWidget(new QLabel(QStringLiteral("Transition Duration:"), page), 6, 0);
    grid->addWidget(transitionDuration_, 6, 1);
    grid->addWidget(new QLabel(QStringLiteral("Seconds"), page), 6, 2);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(7, 1);
    return page;
}

// Starts the folder prompt at the folder now shown. An empty answer (a cancelled prompt) leaves
// the field alone. Otherwise cleanPath normalises separators and removes redundant "." and ".."
// parts.
void SettingsDialog::chooseFolder()
{
    const QString folder = prompt().existingFolder(
        this, QString::fromUtf8(kChooseWorkingFolderCaption), folderField_->text());
    if (!folder.isEmpty())
        folderField_->setText(QDir::cleanPath(folder));
}

// The session performs the move and reports back through its out-parameters. On failure it fills
// error with the reason, and a warning is shown. When the move succeeded but cleared the undo
// history, an information message says so. A failed move does not stop save() from applying the
// other settings.
void SettingsDialog::moveWorkingFolder(const QString& folder)
{
    std::string error;
    bool historyCleared = false;
    if (!session_.moveWorkingFolder(folder.toStdString(), &error, &historyCleared)) {
        prompt().message(
            this, QStringLiteral("Settings"),
            QStringLiteral("The folder \"%1\" cannot be used as the working folder: %2.")
                .arg(folder, QString::fromStdString(error)),
            Prompt::Icon::Warning);
        return;
    }
    if (historyCleared)
        prompt().message(this, QStringLiteral("Settings"),
                         QStringLiteral("The project's files moved to \"%1\". The changes made "
                                        "before can no longer be undone.")
                             .arg(folder),
                         Prompt::Icon::Information);
}

// The order matters. The folder moves first; then preferences and defaults go to the session as
// one step; then the duration box is re-read, the refresh messages are posted and the preferences
// file is written. The dialog accepts even when the folder move or the file write fails.
void SettingsDialog::save()
{
    Project& project = session_.project(); // read here; changed only through the session
    moveWorkingFolder(folderField_->text());

    Preferences preferences = project.preferences();
    // When neither radio is checked, the ratio keeps its stored value.
    if (ratio4x3_->isChecked())
        preferences.aspectRatio = 0;
    else if (ratio16x9_->isChecked())
        preferences.aspectRatio = 1;
    preferences.randomImageEffect = randomImageEffect_->isChecked();
    preferences.randomTransition = randomTransition_->isChecked();
    preferences.loopAudio = loopAudio_->isChecked();
    preferences.evenLoudness = evenLoudness_->isChecked();
    preferences.fadeOutMusic = fadeOutMusic_->isChecked();

    PhotoSettings defaults = project.defaults();
    defaults.effect.transition = preferences.randomTransition
                                     ? TransitionSettings::createDefault(kTransitionRandom)
                                     : TransitionSettings::createRandom(kTransitionAlpha);
    // A box index of -1 (nothing selected) keeps the stored duration; otherwise index 0 means 1
    // second.
    if (photoDuration_->currentIndex() >= 0)
        defaults.effect.displaySeconds = photoDuration_->currentIndex() + 1;
    if (transitionDuration_->currentIndex() >= 0)
        defaults.effect.transitionSeconds = transitionDuration_->currentIndex() + 1;

    // Every photo takes the defaults as one undoable step, withdrawn to the old photo duration
    // when the project would grow over the size limit.
    session_.saveSettings(preferences, defaults);
    // The box is re-read from the project after saving, so it shows the duration the session
    // actually kept rather than the one chosen.
    photoDuration_->setCurrentIndex(project.defaults().effect.displaySeconds - 1);

    // Messages go to the top-level window of the parent, or to null when the dialog has no parent.
    QWidget* mainWindow = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    postAppMessage(mainWindow, kRefreshTotalDuration);
    // A nonzero result from writePreferences counts as a failure. It is only logged, and the
    // settings stay applied in the session.
    if (writePreferences(project) != 0)
        writeLog("The preferences could not be written to " +
                 project.resourcePaths().preferencesFile);
    postAppMessage(mainWindow, kRefreshSlideshowLists);
    accept();
}

} // namespace pictavo
