#pragma once

// Adding many photos without freezing the window: the files go to the session a few at a time
// from a timer, with a progress dialog that shows the count and can be cancelled. One run is
// one undo step. Folders become slideshows named after them; the photo that takes the size
// estimate over the hard limit is taken out again and the run stops with a message.

#include "model/photo_item.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <vector>

class QProgressDialog;
class QWidget;

namespace pictavo {

class ProjectSession;

// The file extensions (small letters) a folder import takes.
bool isImportedPictureName(const QString& fileName);
// The files directly in a folder that an import takes, in name order.
QStringList importedFiles(const QString& folder);
// The slideshow name of a folder: its last component.
QString folderSlideshowName(const QString& folder);
// Adds a slideshow for a folder: the folder's name, then with "+" appended while it is
// refused, then (once "+" no longer fits in a slideshow name) with a number at the end inside
// the name's length. The index of the new slideshow, or -1 when none could be added.
int addFolderSlideshow(ProjectSession& session, const QString& name);

class PhotoImport : public QObject {
    Q_OBJECT
public:
    PhotoImport(ProjectSession& session, QWidget* dialogParent);
    ~PhotoImport() override;

    // Each folder with pictures becomes a new slideshow with the default music.
    void importFolders(const QStringList& folders);
    // Files added to an existing slideshow.
    void addFiles(int slideshow, const QStringList& files);
    // Folders and photo files given together (the command line, a drop on the window): each
    // folder with pictures becomes a slideshow named after it, the loose files one more
    // slideshow with the project's next free name; every new slideshow gets the default music.
    // One run, one undo step.
    void importPhotos(const QStringList& paths);

    bool running() const { return running_; }
    // Whether the last run stopped at the size limit.
    bool overLimit() const { return overLimit_; }
    // Files handled per timer tick at most (tests may make it small).
    void setBatchSize(int files) { batch_ = files; }

signals:
    void finished();

private:
    struct Step {
        QString newSlideshow;      // a folder's name, or empty for files added to target
        bool nextFreeName = false; // the new slideshow takes the project's next free name
        int target = -1;
        QStringList files;
        int next = 0;
        bool started = false;
    };
    // A step per folder with pictures, for a slideshow named after the folder.
    static void addFolderSteps(std::vector<Step>& steps, const QStringList& folders);
    void start(std::vector<Step> steps);
    void tick();
    // A batch of files read on a worker: the photos that are pictures, of so many files.
    void batchRead(const std::vector<PhotoItem>& photos, int files);
    // Ends the run; a slideshow begun for a folder is finished (or removed when empty).
    void settle(bool stopped);
    bool beginStep(Step& step);
    void endStep(Step& step);
    void finish();

    ProjectSession& session_;
    QPointer<QWidget> dialogParent_;
    QTimer timer_;
    std::vector<Step> steps_;
    std::size_t current_ = 0;
    QProgressDialog* progress_ = nullptr;
    int done_ = 0;
    int total_ = 0;
    int batch_ = 8;
    bool running_ = false;
    bool reading_ = false;
    bool overLimit_ = false;
};

} // namespace pictavo
