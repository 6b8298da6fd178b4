#pragma once

// The small dialog in which the user sets one transition's parameters: a combo box and/or one
// or two groups of exclusive choices, "Default" and "Random" on the right, "OK" and "Cancel"
// at the bottom. One class serves every transition type; what each type shows comes from a
// table of control descriptions. Nothing changes until OK.

#include "effects/effect_catalogue.h"

#include <QDialog>
#include <array>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QPushButton;

namespace pictavo {

class TransitionSettings;

class TransitionSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // The value must outlive the dialog and be of a concrete type (not Random).
    TransitionSettingsDialog(TransitionSettings& value, QWidget* parent = nullptr);

    // The value shown by the control of a parameter (0 = first, 1 = second); nothing when no
    // choice of that control is selected (a stored value outside the listed ones).
    std::optional<int> shownValue(int parameter) const;

    // "Default": the controls show the type's defaults.
    void showDefaults();
    // "Random": the controls show newly drawn parameters; the value is not touched.
    void showRandom();
    // "OK": stores what the controls show (a control without a selection stores the type's
    // default) and closes the dialog.
    void store();

    QPushButton* defaultButton() const { return defaultButton_; }
    QPushButton* randomButton() const { return randomButton_; }
    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    // The choice button of a parameter showing text ("Fly out"), or nullptr.
    QAbstractButton* choice(int parameter, const QString& text) const;
    // The combo box of the type, or nullptr when it has none.
    QComboBox* combo() const { return combo_; }

    // Runs the dialog of the value's type modally over parent; true on OK.
    static bool run(TransitionSettings& value, QWidget* parent);

private:
    void showValues(int first, int second);
    void showValue(int parameter, int value);

    TransitionSettings& value_;
    TransitionType type_;
    // Per parameter: the button group that shows it, or nullptr when the combo box does.
    std::array<QButtonGroup*, 2> groups_{};
    int comboParameter_ = -1;
    QComboBox* combo_ = nullptr;
    QPushButton* defaultButton_ = nullptr;
    QPushButton* randomButton_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

} // namespace pictavo
