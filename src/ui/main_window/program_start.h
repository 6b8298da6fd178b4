#pragma once

#include <QString>
#include <QStringList>

namespace pictavo {

class ProjectSession;

// The program's start after the single-instance check: the project's initialisation in the
// application folder (preferences, a new project folder, the output profiles) and the log line
// "Software start!".
void startProgram(ProjectSession& session);

// What the command line asks the program to start with: one project file (".prg") to open, or
// photos and folders for a new project. error says why the arguments cannot be used (a path
// that does not exist, more than one project file, a project file given with photos).
struct StartRequest {
    QString projectFile;
    QStringList photos;
    QString error;
};
StartRequest readStartArguments(const QStringList& arguments);

} // namespace pictavo
