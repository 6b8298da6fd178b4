/*
 * Builds icons from SVG files under the application folder's res/ui directory, giving an empty
 * icon when the file is absent.
 */
#include "ui/widgets/icons.h"

#include "core/app_paths.h"

#include <QFileInfo>

namespace pictavo {

QIcon programIcon(const QString& name)
{
    const QString path = QString::fromStdString(applicationFolder()) + QStringLiteral("/res/ui/") +
                         name + QStringLiteral(".svg");
    return QFileInfo::exists(path) ? QIcon(path) : QIcon();
}

QIcon applicationIcon()
{
    return programIcon(QStringLiteral("pictavo"));
}

} // namespace pictavo
