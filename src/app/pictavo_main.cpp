// pictavo: the desktop program.

#include "core/app_paths.h"
#include "core/log.h"
#include "core/memory_tuning.h"
#include "production/shutdown.h"
#include "session/project_session.h"
#include "ui/create_video/create_video_page.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/program_start.h"
#include "ui/main_window/screenshot_tour.h"
#include "ui/main_window/single_instance.h"
#include "ui/main_window/skin.h"
#include "ui/main_window/user_settings.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/prompt.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDesktopServices>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include <cstdio>

using namespace pictavo;

int main(int argc, char* argv[])
{
    returnLargeBlocksToTheSystem();
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QString::fromLatin1(kSettingsOrganisation));
    QApplication::setApplicationName(QStringLiteral("Pictavo"));
    QApplication::setApplicationVersion(UserSettings::read().version);
    QApplication::setDesktopFileName(QStringLiteral("io.github.pictavo.Pictavo"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Pictavo turns photos into video files."));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption screenshots(
        QStringLiteral("screenshots"),
        QStringLiteral("Write pictures of every page and dialog into DIR and end (developers)."),
        QStringLiteral("DIR"));
    QCommandLineOption screenshotSuffix(
        QStringLiteral("screenshot-suffix"),
        QStringLiteral("Text put before \".png\" in the pictures' names."), QStringLiteral("TEXT"));
    screenshots.setFlags(QCommandLineOption::HiddenFromHelp);
    screenshotSuffix.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(screenshots);
    parser.addOption(screenshotSuffix);
    parser.addPositionalArgument(QStringLiteral("project"),
                                 QStringLiteral("A project file (.prg) to open at start."),
                                 QStringLiteral("[project]"));
    parser.process(application);
    const QStringList arguments = parser.positionalArguments();
    const bool touring = parser.isSet(screenshots);
    if (arguments.size() > 1) {
        std::fprintf(stderr, "pictavo: give at most one project file\n");
        return 1;
    }

    // One program per user: a second start ends at once, silently.
    SingleInstance instance;
    if (!instance.acquired() && !touring)
        return 0;

    const QString appFolder = QString::fromStdString(applicationFolder());
    applySkin(application, appFolder);
    application.setWindowIcon(applicationIcon());

    ProjectSession session;
    startProgram(session);

    PromptNotifier notifier;
    Notifier* previousNotifier = installNotifier(&notifier);
    int result = 0;
    // A finished video job shows its folder in the file manager and may power the computer
    // off; the screenshot tour does neither.
    SystemShutdown shutdown;
    if (!touring)
        CreateVideoPage::installDesktopActions(
            [](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); },
            &shutdown);
    {
        MainWindow window(session, UserSettings::read());
        notifier.setParent(&window);
        if (touring) {
            if (!arguments.isEmpty())
                window.openProjectFile(QFileInfo(arguments.front()).absoluteFilePath());
            const bool written = runScreenshotTour(window, parser.value(screenshots),
                                                   parser.value(screenshotSuffix));
            installNotifier(previousNotifier);
            return written ? 0 : 1;
        }
        window.show();
        if (!arguments.isEmpty()) {
            const QString file = QFileInfo(arguments.front()).absoluteFilePath();
            QTimer::singleShot(0, &window, [&window, file] { window.openProjectFile(file); });
        }
        result = application.exec();
    }
    installNotifier(previousNotifier);
    return result;
}
