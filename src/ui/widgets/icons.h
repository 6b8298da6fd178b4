#pragma once

#include <QIcon>
#include <QString>

namespace pictavo {

// One of the program's own icons: "<application folder>/res/ui/<name>.svg" (an empty icon when
// the file is missing).
QIcon programIcon(const QString& name);
// The application icon.
QIcon applicationIcon();

} // namespace pictavo
