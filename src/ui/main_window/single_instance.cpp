#include "ui/main_window/single_instance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace pictavo {

namespace {

// A handed-over path is one line; anything longer is no path.
constexpr qint64 kMaxMessage = 64 * 1024;

QString describeMode(mode_t mode)
{
    return QString::number(mode & 0777, 8);
}

// The folder for the lock and the hand-over socket; empty with problem set when there is no
// safe one.
QString privateFolder(QString& problem)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat info {};
    if (!runtime.isEmpty() && ::lstat(runtime.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == ::getuid() && (info.st_mode & 022) == 0)
        return QString::fromLocal8Bit(runtime);

    const QString folder =
        QDir::tempPath() + QStringLiteral("/pictavo-") + QString::number(::getuid());
    const QByteArray name = QFile::encodeName(folder);
    // mkdir never follows a link in the last part of the path; what is there is then checked
    // without following it either.
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        problem = QStringLiteral("the folder %1 cannot be made (%2)")
                      .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return QString();
    }
    if (::lstat(name.constData(), &info) != 0) {
        problem = QStringLiteral("the folder %1 cannot be read (%2)")
                      .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return QString();
    }
    if (S_ISLNK(info.st_mode))
        problem = QStringLiteral("%1 is a symbolic link, not a folder of its own").arg(folder);
    else if (!S_ISDIR(info.st_mode))
        problem = QStringLiteral("%1 is a file, not a folder").arg(folder);
    else if (info.st_uid != ::getuid())
        problem = QStringLiteral("the folder %1 belongs to another user").arg(folder);
    else if ((info.st_mode & 0777) != 0700)
        problem = QStringLiteral("other users may use the folder %1 (its mode is %2, not 700)")
                      .arg(folder, describeMode(info.st_mode));
    return problem.isEmpty() ? folder : QString();
}

// The name of the program a process runs ("" when it cannot be told).
QString programOf(qint64 pid)
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid))).fileName();
}

// Whether a process holding the lock may be a running copy of this program: it is alive and
// runs the same program (a process whose program cannot be told counts as one).
bool runsThisProgram(qint64 pid)
{
    if (pid <= 0)
        return false;
    if (pid == ::getpid())
        return true;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return false;
    const QString program = programOf(pid);
    return program.isEmpty() || program == programOf(::getpid());
}

} // namespace

SingleInstance::SingleInstance(const QString& name)
{
    const QString folder = privateFolder(problem_);
    if (folder.isEmpty()) {
        problem_ = QStringLiteral("Pictavo cannot start: %1. Remove it and start Pictavo again.")
                       .arg(problem_);
        return;
    }
    path_ = folder + QLatin1Char('/') + name + QStringLiteral(".lock");
    serverPath_ = folder + QLatin1Char('/') + name + QStringLiteral(".socket");
    lock_ = std::make_unique<QLockFile>(path_);
    // Age alone never makes the lock stale.
    lock_->setStaleLockTime(0);
    acquired_ = lock_->tryLock(0);
    if (!acquired_ && lock_->error() == QLockFile::LockFailedError) {
        // A lock of a process that is gone, or that now runs another program, or that cannot
        // be read, is taken over.
        qint64 pid = 0;
        QString host;
        QString application;
        const bool known = lock_->getLockInfo(&pid, &host, &application);
        const bool here = host.isEmpty() || host == QSysInfo::machineHostName();
        if ((!known || (here && !runsThisProgram(pid))) && lock_->removeStaleLockFile())
            acquired_ = lock_->tryLock(0);
    }
    if (!acquired_ && lock_->error() != QLockFile::LockFailedError)
        problem_ =
            QStringLiteral("Pictavo cannot start: the lock file %1 cannot be made.").arg(path_);
}

SingleInstance::~SingleInstance()
{
    if (server_)
        server_->close();
}

bool SingleInstance::listen(std::function<void(const QString& path)> handler)
{
    if (!acquired_)
        return false;
    // This process holds the lock: a socket left there belongs to a program that is gone.
    QLocalServer::removeServer(serverPath_);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(serverPath_)) {
        server_.reset();
        return false;
    }
    QObject::connect(
        server_.get(), &QLocalServer::newConnection, server_.get(),
        [this, handler = std::move(handler)] {
            while (QLocalSocket* socket = server_->nextPendingConnection()) {
                QObject::connect(socket, &QLocalSocket::disconnected, socket,
                                 &QObject::deleteLater);
                QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, handler] {
                    if (!socket->canReadLine()) {
                        if (socket->bytesAvailable() > kMaxMessage)
                            socket->abort();
                        return;
                    }
                    const QByteArray line = socket->readLine(kMaxMessage).trimmed();
                    socket->disconnectFromServer();
                    handler(QString::fromUtf8(line));
                });
            }
        });
    return true;
}

bool SingleInstance::handOver(const QString& path, int timeoutMs) const
{
    if (serverPath_.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(serverPath_);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(path.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.waitForDisconnected(timeoutMs);
    return true;
}

} // namespace pictavo
