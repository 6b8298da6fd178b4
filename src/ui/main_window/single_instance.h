#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace pictavo {

// One running program per user: a lock file named after "Slidora" in the user's runtime folder
// (XDG_RUNTIME_DIR, else a private folder under the temporary folder). A lock left by a program
// that died is taken over.
class SingleInstance {
public:
    explicit SingleInstance(const QString& name = QStringLiteral("Slidora"));
    // True when this process holds the lock (no other instance runs).
    bool acquired() const { return acquired_; }
    QString lockPath() const { return path_; }

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
    bool acquired_ = false;
};

} // namespace pictavo
