/*
 * Builds a scripted setting for widget tests and takes it apart again. The constructor writes a
 * catalogue and two 64x48 menu pictures into the temporary application folder, points the
 * process's folders at the temporary folders, and installs the scripted prompt and recording
 * notifier, saving the ones they replace. The destructor puts the saved prompt and notifier back
 * and sets both folders to empty values.
 */
#include "ui_test_environment.h"

#include "core/app_paths.h"
#include "model_fixtures.h"

#include <QDir>
#include <QStandardPaths>

namespace pictavo::test {

UiTestEnvironment::UiTestEnvironment()
{
    QStandardPaths::setTestModeEnabled(true);
    writeCatalogue(app.path(), 4000, 224);
    QDir().mkpath(QString::fromStdString(app.file("menu_pic")));
    writePicture(app.file("menu_pic/0.jpg"), QSize(64, 48), Qt::red);
    writePicture(app.file("menu_pic/1.jpg"), QSize(64, 48), Qt::blue);
    setApplicationFolder(app.path());
    setWritableFolder(writable.path());
    previousPrompt_ = installPrompt(&prompt);
    previousNotifier_ = installNotifier(&notifier);
}

UiTestEnvironment::~UiTestEnvironment()
{
    installPrompt(previousPrompt_);
    installNotifier(previousNotifier_);
    setApplicationFolder({});
    setWritableFolder({});
}

} // namespace pictavo::test
