#include "ui/main_window/program_start.h"

#include "core/log.h"
#include "session/project_session.h"

namespace pictavo {

void startProgram(ProjectSession& session)
{
    session.startUp();
    writeLog("Software start!");
}

} // namespace pictavo
