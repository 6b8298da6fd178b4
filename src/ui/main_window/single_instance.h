#pragma once

#include <QLockFile>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

namespace pictavo {

// One running program per user: a lock file named after "Slidora" in a folder only the user
// may use (XDG_RUNTIME_DIR, else "pictavo-<uid>" under the temporary folder, made without
// following links and checked to be the user's own with mode 700). A lock left by a program
// that died, or whose process is now another program, is taken over. The program that holds
// the lock listens beside it for later starts, which hand it their project file.
class SingleInstance {
public:
    explicit SingleInstance(const QString& name = QStringLiteral("Slidora"));
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process holds the lock (no other program runs).
    bool acquired() const { return acquired_; }
    // Why the program cannot start at all (the folder is unsafe or the lock cannot be made), in
    // a user's words; empty when the lock was taken or another program holds it.
    const QString& problem() const { return problem_; }
    QString lockPath() const { return path_; }
    QString serverPath() const { return serverPath_; }

    // The program that holds the lock: later starts' files come to handler on this thread
    // (an empty path when a start came without one). False when it cannot listen.
    bool listen(std::function<void(const QString& path)> handler);
    // A later start: hands a file (absolute path, or empty) to the running program. False when
    // it cannot be reached within the time.
    bool handOver(const QString& path, int timeoutMs = 5000) const;

private:
    QString path_;
    QString serverPath_;
    QString problem_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QLocalServer> server_;
    bool acquired_ = false;
};

} // namespace pictavo
