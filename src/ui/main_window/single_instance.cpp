#include "ui/main_window/single_instance.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace pictavo {

namespace {

QString runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime;
    const QString folder =
        QDir::tempPath() + QStringLiteral("/pictavo-") + QString::number(getuid());
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

} // namespace

SingleInstance::SingleInstance(const QString& name)
    : path_(runtimeFolder() + QLatin1Char('/') + name + QStringLiteral(".lock")),
      lock_(std::make_unique<QLockFile>(path_))
{
    // Age alone never makes the lock stale; a lock whose process has gone is taken over.
    lock_->setStaleLockTime(0);
    acquired_ = lock_->tryLock(0);
}

} // namespace pictavo
