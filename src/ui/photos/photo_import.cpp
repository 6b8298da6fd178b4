/*
 * Runs photo imports as a list of steps, each with the slideshow it fills and its files. start
 * opens one undo macro and a progress dialog and drives a zero-interval timer; each tick sends one
 * batch of files to a thread-pool worker, which prepares the photos and posts them back to
 * batchRead, which adds them to the session and restarts the timer. beginStep creates a step's
 * slideshow when the step first runs, and endStep gives it the default music or removes it when it
 * got no photos. settle and finish close the macro, clean up and emit finished.
 */
#include "ui/photos/photo_import.h"

#include "model/project.h"
#include "session/project_session.h"
#include "ui/widgets/prompt.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QThreadPool>

#include <optional>

namespace pictavo {

namespace {

} // namespace

bool isImportedPictureName(const QString& fileName)
{
    static const QStringList extensions = {
        QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
        QStringLiteral("png"), QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("ico"),
        QStringLiteral("wmf"), QStringLiteral("emf"),
        // Phone cameras' formats, which the program reads.
        QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("avif"),
        QStringLiteral("webp")};
    // The extension is what follows the last dot, lowercased: "IMG.JPG" matches, a name without a
    // dot never does.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && extensions.contains(fileName.mid(dot + 1).toLower());
}

QStringList importedFiles(const QString& folder)
{
    QDir dir(folder);
    QStringList files;
    // Only files directly in the folder, hidden ones included; sub-folders are not entered.
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& entry : entries)
        if (isImportedPictureName(entry.fileName()))
            files.append(entry.absoluteFilePath());
    return files;
}

QString folderSlideshowName(const QString& folder)
{
    const QString clean = QDir::cleanPath(folder);
    const QString name = QFileInfo(clean).fileName();
    // A root such as "/" has no last component, so the cleaned path itself becomes the name.
    return name.isEmpty() ? clean : name;
}

int addFolderSlideshow(ProjectSession& session, const QString& name)
{
    const int limit = int(Project::kMaxSlideshowNameLength);
    QString candidate = name;
    int number = 2;
    while (true) {
        if (session.project().slideshowCount() >= Project::kMaxSlideshows) {
            session.addSlideshow(candidate.toStdString()); // says that the limit is reached
            return -1;
        }
        // addSlideshow returns 0 on success; any other result means the name was refused and the
        // next candidate is tried.
        if (session.addSlideshow(candidate.toStdString()) == 0)
            return session.project().slideshowCount() - 1;
        if (candidate.size() < limit) {
            candidate += QLatin1Char('+');
            continue;
        }
        // "+" no longer changes a name cut to its length: a number at its end does.
        const QString suffix = QString::number(number++);
        if (suffix.size() >= limit)
            return -1;
        // Example, with a limit of 10: "Summertime" refused already fills the limit, so the
        // candidates go on as "Summertim2", "Summertim3", and at ten "Summerti10".
        candidate = name.left(limit - suffix.size()) + suffix;
    }
}

PhotoImport::PhotoImport(ProjectSession& session, QWidget* dialogParent)
    : QObject(dialogParent), session_(session), dialogParent_(dialogParent)
{
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &PhotoImport::tick);
}

PhotoImport::~PhotoImport()
{
    // A run still going when this object is destroyed gets its undo macro closed.
    if (running_)
        session_.undoStack().endMacro();
    delete progress_;
}

void PhotoImport::addFolderSteps(std::vector<Step>& steps, const QStringList& folders)
{
    for (const QString& folder : folders) {
        Step step;
        step.files = importedFiles(folder);
        if (step.files.isEmpty())
            continue;
        step.newSlideshow = folderSlideshowName(folder);
        steps.push_back(std::move(step));
    }
}

void PhotoImport::importFolders(const QStringList& folders)
{
    std::vector<Step> steps;
    addFolderSteps(steps, folders);
    start(std::move(steps));
}

void PhotoImport::importPhotos(const QStringList& paths)
{
    QStringList folders;
    Step loose;
    // The loose files get their slideshow's name only when their step begins, after the folder
    // steps before them have added theirs.
    loose.nextFreeName = true;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir())
            folders.append(info.absoluteFilePath());
        else if (info.isFile())
            loose.files.append(info.absoluteFilePath());
    }
    std::vector<Step> steps;
    addFolderSteps(steps, folders);
    if (!loose.files.isEmpty())
        steps.push_back(std::move(loose));
    start(std::move(steps));
}

void PhotoImport::addFiles(int slideshow, const QStringList& files)
{
    Step step;
    step.target = slideshow;
    step.files = files;
    start({std::move(step)});
}

void PhotoImport::start(std::vector<Step> steps)
{
    overLimit_ = false;
    // A call made while a run is going is dropped without a finished signal of its own; an empty
    // list finishes at once.
    if (running_ || steps.empty()) {
        if (!running_)
            emit finished();
        return;
    }
    steps_ = std::move(steps);
    current_ = 0;
    done_ = 0;
    total_ = 0;
    // The total counts every file, loose ones that may not be pictures included; batchRead
    // likewise counts files handled, not photos added, so the bar reaches it.
    for (const Step& step : steps_)
        total_ += int(step.files.size());
    running_ = true;
    session_.undoStack().beginMacro(tr("Add photos"));
    QApplication::setOverrideCursor(Qt::BusyCursor);
    progress_ = new QProgressDialog(dialogParent_);
    progress_->setObjectName(QStringLiteral("Dialog"));
    progress_->setWindowTitle(tr("Adding photos"));
    progress_->setWindowModality(Qt::WindowModal);
    // The dialog appears only if the run lasts over half a second; it neither closes nor resets by
    // itself, since finish deletes it.
    progress_->setMinimumDuration(500);
    progress_->setRange(0, total_);
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    progress_->setLabelText(tr("Adding photos: %1 of %2").arg(0).arg(total_));
    timer_.start();
}

bool PhotoImport::beginStep(Step& step)
{
    step.started = true;
    // The next free name is asked for here, so it accounts for the slideshows that earlier steps
    // of this run added.
    if (step.nextFreeName)
        step.newSlideshow = QString::fromStdString(session_.project().nextSlideshowName());
    if (step.newSlideshow.isEmpty())
        return session_.project().slideshow(step.target) != nullptr;
    step.target = addFolderSlideshow(session_, step.newSlideshow);
    return step.target >= 0;
}

void PhotoImport::endStep(Step& step)
{
    if (step.newSlideshow.isEmpty() || step.target < 0)
        return;
    const Slideshow* show = session_.project().slideshow(step.target);
    if (show == nullptr)
        return;
    // A folder whose files all failed to read, or a run stopped before any were added, leaves an
    // empty slideshow, which is removed again.
    if (show->photoCount() > 0)
        session_.addDefaultMusic(step.target);
    else
        session_.removeSlideshow(step.target);
}

void PhotoImport::tick()
{
    // A batch is read on a worker at a time; the window's thread only adds what it read.
    if (reading_)
        return;
    // A cancel is seen only here, so one pressed while a batch is read takes effect at the tick
    // after that batch comes back.
    const bool cancelled = progress_ != nullptr && progress_->wasCanceled();
    if (cancelled || current_ >= steps_.size()) {
        settle(cancelled);
        return;
    }
    Step& step = steps_[current_];
    if (!step.started && !beginStep(step)) {
        settle(true); // no slideshow could be added: the model said why
        return;
    }
    // Example: 20 files with a batch size of 8 go out as files 0-7, 8-15 and 16-19.
    const int end = std::min(int(step.files.size()), step.next + batch_);
    std::vector<std::string> paths;
    for (int i = step.next; i < end; ++i)
        paths.push_back(step.files[i].toStdString());
    step.next = end;
    // An empty batch is reached only by a step with no files, such as addFiles with an empty list;
    // batchRead ends the other steps.
    if (paths.empty()) {
        endStep(step);
        ++current_;
        return;
    }
    reading_ = true;
    timer_.stop(); // until the batch is read
    // The worker gets its own copy of the paths; the QPointer lets the queued call drop the result
    // when this object was destroyed meanwhile.
    QPointer<PhotoImport> self(this);
    QThreadPool::globalInstance()->start([self, paths] {
        auto read = std::make_shared<std::vector<PhotoItem>>();
        for (const std::string& path : paths)
            if (std::optional<PhotoItem> photo = Slideshow::preparePhoto(path))
                read->push_back(std::move(*photo));
        const int count = int(paths.size());
        QMetaObject::invokeMethod(
            qApp,
            [self, read, count] {
                if (self)
                    self->batchRead(*read, count);
            },
            Qt::QueuedConnection);
    });
}

void PhotoImport::batchRead(const std::vector<PhotoItem>& photos, int files)
{
    reading_ = false;
    if (!running_ || current_ >= steps_.size())
        return;
    Step& step = steps_[current_];
    // done_ counts files, so unreadable ones move the progress too.
    done_ += files;
    bool over = false;
    if (!photos.empty())
        session_.addPreparedPhotos(step.target, photos, &over);
    if (over) {
        overLimit_ = true;
        settle(true);
        return;
    }
    if (step.next >= int(step.files.size())) {
        endStep(step);
        ++current_;
    }
    // A modal progress dialog lets events run while it is set; the next batch starts only after.
    if (progress_ != nullptr) {
        progress_->setValue(done_);
        progress_->setLabelText(tr("Adding photos: %1 of %2").arg(done_).arg(total_));
    }
    // Events run during setValue can end the run, so the timer restarts only if it is still going.
    if (running_)
        timer_.start();
}

void PhotoImport::settle(bool stopped)
{
    // Only a stop can leave a begun step open; after a full run current_ is past the last step.
    if (stopped && current_ < steps_.size() && steps_[current_].started)
        endStep(steps_[current_]);
    finish();
}

void PhotoImport::finish()
{
    timer_.stop();
    running_ = false;
    // Closing the macro makes all the run added one undo step, after a cancel or the limit as
    // well.
    session_.undoStack().endMacro();
    QApplication::restoreOverrideCursor();
    delete progress_;
    progress_ = nullptr;
    steps_.clear();
    if (overLimit_)
        prompt().message(dialogParent_, tr("Message"),
                         tr("Add too many images then output disk can contain!"),
                         Prompt::Icon::Warning);
    emit finished();
}

} // namespace pictavo
