#pragma once

namespace pictavo {

class ProjectSession;

// The program's start after the single-instance check: the project's initialisation in the
// application folder (preferences, a new project folder, the output profiles) and the log line
// "Software start!".
void startProgram(ProjectSession& session);

} // namespace pictavo
