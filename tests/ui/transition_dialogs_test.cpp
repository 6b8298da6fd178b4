// The transition settings dialogs: what they show on opening, what Default, Random, OK and
// Cancel do to the controls and to the value, and the dialog run through a template's edit().

#include "effects/transition_settings.h"
#include "effects/transition_settings_store.h"
#include "ui/transition_dialogs/transition_settings_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <set>

using namespace pictavo;

namespace {

// Starts from the type's own defaults and overwrites both parameters; the second is 0 unless
// given, which the one-parameter calls rely on.
std::unique_ptr<TransitionSettings> valueOf(TransitionType type, int first, int second = 0)
{
    auto value = TransitionSettings::createDefault(type);
    value->setParameters(first, second);
    return value;
}

// True only when a choice with exactly this text exists under the parameter and is checked. A
// missing choice counts as unchecked, so a negated check also passes when the text is absent.
bool checked(const TransitionSettingsDialog& dialog, int parameter, const char* text)
{
    QAbstractButton* button = dialog.choice(parameter, QString::fromLatin1(text));
    return button != nullptr && button->isChecked();
}

} // namespace

class TransitionDialogsTest : public QObject {
    Q_OBJECT

private slots:
    // For every concrete type, a value of 500/500 must show nothing in each parameter that is not
    // on/off. Clicking Default must then show exactly what createDefault gives, and the value
    // itself must stay 500.
    void defaultShowsEachTypesDefaults()
    {
        for (TransitionType type = 0; type < kConcreteTransitionCount; ++type) {
            const auto defaults = TransitionSettings::createDefault(type);
            // Far outside every range, so that nothing but Default can select the defaults.
            auto value = valueOf(type, 500, 500);
            TransitionSettingsDialog dialog(*value);
            for (int parameter = 0; parameter < value->parameterCount(); ++parameter) {
                if (!transitionParameterInfo(type, parameter)->onOff)
                    QVERIFY2(!dialog.shownValue(parameter), qPrintable(dialog.windowTitle()));
            }
            // The real button is clicked here, unlike showDefaults() in the next test, so this
            // also checks that the button is wired.
            QTest::mouseClick(dialog.defaultButton(), Qt::LeftButton);
            QCOMPARE(dialog.shownValue(0), std::optional<int>(defaults->first()));
            if (value->parameterCount() > 1)
                QCOMPARE(dialog.shownValue(1), std::optional<int>(defaults->second()));
            // Default touches the controls only.
            QCOMPARE(value->first(), 500);
        }
    }

    // Traced examples. Fly 0 shows "Fly in" and defaults to "Fly out". Clock 0/0 shows "1 Finger"
    // and "No" and defaults to "4 Fingers" and "Yes". Polygon's combo goes from "3" to "7". The
    // four width types list "1" to "80" and default to "40".
    void defaultSelectsTheNamedChoices()
    {
        auto fly = valueOf(kTransitionFly, 0);
        TransitionSettingsDialog flyDialog(*fly);
        QVERIFY(checked(flyDialog, 0, "Fly in"));
        flyDialog.showDefaults();
        QVERIFY(checked(flyDialog, 0, "Fly out"));
        // The negated checks prove that the default replaced the old choice rather than being
        // added beside it.
        QVERIFY(!checked(flyDialog, 0, "Fly in"));

        auto clock = valueOf(kTransitionClock, 0, 0);
        TransitionSettingsDialog clockDialog(*clock);
        QVERIFY(checked(clockDialog, 0, "1 Finger") && checked(clockDialog, 1, "No"));
        clockDialog.showDefaults();
        QVERIFY(checked(clockDialog, 0, "4 Fingers"));
        QVERIFY(!checked(clockDialog, 0, "1 Finger"));
        QVERIFY(checked(clockDialog, 1, "Yes"));
        QVERIFY(!checked(clockDialog, 1, "No"));

        auto polygon = valueOf(kTransitionPolygon, 3, 1);
        TransitionSettingsDialog polygonDialog(*polygon);
        // For Polygon, parameter 0 is the combo and parameter 1 is the Fly in/out choice, the
        // reverse of the width types.
        QCOMPARE(polygonDialog.combo()->currentText(), QStringLiteral("3"));
        polygonDialog.showDefaults();
        QCOMPARE(polygonDialog.combo()->currentText(), QStringLiteral("7"));
        QVERIFY(checked(polygonDialog, 1, "Fly in"));

        for (TransitionType type :
             {kTransitionCircle, kTransitionDiagonalSweep, kTransitionShutter, kTransitionSweep}) {
            auto value = valueOf(type, 0, 1);
            TransitionSettingsDialog dialog(*value);
            QCOMPARE(dialog.combo()->count(), 80);
            QCOMPARE(dialog.combo()->itemText(0), QStringLiteral("1"));
            QCOMPARE(dialog.combo()->itemText(79), QStringLiteral("80"));
            dialog.showDefaults();
            QCOMPARE(dialog.combo()->currentText(), QStringLiteral("40"));
        }
    }

    // Starting from 2/1, "1 Finger" and then "2 Fingers" leave only "2 Fingers" checked, and "No"
    // unchecks "Yes". OK then stores 1 and 0, so "2 Fingers" is stored as 1 and "No" as 0.
    void clockChoicesAreExclusiveGroups()
    {
        auto clock = valueOf(kTransitionClock, 2, 1);
        TransitionSettingsDialog dialog(*clock);
        QTest::mouseClick(dialog.choice(0, QStringLiteral("1 Finger")), Qt::LeftButton);
        QTest::mouseClick(dialog.choice(0, QStringLiteral("2 Fingers")), Qt::LeftButton);
        QTest::mouseClick(dialog.choice(1, QStringLiteral("No")), Qt::LeftButton);
        QVERIFY(!checked(dialog, 0, "1 Finger") && !checked(dialog, 0, "4 Fingers"));
        QVERIFY(checked(dialog, 0, "2 Fingers"));
        QVERIFY(!checked(dialog, 1, "Yes"));
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        QCOMPARE(clock->first(), 1);
        QCOMPARE(clock->second(), 0);
    }

    // Each row gives a type, the text of a choice to click, the combo text to pick (empty when no
    // combo is set) and the first and second values expected after OK. Example: Blinds, "Right to
    // left" and "9" store 1 and 9.
    void okStoresTheChoicesAndReopeningShowsThem_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("comboText");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("blinds") << int(kTransitionBlinds) << "Right to left"
                                << "9" << 1 << 9;
        // For Polygon the combo text becomes first (4) and the clicked "Fly out" becomes second
        // (1).
        QTest::newRow("polygon") << int(kTransitionPolygon) << "Fly out"
                                 << "4" << 4 << 1;
        QTest::newRow("sweep") << int(kTransitionSweep) << "Up to bottom"
                               << "80" << 3 << 80;
        QTest::newRow("wipe") << int(kTransitionWipe) << "Bottom to up"
                              << "" << 2 << 1;
        QTest::newRow("alpha") << int(kTransitionAlpha) << "Fade to black"
                               << "" << 2 << 0;
        QTest::newRow("cube fly") << int(kTransitionCubeFly) << "Right to left"
                                  << "" << 3 << 0;
    }

    void okStoresTheChoicesAndReopeningShowsThem()
    {
        QFETCH(int, type);
        QFETCH(QString, choice);
        QFETCH(QString, comboText);
        QFETCH(int, first);
        QFETCH(int, second);
        // Starting from the defaults means only the clicked choice and the picked combo text can
        // account for the stored values.
        auto value = TransitionSettings::createDefault(type);
        {
            TransitionSettingsDialog dialog(*value);
            // The choice belongs to whichever group lists it.
            QAbstractButton* button =
                dialog.choice(0, choice) ? dialog.choice(0, choice) : dialog.choice(1, choice);
            // Fails the row when neither group lists the text.
            QVERIFY(button != nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
            if (!comboText.isEmpty())
                dialog.combo()->setCurrentIndex(dialog.combo()->findText(comboText));
            QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        QCOMPARE(value->first(), first);
        QCOMPARE(value->second(), second);

        // A fresh dialog must read back the stored numbers and combo text, so storing and showing
        // agree.
        TransitionSettingsDialog reopened(*value);
        QCOMPARE(reopened.shownValue(0), std::optional<int>(first));
        if (value->parameterCount() > 1)
            QCOMPARE(reopened.shownValue(1), std::optional<int>(second));
        if (!comboText.isEmpty())
            QCOMPARE(reopened.combo()->currentText(), comboText);
    }

    // For every concrete type, five Random clicks followed by Cancel must leave the value equal to
    // the snapshot taken before the dialog opened. Random changes the controls only.
    void randomOrCancelLeavesTheValue()
    {
        for (TransitionType type = 0; type < kConcreteTransitionCount; ++type) {
            auto value = TransitionSettings::createDefault(type);
            const auto before = value->clone();
            TransitionSettingsDialog dialog(*value);
            for (int i = 0; i < 5; ++i)
                QTest::mouseClick(dialog.randomButton(), Qt::LeftButton);
            // Whatever Random drew is a choice the dialog lists.
            QVERIFY(dialog.shownValue(0).has_value());
            QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            QVERIFY(*value == *before);
        }
    }

    // Thirty draws of the Sweep width combo must give more than five distinct widths. This fails
    // only if Random keeps landing on a handful of values.
    void randomDrawsDifferentChoicesOverTime()
    {
        auto sweep = TransitionSettings::createDefault(kTransitionSweep);
        TransitionSettingsDialog dialog(*sweep);
        std::set<int> widths;
        for (int i = 0; i < 30; ++i) {
            dialog.showRandom();
            // The dereference requires every draw to leave a width shown.
            widths.insert(*dialog.shownValue(1));
        }
        QVERIFY(widths.size() > 5);
    }

    // Sweep 2/95: the width 95 lies beyond the 80 choices, so the combo has no current item, while
    // the direction still shows. Storing keeps first 2 and puts the width default 40 in second.
    // Door -3 shows nothing and stores Door's default first.
    void aValueOutsideTheChoicesStoresTheDefaultForItsGroupOnly()
    {
        auto sweep = valueOf(kTransitionSweep, 2, 95);
        TransitionSettingsDialog dialog(*sweep);
        QVERIFY(checked(dialog, 0, "Bottom to up"));
        QCOMPARE(dialog.combo()->currentIndex(), -1);
        dialog.store();
        QCOMPARE(sweep->first(), 2);
        QCOMPARE(sweep->second(), 40);

        auto door = valueOf(kTransitionDoor, -3);
        TransitionSettingsDialog doorDialog(*door);
        QVERIFY(!doorDialog.shownValue(0));
        doorDialog.store();
        QCOMPARE(door->first(), TransitionSettings::createDefault(kTransitionDoor)->first());
    }

    void aTemplatesEditRunsItsDialogModally()
    {
        // The editor blocks inside the dialog's own loop, so the answer below is posted as a
        // zero-delay timer that fires once the modal dialog is showing.
        installTransitionEditor([](TransitionSettings& value) {
            return TransitionSettingsDialog::run(value, nullptr);
        });
        TransitionSettingsStore store;
        const int flyPosition = pickPositionOfTransition(kTransitionFly);
        // Answers the modal dialog once it shows: "Fly in", then OK.
        QTimer::singleShot(0, [] {
            auto* dialog =
                qobject_cast<TransitionSettingsDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Transition Fly Setting"));
            QTest::mouseClick(dialog->choice(0, QStringLiteral("Fly in")), Qt::LeftButton);
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        });
        // OK makes editTemplate return true, and "Fly in" is stored as 0, as in the Fly case
        // above.
        QVERIFY(store.editTemplate(flyPosition));
        QCOMPARE(store.templateAt(flyPosition)->first(), 0);
        // Random has no dialog.
        QVERIFY(!store.editTemplate(pickPositionOfTransition(kTransitionRandom)));
        // Removes the editor so later tests do not reach this dialog.
        installTransitionEditor({});
    }
};

QTEST_MAIN(TransitionDialogsTest)
#include "transition_dialogs_test.moc"
