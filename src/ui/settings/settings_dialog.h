#pragma once

// The Settings dialog: the working folder and aspect ratio ("Normal") and the defaults new
// photos receive ("Option"). Saving gives every photo of the project the new defaults as one
// undoable step, keeps the project under the size limit and writes the preferences.

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace pictavo {

class ProjectSession;

inline constexpr const char* kChooseWorkingFolderCaption = "Please select the working folder";

class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit SettingsDialog(ProjectSession& session, QWidget* parent = nullptr);

    // Save: applies everything and closes the dialog.
    void save();

    // The controls, for tests and screenshots.
    QTabWidget* pages() const { return pages_; }
    QLineEdit* folderField() const { return folderField_; }
    QPushButton* browseButton() const { return browseButton_; }
    QRadioButton* ratio4x3() const { return ratio4x3_; }
    QRadioButton* ratio16x9() const { return ratio16x9_; }
    QCheckBox* loopAudioBox() const { return loopAudio_; }
    QCheckBox* randomTransitionBox() const { return randomTransition_; }
    QCheckBox* randomImageEffectBox() const { return randomImageEffect_; }
    QComboBox* photoDurationBox() const { return photoDuration_; }
    QComboBox* transitionDurationBox() const { return transitionDuration_; }
    QPushButton* saveButton() const { return saveButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

    // The dialog as the main window's Settings command runs it.
    static void run(ProjectSession& session, QWidget* parent);

private:
    QWidget* buildNormalPage();
    QWidget* buildOptionPage();
    void chooseFolder();
    void moveWorkingFolder(const QString& folder);

    ProjectSession& session_;
    QTabWidget* pages_ = nullptr;
    QLineEdit* folderField_ = nullptr;
    QPushButton* browseButton_ = nullptr;
    QButtonGroup* ratios_ = nullptr;
    QRadioButton* ratio4x3_ = nullptr;
    QRadioButton* ratio16x9_ = nullptr;
    QCheckBox* loopAudio_ = nullptr;
    QCheckBox* evenLoudness_ = nullptr;
    QCheckBox* fadeOutMusic_ = nullptr;
    QCheckBox* randomTransition_ = nullptr;
    QCheckBox* randomImageEffect_ = nullptr;
    QComboBox* photoDuration_ = nullptr;
    QComboBox* transitionDuration_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

} // namespace pictavo
