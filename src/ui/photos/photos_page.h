#pragma once

// The Photos page: the project tree, the tool buttons of slideshows and photos, the photos of
// the current slideshow as thumbnails or as a detail list, and the total duration. Every change
// goes through the project session.

#include "session/project_session.h"
#include "ui/main_window/page.h"

#include <QPointer>

#include <functional>
#include <vector>

class QLabel;
class QListView;
class QMenu;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace pictavo {

class PhotoImport;
class PhotoListModel;
class ProjectTree;

class PhotosPage : public Page {
    Q_OBJECT
public:
    enum class ViewMode { Thumbnails = 0, Details = 1 };

    explicit PhotosPage(ProjectSession& session, QWidget* parent = nullptr);
    ~PhotosPage() override;

    void pageShown() override;
    void projectReplaced() override;
    void refreshTotalDuration() override;
    void refreshSlideshowTree() override;
    void showFirstUseHint() override;
    void hideFirstUseHint();
    bool importPhotos(const QStringList& paths) override;

    // The commands of the buttons and menus.
    void importFromFolders();
    void importFolders(const QStringList& folders);
    void addSlideshowWithPhotos();
    void deleteSlideshow();
    void addPhotos();
    void addFiles(const QStringList& paths);
    void deleteSelectedPhotos();
    void movePhoto(bool up);
    void arrange(PhotoOrder order);
    void rotateSelected(bool left);
    void setViewMode(ViewMode mode);
    void setThumbnailSizeIndex(int index);
    void setShowFileNames(bool show);
    void resetImageEffect();
    void randomizeImageEffect();
    void randomizeTransition();
    void setAsMenuThumbnail();
    // Files and folders dropped from outside: files go to the current slideshow (a new one
    // when there is none), folders are imported.
    void dropPaths(const QStringList& paths);

    // The selected photos of the shown view, ascending.
    std::vector<int> selectedPhotos() const;
    void selectPhotos(const std::vector<int>& rows);
    // The selection by photo: it follows the photos when rows move, and a removed photo leaves
    // none behind.
    std::vector<ItemId> selectedPhotoIds() const;
    void selectPhotoIds(const std::vector<ItemId>& photos);
    // The photo shown at the top of the view, and scrolling a photo back there.
    ItemId topPhoto() const;
    void scrollToTop(ItemId photo);
    bool busy() const;

    // The folder chooser of "Import Images From Folder" (the dialog by default; tests replace
    // it).
    // Asks for folders, starting in startFolder.
    using FolderChooser = std::function<QStringList(QWidget* parent, const QString& startFolder)>;
    void setFolderChooser(FolderChooser chooser) { chooseFolders_ = std::move(chooser); }

    ViewMode viewMode() const { return viewMode_; }
    ProjectTree* tree() const { return tree_; }
    QListView* thumbnailView() const { return thumbnails_; }
    QTreeWidget* detailView() const { return details_; }
    PhotoListModel* photoModel() const { return model_; }
    QLabel* totalDurationLabel() const { return duration_; }
    PhotoImport* importer() const { return import_; }
    QToolButton* toolButton(const QString& name) const;
    // The new user's hint while it shows.
    QWidget* firstUseHint() const { return hint_; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    QToolButton* addTool(const QString& icon, const QString& tip, QWidget* parent);
    void connectSession();
    void showCurrentSlideshow();
    void refreshDetails();
    void photosChanged(int slideshow);
    void photoRowsChanged(int slideshow, const QList<int>& rows);
    void photosTurned(int slideshow, int turned, int failed);
    static void fillDetailRow(QTreeWidgetItem& row, const PhotoItem& photo);
    // Opens the photo editor on the first selected photo.
    void editSelectedPhoto();
    void photoMenu(const QPoint& globalPos);
    void updateCommands();
    void afterRemoval();

    ProjectTree* tree_ = nullptr;
    QListView* thumbnails_ = nullptr;
    QTreeWidget* details_ = nullptr;
    QStackedWidget* views_ = nullptr;
    PhotoListModel* model_ = nullptr;
    QLabel* duration_ = nullptr;
    PhotoImport* import_ = nullptr;
    QList<QToolButton*> tools_;
    QPointer<QWidget> hint_;
    FolderChooser chooseFolders_;
    ViewMode viewMode_ = ViewMode::Thumbnails;
    int sizeIndex_ = 1;
    bool showNames_ = false;
    QString lastFolder_;
};

} // namespace pictavo
