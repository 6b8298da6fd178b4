// What a screen reader finds: every page of the main window and every dialog of the program,
// walked through Qt's accessibility interfaces. Each control a user can press, type into or
// choose from has a name, and the keyboard reaches every enabled one.

#include "program_fixture.h"
#include "render/preview_control.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/screenshot_tour.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace pictavo;

namespace {

// The roles a user can act on. Only elements with one of these roles must carry a name, and only
// they are checked for keyboard reach. Labels, groups, windows and every other role fall to the
// default and return false, so a nameless static text never fails the check.
bool interactive(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::Dial:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonDropGrid:
    case QAccessible::PageTab:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::Table:
        return true;
    default:
        return false;
    }
}

// The interactive elements without a name under an interface, described for the failure text.
void collectNameless(QAccessibleInterface* node, const QString& path, QStringList& nameless,
                     int depth = 0)
{
    // A null or invalid interface ends the branch. The depth limit stops the recursion 41 levels
    // below the root, which starts at depth 0.
    if (node == nullptr || !node->isValid() || depth > 40)
        return;
    const QAccessible::State state = node->state();
    // An invisible node is skipped together with its whole subtree, so controls on pages that are
    // not shown are not reported.
    if (state.invisible)
        return;
    QObject* object = node->object();
    // This node's step in the path is class#objectName, or "item" for a node without a QObject.
    // Children receive the extended path, so a failure reads like
    // "photos/MainWindow#w/QPushButton#ok".
    const QString here =
        path + QLatin1Char('/') +
        (object != nullptr ? QString::fromLatin1(object->metaObject()->className()) +
                                 QLatin1Char('#') + object->objectName()
                           : QStringLiteral("item"));
    if (interactive(node->role()) && node->text(QAccessible::Name).trimmed().isEmpty()) {
        auto* widget = qobject_cast<QWidget*>(object);
        // Each entry gives the class, object name and tool tip, which together help find the
        // control. It also gives the last two steps of the parent path: for "photos/A#a/B#b/C#c",
        // section('/', -2) yields "B#b/C#c".
        nameless << QString::fromLatin1(object ? object->metaObject()->className() : "item") +
                        QLatin1Char('#') + (object ? object->objectName() : QString()) +
                        QStringLiteral(" tip \"") + (widget ? widget->toolTip() : QString()) +
                        QStringLiteral("\" in ") + path.section(QLatin1Char('/'), -2);
    }
    // Rows and cells of lists and tables are named by their own data.
    if (node->role() == QAccessible::List || node->role() == QAccessible::Tree ||
        node->role() == QAccessible::Table)
        return;
    // child(i) can be null; the recursive call's first test discards it.
    for (int i = 0; i < node->childCount(); ++i)
        collectNameless(node->child(i), here, nameless, depth + 1);
}

// The enabled controls that take keyboard focus nowhere: neither by Tab nor by a click.
QStringList unreachable(QWidget* top)
{
    QStringList found;
    // findChildren walks all descendants, including those under hidden parents. That is why each
    // one is tested for visibility relative to top.
    for (QWidget* widget : top->findChildren<QWidget*>()) {
        // isVisibleTo(top) drops widgets hidden within this window, such as those on other pages,
        // even when top itself is not shown. Disabled widgets need no focus.
        if (!widget->isVisibleTo(top) || !widget->isEnabled())
            continue;
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
        // Widgets with the PageTab role are left out of the focus check, though collectNameless
        // still requires them to have names.
        if (node == nullptr || !interactive(node->role()) || node->role() == QAccessible::PageTab)
            continue;
        // A choice of an exclusive group is reached by the arrow keys from the one Tab reaches.
        bool grouped = false;
        // For a button in an exclusive group, grouped turns true once any member takes Tab focus,
        // and the || keeps it true after the first hit. Buttons in non-exclusive groups are judged
        // on their own policy.
        if (auto* button = qobject_cast<QAbstractButton*>(widget);
            button != nullptr && button->group() != nullptr && button->group()->exclusive())
            for (QAbstractButton* member : button->group()->buttons())
                grouped = grouped || (member->focusPolicy() & Qt::TabFocus);
        // The widget passes if its policy holds the TabFocus bit, if its exclusive group is
        // reachable, or if it forwards focus to a proxy. ClickFocus alone does not count.
        if (!grouped && !(widget->focusPolicy() & Qt::TabFocus) && widget->focusProxy() == nullptr)
            found << QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char('#') +
                         widget->objectName() + QLatin1Char(' ') + node->text(QAccessible::Name);
    }
    return found;
}

} // namespace

// All test functions share one main window over a three-photo slideshow. initTestCase builds it,
// and cleanupTestCase tears it down.
class AccessibilityTest : public QObject {
    Q_OBJECT

private:
    // program_ owns the session the window refers to. cleanupTestCase resets window_ before
    // program_, and the reverse declaration order keeps the same sequence on destruction.
    std::unique_ptr<test::ProgramFixture> program_;
    std::unique_ptr<MainWindow> window_;

    // Runs both checks on one top-level widget, using what to label failures and as the root of
    // every path. A failing QVERIFY2 returns from check, so the focus check runs only when every
    // control is named.
    void check(QWidget* top, const QString& what)
    {
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(top);
        QVERIFY2(root != nullptr, qPrintable(what));
        QStringList nameless;
        collectNameless(root, what, nameless);
        QVERIFY2(nameless.isEmpty(), qPrintable(QStringLiteral("no accessible name: ") +
                                                nameless.join(QStringLiteral("\n  "))));
        const QStringList missed = unreachable(top);
        QVERIFY2(missed.isEmpty(), qPrintable(what + QStringLiteral(": no keyboard focus: ") +
                                              missed.join(QStringLiteral("\n  "))));
    }

private slots:
    void initTestCase()
    {
        program_ = std::make_unique<test::ProgramFixture>();
        QVERIFY(program_->addSlideshow(3));
        window_ = std::make_unique<MainWindow>(*program_->session, UserSettings());
        window_->show();
        // The walk starts only once the window is exposed, so the invisible states reflect what is
        // actually on screen.
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    void cleanupTestCase()
    {
        // Any running preview is shut down first. Then the window goes before the fixture whose
        // session it uses.
        shutdownPreview();
        window_.reset();
        program_.reset();
    }

    void everyPageNamesItsControls_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("photos") << int(kPhotosPage);
        QTest::newRow("effects") << int(kEffectsPage);
        QTest::newRow("music") << int(kMusicPage);
        QTest::newRow("create video") << int(kCreateVideoPage);
    }

    void everyPageNamesItsControls()
    {
        QFETCH(int, page);
        window_->setCurrentPage(page);
        // Lets the page switch take effect before the tree is walked.
        QCoreApplication::processEvents();
        check(window_.get(), QString::fromLatin1(QTest::currentDataTag()));
    }

    void everyDialogNamesItsControls()
    {
        for (const ScreenshotEntry& entry : screenshotDialogs()) {
            // An entry may give null, and that dialog is skipped. It may also give the main window
            // itself, which the unique_ptr must not own. Every other widget is deleted at the end
            // of its iteration.
            QWidget* shown = entry.make(*window_);
            if (shown == nullptr)
                continue;
            std::unique_ptr<QWidget> owned(shown == window_.get() ? nullptr : shown);
            shown->show();
            QCoreApplication::processEvents();
            check(shown, entry.fileName);
            // Ends any preview the dialog started before the dialog is hidden and deleted.
            shutdownPreview();
            if (owned)
                owned->hide();
        }
    }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
