/*
 * Builds the settings dialog of one concrete transition type from a table indexed by type number.
 * Each table entry describes at most two parameters, shown as a numeric drop-down, a set of radio
 * buttons, or a row of exclusive push buttons. The constructor builds the controls and shows the
 * current values. showValue and shownValue translate between parameter values and control states.
 * Default and Random only change the controls. OK writes the shown values back into the referenced
 * TransitionSettings, falling back to the type's defaults for any parameter with nothing shown.
 */
#include "ui/transition_dialogs/transition_settings_dialog.h"

#include "effects/transition_settings.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <vector>

namespace pictavo {

namespace {

// None marks a parameter without a control. It is the kind a DialogDescription's second parameter
// gets when the table omits it.
enum class ControlKind {
    None,
    Radios,  // exclusive radio buttons
    Buttons, // plain buttons that behave as an exclusive group
    Combo,   // a drop-down list of the parameter's whole range, ascending
};

// value is both the parameter value a choice stands for and the button's id in its QButtonGroup.
// No choice uses -1, which checkedId() returns when nothing is checked.
struct Choice {
    const char* text;
    int value;
};

struct ParameterControl {
    ControlKind kind = ControlKind::None;
    // A short caption for controls whose meaning the dialog's title does not tell.
    const char* caption = nullptr;
    std::vector<Choice> choices = {};
};

// Only first must be given. second defaults to a None control.
struct DialogDescription {
    const char* title;
    ParameterControl first;
    ParameterControl second = {};
};

const std::vector<Choice> kLeftRight = {{"Left to right", 0}, {"Right to left", 1}};
const std::vector<Choice> kFourWays = {
    {"Left to right", 0}, {"Right to left", 1}, {"Bottom to up", 2}, {"Up to bottom", 3}};
const std::vector<Choice> kVerticalHorizontal = {{"Vertical", 0}, {"Horizontal", 1}};
const std::vector<Choice> kTurning = {{"Closewise", 0}, {"Anti-Closewise", 1}};
const std::vector<Choice> kFly = {{"Fly in", 0}, {"Fly out", 1}};
const std::vector<Choice> kYesNo = {{"Yes", 1}, {"No", 0}};

ParameterControl radios(const std::vector<Choice>& choices, const char* caption = nullptr)
{
    return {ControlKind::Radios, caption, choices};
}

// A combo needs no choices, because its items come from the parameter's minimum and maximum when
// the dialog is built.
ParameterControl combo(const char* caption)
{
    return {ControlKind::Combo, caption};
}

// What each transition type's dialog shows, by type number.
const std::vector<DialogDescription>& descriptions()
{
    // An entry's position is the type number it describes. Inserting or reordering entries
    // therefore gives every later type the wrong dialog. At most one parameter per entry uses a
    // combo.
    static const std::vector<DialogDescription> table = {
        {"Transition Alpha Setting",
         radios({{"Normal", 0}, {"Fade to white", 1}, {"Fade to black", 2}})},
        {"Transition Accordion Setting", radios(kLeftRight)},
        {"Transition Blinds Setting", radios(kLeftRight), combo("Blinds:")},
        {"Transition Circle Setting", radios({{"Small to big", 0}, {"Big to small", 1}}),
         combo("Width:")},
        {"Transition Clock Setting",
         {ControlKind::Buttons, nullptr, {{"1 Finger", 0}, {"2 Fingers", 1}, {"4 Fingers", 2}}},
         {ControlKind::Buttons, "Smooth:", kYesNo}},
        {"Transition Cube Fly Setting", radios({{"Bottom to up", 0},
                                                {"Up to bottom", 1},
                                                {"Left to right", 2},
                                                {"Right to left", 3}})},
        {"Transition Diagonal Sweep Setting", radios(kLeftRight), combo("Width:")},
        {"Transition Door Setting", radios({{"Open door", 0}, {"Close Door", 1}})},
        {"Transition Flip Setting", radios(kVerticalHorizontal)},
        {"Transition Fly Setting", radios(kFly)},
        {"Transition Polygon Setting", combo("Pieces:"), radios(kFly)},
        {"Transition Rotate Setting", radios(kTurning)},
        {"Transition Shutter Setting", radios(kVerticalHorizontal), combo("Width:")},
        {"Transition Spin Setting", radios(kTurning)},
        {"Transition Sweep Setting", radios(kFourWays), combo("Width:")},
        {"Transition Twist Setting", radios(kLeftRight)},
        {"Transition Wipe Setting", radios(kFourWays), radios(kYesNo, "Push:")},
        {"Transition Zoom Setting", radios({{"Zoom in", 0}, {"Zoom out", 1}})},
    };
    return table;
}

// A checkable plain button that stays pressed while chosen.
QAbstractButton* makeChoiceButton(ControlKind kind, const QString& text, QWidget* parent)
{
    if (kind == ControlKind::Radios)
        return new QRadioButton(text, parent);
    auto* button = new QPushButton(text, parent);
    button->setCheckable(true);
    button->setAutoDefault(false);
    return button;
}

} // namespace

TransitionSettingsDialog::TransitionSettingsDialog(TransitionSettings& value, QWidget* parent)
    : QDialog(parent), value_(value), type_(value.type())
{
    setObjectName(QStringLiteral("Dialog"));
    // at() throws std::out_of_range for a type number past the end of the table.
    const DialogDescription& description = descriptions().at(static_cast<size_t>(type_));
    setWindowTitle(QString::fromLatin1(description.title));

    auto* controls = new QVBoxLayout;
    controls->setSpacing(8);
    const ParameterControl* parameters[2] = {&description.first, &description.second};
    // The combo box, where there is one, heads the column.
    for (int parameter = 0; parameter < 2; ++parameter) {
        const ParameterControl& control = *parameters[parameter];
        if (control.kind != ControlKind::Combo)
            continue;
        const TransitionParameterInfo* info = transitionParameterInfo(type_, parameter);
        combo_ = new QComboBox(this);
        // Each item's data is its number. For example, a range of 2 to 5 gives rows "2" to "5",
        // and findData(4) finds row 2.
        for (int number = info->minimum; number <= info->maximum; ++number)
            combo_->addItem(QString::number(number), number);
        combo_->setMaxVisibleItems(12);
        comboParameter_ = parameter;
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(QString::fromLatin1(control.caption), this);
        label->setBuddy(combo_);
        row->addWidget(label);
        row->addWidget(combo_, 1);
        controls->addLayout(row);
    }
    // Only parameters shown as radios or buttons get a group in groups_.
    for (int parameter = 0; parameter < 2; ++parameter) {
        const ParameterControl& control = *parameters[parameter];
        if (control.kind != ControlKind::Radios && control.kind != ControlKind::Buttons)
            continue;
        // A caption only where the choices do not tell what they set.
        QWidget* box = nullptr;
        if (control.caption != nullptr) {
            box = new QGroupBox(QString::fromLatin1(control.caption), this);
        } else {
            box = new QFrame(this);
            box->setProperty("choices", true);
        }
        // Push buttons sit side by side, and radios are stacked.
        QBoxLayout* boxLayout = control.kind == ControlKind::Buttons
                                    ? static_cast<QBoxLayout*>(new QHBoxLayout(box))
                                    : new QVBoxLayout(box);
        if (control.caption == nullptr)
            boxLayout->setContentsMargins(14, 10, 14, 10);
        auto* group = new QButtonGroup(this);
        group->setExclusive(true);
        for (const Choice& choice : control.choices) {
            QAbstractButton* button =
                makeChoiceButton(control.kind, QString::fromLatin1(choice.text), box);
            // Because the button id is the choice's value, checkedId() yields the parameter value
            // directly.
            group->addButton(button, choice.value);
            boxLayout->addWidget(button);
        }
        groups_[static_cast<size_t>(parameter)] = group;
        controls->addWidget(box);
    }
    controls->addStretch(1);

    defaultButton_ = new QPushButton(QStringLiteral("Default"), this);
    randomButton_ = new QPushButton(QStringLiteral("Random"), this);
    auto* side = new QVBoxLayout;
    side->addWidget(defaultButton_);
    side->addWidget(randomButton_);
    side->addStretch(1);

    auto* upper = new QHBoxLayout;
    upper->addLayout(controls, 1);
    upper->addSpacing(12);
    upper->addLayout(side);

    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setProperty("primary", true);
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    for (QPushButton* button : {defaultButton_, randomButton_, cancelButton_})
        button->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(okButton_);
    bottom->addWidget(cancelButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(upper, 1);
    layout->addSpacing(8);
    layout->addLayout(bottom);
    // The dialog takes the size of its contents and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(300);

    connect(defaultButton_, &QPushButton::clicked, this, &TransitionSettingsDialog::showDefaults);
    connect(randomButton_, &QPushButton::clicked, this, &TransitionSettingsDialog::showRandom);
    connect(okButton_, &QPushButton::clicked, this, &TransitionSettingsDialog::store);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

    showValues(value.first(), value.second());
}

// A value that no choice shows leaves the control blank. For example, a Clock "Smooth" value of 2
// matches neither Yes (1) nor No (0), so both buttons are unchecked. store() then falls back to
// the default.
void TransitionSettingsDialog::showValue(int parameter, int value)
{
    if (parameter == comboParameter_) {
        combo_->setCurrentIndex(combo_->findData(value)); // -1: nothing selected
        return;
    }
    QButtonGroup* group = groups_[static_cast<size_t>(parameter)];
    if (group == nullptr)
        return;
    if (QAbstractButton* button = group->button(value)) {
        button->setChecked(true);
        return;
    }
    // A value none of the choices shows: clear the group (an exclusive group keeps its last
    // checked button otherwise).
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons())
        button->setChecked(false);
    group->setExclusive(true);
}

void TransitionSettingsDialog::showValues(int first, int second)
{
    showValue(0, first);
    showValue(1, second);
}

// Returns nullopt for an empty combo, a group with nothing checked, a parameter outside 0 and 1,
// or a parameter without a control.
std::optional<int> TransitionSettingsDialog::shownValue(int parameter) const
{
    if (parameter == comboParameter_) {
        if (combo_->currentIndex() < 0)
            return std::nullopt;
        return combo_->currentData().toInt();
    }
    if (parameter < 0 || parameter > 1)
        return std::nullopt;
    const QButtonGroup* group = groups_[static_cast<size_t>(parameter)];
    if (group == nullptr || group->checkedId() == -1)
        return std::nullopt;
    return group->checkedId();
}

// Finds a choice by its exact button text within one parameter's group. Returns null when nothing
// matches or the parameter has no group.
QAbstractButton* TransitionSettingsDialog::choice(int parameter, const QString& text) const
{
    if (parameter < 0 || parameter > 1 || groups_[static_cast<size_t>(parameter)] == nullptr)
        return nullptr;
    for (QAbstractButton* button : groups_[static_cast<size_t>(parameter)]->buttons()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// Only the controls change. value_ stays untouched until OK, so Cancel discards the shown
// defaults.
void TransitionSettingsDialog::showDefaults()
{
    const auto defaults = TransitionSettings::createDefault(type_);
    showValues(defaults->first(), defaults->second());
}

void TransitionSettingsDialog::showRandom()
{
    const auto drawn = TransitionSettings::createRandom(type_);
    showValues(drawn->first(), drawn->second());
}

// A parameter with nothing shown takes the type's default. A single-parameter type always stores 0
// as its second value, whatever the controls show.
void TransitionSettingsDialog::store()
{
    const auto defaults = TransitionSettings::createDefault(type_);
    const int first = shownValue(0).value_or(defaults->first());
    const int second = value_.parameterCount() > 1 ? shownValue(1).value_or(defaults->second()) : 0;
    value_.setParameters(first, second);
    accept();
}

// Types that are not concrete return false without showing a dialog. Otherwise the result is true
// only when OK stored the values.
bool TransitionSettingsDialog::run(TransitionSettings& value, QWidget* parent)
{
    if (!isConcreteTransition(value.type()))
        return false;
    TransitionSettingsDialog dialog(value, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace pictavo
