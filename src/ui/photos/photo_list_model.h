#pragma once

// The photos of one slideshow as a list model for the thumbnail view: the thumbnail at the
// chosen size as the decoration (the placeholder until the thumbnail service has made the real
// one), the file name as the label when names are shown. Thumbnails are asked for when the
// view asks for an item (visible items first); the rest are asked for ahead, a few at a time.
// Dragging items carries their rows in the "ThumbnailClipbrd" format; a drop moves them before
// the photo under the pointer through the session. Dropped files are handed to the page.

#include "model/item_id.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPixmap>
#include <QSize>
#include <QStringList>
#include <QTimer>
#include <vector>

#include <functional>

namespace pictavo {

class ProjectSession;

// The MIME type of dragged thumbnails.
inline constexpr const char* kThumbnailMimeType = "application/x-pictavo-ThumbnailClipbrd";

class PhotoListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit PhotoListModel(ProjectSession& session, QObject* parent = nullptr);

    // Shows another slideshow (-1: none); the waiting thumbnails of the old one are cancelled.
    void setSlideshow(int slideshow);
    int slideshow() const { return slideshow_; }
    void setThumbnailSize(QSize box);
    QSize thumbnailSize() const { return box_; }
    // Device pixels per logical pixel of the screen the list is on: thumbnails are made with
    // that many more pixels, so that they stay sharp on high-density screens.
    void setPixelRatio(qreal ratio);
    qreal pixelRatio() const { return ratio_; }
    void setShowFileNames(bool show);
    bool showFileNames() const { return showNames_; }
    // Rebuilds the rows from the slideshow.
    void reload();
    // Settings or pictures of these rows changed: only they are told to the view (a changed
    // picture is asked for again).
    void photosChanged(const QList<int>& rows);
    // Photos were added to the shown slideshow: appended rows keep the view where it is.
    void photosAdded(int first, int count);
    // The photo a row shows as of the last rebuild (0 outside the rows): views keep their
    // selection by photo across changes.
    ItemId photoAt(int row) const { return row >= 0 && row < int(ids_.size()) ? ids_[row] : 0; }
    // How many rows show their real thumbnail (tests, benchmarks).
    int thumbnailsShown() const;
    bool thumbnailShown(int row) const { return pixmaps_.contains(pathAt(row)); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

signals:
    // Files or folders dropped from outside the program.
    void filesDropped(const QStringList& paths);
    // Every row shows its real thumbnail.
    void allThumbnailsShown();

private:
    QString pathAt(int row) const;
    std::vector<ItemId> ids_;
    void thumbnailReady(const QString& path, QSize box, const QImage& image);
    void requestAhead();
    const QPixmap& placeholder() const;
    // The box thumbnails are asked for in device pixels, and the pixmap of one.
    QSize decodeBox() const;
    QPixmap pixmapOf(const QImage& image) const;
    void restartGroup();
    // Cancels the waiting thumbnails, makes the change (box or pixel ratio) and asks for every
    // thumbnail again.
    void remakeThumbnails(const std::function<void()>& change);

    ProjectSession& session_;
    int slideshow_ = -1;
    int group_ = 0;
    QString samplePath_;
    QSize box_{80, 60};
    qreal ratio_ = 1.0;
    bool showNames_ = false;
    int rows_ = 0;
    QStringList paths_;
    mutable QHash<QString, QPixmap> pixmaps_;
    mutable QPixmap placeholder_;
    QTimer ahead_;
    int aheadNext_ = 0;
};

} // namespace pictavo
