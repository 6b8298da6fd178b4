/*
 * Starts the project session and turns the command-line arguments into a StartRequest: a project
 * file, a list of photos, or an error.
 */
#include "ui/main_window/program_start.h"

#include "core/log.h"
#include "session/project_session.h"

#include <QFileInfo>

namespace pictavo {

void startProgram(ProjectSession& session)
{
    // The session starts before the log line, so the line is written only after startUp returns.
    session.startUp();
    writeLog("Software start!");
}

StartRequest readStartArguments(const QStringList& arguments)
{
    StartRequest request;
    QStringList projects;
    // Existing ".prg" files, in any letter case, are projects, and any other existing file or
    // folder counts as photos. A missing path ending in ".prg" is still taken as a project. Any
    // other missing path sets the error, and each later one replaces the message.
    for (const QString& argument : arguments) {
        const QFileInfo info(argument);
        if (info.isFile() && info.suffix().compare(QStringLiteral("prg"), Qt::CaseInsensitive) == 0)
            projects.append(info.absoluteFilePath());
        else if (info.isDir() || info.isFile())
            request.photos.append(info.absoluteFilePath());
        else if (info.suffix().compare(QStringLiteral("prg"), Qt::CaseInsensitive) == 0)
            projects.append(info.absoluteFilePath()); // opening it says what is wrong
        else
            request.error = QStringLiteral("cannot find %1").arg(argument);
    }
    // Counts are checked only when no path was missing. "a.prg b.prg" gives the one-project error,
    // and "a.prg photos/" gives the mixed one.
    if (request.error.isEmpty() && projects.size() > 1)
        request.error = QStringLiteral("give at most one project file");
    else if (request.error.isEmpty() && !projects.isEmpty() && !request.photos.isEmpty())
        request.error = QStringLiteral("give either a project file or photos and folders");
    // An error comes back alone, with no project and no photos, so the caller cannot act on only
    // part of the arguments.
    if (!request.error.isEmpty())
        return StartRequest{QString(), QStringList(), request.error};
    if (!projects.isEmpty())
        request.projectFile = projects.front();
    return request;
}

} // namespace pictavo
