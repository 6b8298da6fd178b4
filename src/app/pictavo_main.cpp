// pictavo: the desktop program.

#include "core/app_paths.h"
#include "core/log.h"
#include "core/memory_tuning.h"
#include "production/shutdown.h"
#include "session/autosave.h"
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

namespace {

// The options of the desktop program, built before any application object exists so they can be
// parsed early.
struct CommandLine {
    QCommandLineParser parser;
    QCommandLineOption help;
    QCommandLineOption version;
    QCommandLineOption screenshots;
    QCommandLineOption screenshotSuffix;

    CommandLine()
        : help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
               QStringLiteral("Displays help on commandline options.")),
          version(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                  QStringLiteral("Displays version information.")),
          screenshots(QStringLiteral("screenshots"),
                      QStringLiteral("Write pictures of every page and dialog into DIR and end "
                                     "(developers)."),
                      QStringLiteral("DIR")),
          screenshotSuffix(QStringLiteral("screenshot-suffix"),
                           QStringLiteral("Text put before \".png\" in the pictures' names."),
                           QStringLiteral("TEXT"))
    {
        parser.setApplicationDescription(QStringLiteral("Pictavo turns photos into video files."));
        parser.addOption(help);
        parser.addOption(version);
        // The screenshot options work but stay out of the --help text.
        screenshots.setFlags(QCommandLineOption::HiddenFromHelp);
        screenshotSuffix.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(screenshots);
        parser.addOption(screenshotSuffix);
        parser.addPositionalArgument(
            QStringLiteral("project"),
            QStringLiteral("A project file (.prg) to open at start; a program already running "
                           "opens it. Or photos and folders: a new project takes each folder as "
                           "a slideshow named after it and the photos as one more slideshow."),
            QStringLiteral("[project | photo or folder...]"));
    }
};

// Turns the raw arguments into strings in the local 8-bit encoding, since
// QCoreApplication::arguments is not available yet.
QStringList argumentList(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char* argv[])
{
    returnLargeBlocksToTheSystem();
    QCoreApplication::setOrganizationName(QString::fromLatin1(kSettingsOrganisation));
    QCoreApplication::setApplicationName(QStringLiteral("Pictavo"));

    // The command line is read before the windowing system is reached, so --help and --version
    // answer without a display.
    CommandLine command;
    // parse rather than process, so an error returns 1 without a message box or an application
    // object.
    if (!command.parser.parse(argumentList(argc, argv))) {
        std::fprintf(stderr, "pictavo: %s\n", qPrintable(command.parser.errorText()));
        return 1;
    }
    if (command.parser.isSet(command.help)) {
        QString text = command.parser.helpText();
        // With no application object yet, the help text carries a placeholder where the program
        // name goes.
        text.replace(QStringLiteral("<executable_name>"), QStringLiteral("pictavo"));
        std::fputs(qPrintable(text), stdout);
        return 0;
    }
    if (command.parser.isSet(command.version)) {
        std::printf("Pictavo %s\n", qPrintable(UserSettings::read().version));
        return 0;
    }
    // A screenshot tour skips the single-instance checks, desktop actions, autosave and recovery
    // below.
    const bool touring = command.parser.isSet(command.screenshots);
    const StartRequest start = readStartArguments(command.parser.positionalArguments());
    if (!start.error.isEmpty()) {
        std::fprintf(stderr, "pictavo: %s\n", qPrintable(start.error));
        return 1;
    }
    const QString file = start.projectFile;
    const QStringList photos = start.photos;

    // Only built once the command line is known to need a window.
    QApplication application(argc, argv);
    QApplication::setApplicationVersion(UserSettings::read().version);
    QApplication::setDesktopFileName(QStringLiteral("io.github.pictavo.Pictavo"));

    // One program per user: a later start hands its file to the running one and ends.
    SingleInstance instance;
    // A failure of the single-instance mechanism is shown both on standard error and in a dialog,
    // then the start ends with 1.
    if (!instance.problem().isEmpty() && !touring) {
        std::fprintf(stderr, "pictavo: %s\n", qPrintable(instance.problem()));
        prompt().message(nullptr, QStringLiteral("Pictavo"), instance.problem(),
                         Prompt::Icon::Critical);
        return 1;
    }
    if (!instance.acquired() && !touring) {
        // Photos cannot be passed to the running program: the later start hands over an empty path
        // and ends with 1.
        if (!photos.isEmpty()) {
            std::fprintf(stderr, "pictavo: Pictavo is running already: drop the photos and "
                                 "folders on its window\n");
            instance.handOver(QString());
            return 1;
        }
        // A failed hand-over is reported only when there was a file to open; the start still ends
        // with 0.
        if (!instance.handOver(file) && !file.isEmpty())
            std::fprintf(stderr, "pictavo: the running Pictavo could not be reached to open %s\n",
                         qPrintable(file));
        return 0;
    }

    const QString appFolder = QString::fromStdString(applicationFolder());
    applySkin(application, appFolder);
    application.setWindowIcon(applicationIcon());

    ProjectSession session;
    startProgram(session);

    PromptNotifier notifier;
    // The previous notifier is restored on both exits below, the tour's and the normal one.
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
        // The window lives in this block so it is destroyed before the previous notifier is
        // reinstalled.
        MainWindow window(session, UserSettings::read());
        notifier.setParent(&window);
        if (touring) {
            if (!file.isEmpty())
                window.openProjectFile(file);
            const bool written =
                runScreenshotTour(window, command.parser.value(command.screenshots),
                                  command.parser.value(command.screenshotSuffix));
            installNotifier(previousNotifier);
            return written ? 0 : 1;
        }
        // Files handed over by later starts open in this window; the reference stays valid while
        // exec runs.
        instance.listen([&window](const QString& path) { window.openHandedOverFile(path); });
        // A copy of the changes of a run that ended without a clean quit is offered first; the
        // project changed from now on is copied a while after each change.
        const std::string recovery = recoveryFolder();
        Autosave autosave(session, recovery);
        window.show();
        // Runs once the event loop is going, after the window is shown. Recovery is offered before
        // anything else; photos start a new project only if nothing was restored or newProject
        // agrees.
        QTimer::singleShot(0, &window, [&window, recovery, file, photos] {
            const bool restored = window.offerRecovery(recovery);
            if (!file.isEmpty())
                window.openProjectFile(file);
            else if (!photos.isEmpty() && (!restored || window.newProject()))
                window.startWithPhotos(photos);
        });
        result = application.exec();
        // The autosave copy is removed only when the window reports it ended; otherwise it stays
        // for the next start to offer.
        if (window.ended())
            autosave.removeCopy();
    }
    installNotifier(previousNotifier);
    return result;
}
