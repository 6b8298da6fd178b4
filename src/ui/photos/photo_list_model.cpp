/*
 * Serves the photos of one slideshow to a list view as thumbnails made by the session's
 * ThumbnailService. Rows mirror the slideshow in paths_ and ids_; pixmaps already made are kept by
 * path, and requests carry group_, which is cancelled and replaced whenever the slideshow, box or
 * pixel ratio changes. data asks for the rows a view shows, a zero-interval timer asks for the
 * others ahead in batches, and thumbnailReady fills rows as pictures arrive. Drags carry the
 * slideshow and row numbers and drops move photos through the session; dropped local files go out
 * through filesDropped.
 */
#include "ui/photos/photo_list_model.h"

#include "core/app_paths.h"
#include "model/project.h"
#include "session/project_session.h"

#include <QDataStream>
#include <QFileInfo>
#include <QIODevice>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <functional>

namespace pictavo {

namespace {

// Groups of the thumbnail service that belong to this view: one per filling of the list.
int nextGroup()
{
    // Shared by every model, so two views never get the same group; the first one is 1001.
    static int group = 1000;
    return ++group;
}

// How many thumbnails are asked for ahead per timer tick.
constexpr int kAheadBatch = 24;

} // namespace

PhotoListModel::PhotoListModel(ProjectSession& session, QObject* parent)
    : QAbstractListModel(parent), session_(session), group_(nextGroup()),
      samplePath_(QString::fromStdString(applicationFolder()) + QStringLiteral("/menu_pic/0.jpg"))
{
    connect(&session_.thumbnails(), &ThumbnailService::thumbnailReady, this,
            &PhotoListModel::thumbnailReady);
    ahead_.setInterval(0);
    connect(&ahead_, &QTimer::timeout, this, &PhotoListModel::requestAhead);
}

void PhotoListModel::restartGroup()
{
    session_.thumbnails().cancelGroup(group_);
    group_ = nextGroup();
}

void PhotoListModel::setSlideshow(int slideshow)
{
    // The group is kept when the same slideshow is set again, so its requests still under way stay
    // useful.
    if (slideshow != slideshow_)
        restartGroup();
    slideshow_ = slideshow;
    reload();
}

void PhotoListModel::setThumbnailSize(QSize box)
{
    if (box != box_)
        remakeThumbnails([&] { box_ = box; });
}

void PhotoListModel::setPixelRatio(qreal ratio)
{
    // The ratio is held to 1..4, which also keeps qFuzzyCompare away from zero.
    ratio = std::clamp(ratio, 1.0, 4.0);
    if (!qFuzzyCompare(ratio, ratio_))
        remakeThumbnails([&] { ratio_ = ratio; });
}

void PhotoListModel::remakeThumbnails(const std::function<void()>& change)
{
    restartGroup();
    // The change comes after the old group is cancelled; thumbnailReady also drops pictures whose
    // box no longer matches.
    change();
    // Every picture was made for the old box or screen.
    placeholder_ = QPixmap();
    pixmaps_.clear();
    reload();
}

QSize PhotoListModel::decodeBox() const
{
    // Pictures are decoded in device pixels: a 96x72 box at ratio 1.5 asks for 144x108.
    return QSize(qRound(box_.width() * ratio_), qRound(box_.height() * ratio_));
}

QPixmap PhotoListModel::pixmapOf(const QImage& image) const
{
    QPixmap pixmap = QPixmap::fromImage(image);
    // With the ratio set, that 144x108 pixmap draws in the view's 96x72 logical box.
    pixmap.setDevicePixelRatio(ratio_);
    return pixmap;
}

void PhotoListModel::setShowFileNames(bool show)
{
    showNames_ = show;
    // Only the text changes; no picture is asked for again.
    if (rows_ > 0)
        emit dataChanged(index(0), index(rows_ - 1), {Qt::DisplayRole});
}

void PhotoListModel::reload()
{
    beginResetModel();
    paths_.clear();
    ids_.clear();
    if (const Slideshow* show = session_.project().slideshow(slideshow_)) {
        for (int i = 0; i < show->photoCount(); ++i) {
            paths_.append(QString::fromStdString(show->photo(i)->workingPath));
            ids_.push_back(show->photo(i)->id);
        }
    }
    rows_ = int(paths_.size());
    // Pictures no longer listed are let go; the service's cache keeps what it made.
    QHash<QString, QPixmap> kept;
    for (const QString& path : paths_) {
        auto found = pixmaps_.constFind(path);
        if (found != pixmaps_.constEnd())
            kept.insert(path, found.value());
    }
    pixmaps_ = std::move(kept);
    endResetModel();
    // Prefetching starts again from the first row.
    aheadNext_ = 0;
    if (rows_ > 0)
        ahead_.start();
    else
        ahead_.stop();
}

void PhotoListModel::photosAdded(int first, int count)
{
    const Slideshow* show = session_.project().slideshow(slideshow_);
    // Only photos appended at the end that make up the slideshow's new count are inserted as rows;
    // any other change reloads. Example: with 10 rows, photosAdded(10, 3) needs 13 photos in the
    // slideshow.
    if (show == nullptr || first != rows_ || first + count != show->photoCount()) {
        reload();
        return;
    }
    beginInsertRows(QModelIndex(), first, first + count - 1);
    for (int i = first; i < first + count; ++i) {
        paths_.append(QString::fromStdString(show->photo(i)->workingPath));
        ids_.push_back(show->photo(i)->id);
    }
    rows_ = int(paths_.size());
    endInsertRows();
    // A running prefetch goes on into the new rows, since each tick reads rows_ afresh; otherwise
    // it starts at the first new row.
    if (!ahead_.isActive()) {
        aheadNext_ = first;
        ahead_.start();
    }
}

void PhotoListModel::photosChanged(const QList<int>& rows)
{
    const Slideshow* show = session_.project().slideshow(slideshow_);
    // A changed row count means rows moved or went, so the list is reloaded.
    if (show == nullptr || show->photoCount() != rows_) {
        reload();
        return;
    }
    for (int row : rows) {
        const PhotoItem* photo = show->photo(row);
        if (photo == nullptr)
            continue;
        if (photo->id != photoAt(row)) {
            reload(); // the rows no longer show the photos they did
            return;
        }
        // The picture may be another file now, or the same file rewritten.
        pixmaps_.remove(paths_.at(row));
        paths_[row] = QString::fromStdString(photo->workingPath);
        // The pixmap is dropped under both the old and the new path, so the row asks the service
        // again.
        pixmaps_.remove(paths_.at(row));
        emit dataChanged(index(row), index(row));
    }
}

QString PhotoListModel::pathAt(int row) const
{
    return row >= 0 && row < rows_ ? paths_.at(row) : QString();
}

int PhotoListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int PhotoListModel::thumbnailsShown() const
{
    // A path listed in several rows counts once per row.
    return int(std::count_if(paths_.begin(), paths_.end(),
                             [this](const QString& path) { return pixmaps_.contains(path); }));
}

const QPixmap& PhotoListModel::placeholder() const
{
    if (placeholder_.isNull()) {
        // The sample picture fitted on white; until it is made, plain white.
        const QImage image =
            const_cast<ProjectSession&>(session_).thumbnails().request(samplePath_, decodeBox(), 0);
        if (image.isNull()) {
            QPixmap white(box_);
            white.fill(Qt::white);
            // The white pixmap is cached as well, so the sample is not asked for again here; when
            // the service delivers it, thumbnailReady replaces the white.
            return placeholder_ = white, placeholder_;
        }
        placeholder_ = pixmapOf(image);
    }
    return placeholder_;
}

QVariant PhotoListModel::data(const QModelIndex& index, int role) const
{
    const QString path = pathAt(index.row());
    if (path.isEmpty())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        if (!showNames_)
            return QVariant();
        // The text shown is the photo's displayName, not the file path.
        if (const Slideshow* show = session_.project().slideshow(slideshow_))
            if (const PhotoItem* photo = show->photo(index.row()))
                return QString::fromStdString(photo->displayName);
        return QVariant();
    case Qt::ToolTipRole:
        if (session_.turning(photoAt(index.row())))
            return tr("%1 (turning...)").arg(QFileInfo(path).fileName());
        return QFileInfo(path).fileName();
    case Qt::DecorationRole: {
        // A photo whose turned copy is being written shows the placeholder until it is there.
        if (session_.turning(photoAt(index.row())))
            return placeholder();
        auto found = pixmaps_.constFind(path);
        if (found != pixmaps_.constEnd())
            return found.value();
        const QImage image = const_cast<ProjectSession&>(session_).thumbnails().request(
            path, decodeBox(), group_, ThumbnailService::Priority::Visible);
        if (!image.isNull()) {
            const QPixmap pixmap = pixmapOf(image);
            pixmaps_.insert(path, pixmap);
            return pixmap;
        }
        return placeholder();
    }
    default:
        return QVariant();
    }
}

void PhotoListModel::requestAhead()
{
    // At most 24 rows are looked at per tick, so a long list is asked for over several ticks.
    const int end = std::min(rows_, aheadNext_ + kAheadBatch);
    for (; aheadNext_ < end; ++aheadNext_) {
        const QString& path = paths_.at(aheadNext_);
        if (pixmaps_.contains(path))
            continue;
        const QImage image = session_.thumbnails().request(path, decodeBox(), group_,
                                                           ThumbnailService::Priority::Ahead);
        if (!image.isNull())
            thumbnailReady(path, decodeBox(), image);
    }
    if (aheadNext_ >= rows_)
        ahead_.stop();
}

void PhotoListModel::thumbnailReady(const QString& path, QSize box, const QImage& image)
{
    // Pictures made for another box or ratio are ignored.
    if (box != decodeBox())
        return;
    // The sample becomes the placeholder only when no listed photo uses the same file; every row
    // is refreshed, since any of them may show it.
    if (path == samplePath_ && !paths_.contains(path)) {
        placeholder_ = pixmapOf(image);
        if (rows_ > 0)
            emit dataChanged(index(0), index(rows_ - 1), {Qt::DecorationRole});
        return;
    }
    bool listed = false;
    for (int row = 0; row < rows_; ++row) {
        if (paths_.at(row) != path)
            continue;
        // The same file can appear in several rows: its pixmap is stored once and each such row is
        // refreshed.
        if (!listed)
            pixmaps_.insert(path, pixmapOf(image));
        listed = true;
        emit dataChanged(index(row), index(row), {Qt::DecorationRole});
    }
    // The size test is a quick check before counting every row.
    if (listed && int(pixmaps_.size()) >= rows_ && thumbnailsShown() == rows_)
        emit allThumbnailsShown();
}

Qt::ItemFlags PhotoListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

Qt::DropActions PhotoListModel::supportedDropActions() const
{
    return Qt::MoveAction | Qt::CopyAction;
}

Qt::DropActions PhotoListModel::supportedDragActions() const
{
    return Qt::MoveAction;
}

QStringList PhotoListModel::mimeTypes() const
{
    return {QString::fromLatin1(kThumbnailMimeType), QStringLiteral("text/uri-list")};
}

QMimeData* PhotoListModel::mimeData(const QModelIndexList& indexes) const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    QList<int> rows;
    for (const QModelIndex& index : indexes)
        if (index.isValid() && !rows.contains(index.row()))
            rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    // The slideshow index travels with the rows so a drop into another slideshow's list is
    // refused.
    stream << qint32(slideshow_) << rows;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kThumbnailMimeType), bytes);
    return data;
}

bool PhotoListModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                                     const QModelIndex&) const
{
    return data != nullptr &&
           (data->hasFormat(QString::fromLatin1(kThumbnailMimeType)) || data->hasUrls());
}

bool PhotoListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                  const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    if (!data->hasFormat(QString::fromLatin1(kThumbnailMimeType))) {
        // Drops from outside keep only local files; whoever handles filesDropped adds them.
        QStringList paths;
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                paths.append(url.toLocalFile());
        if (!paths.isEmpty())
            emit filesDropped(paths);
        return !paths.isEmpty();
    }
    QByteArray bytes = data->data(QString::fromLatin1(kThumbnailMimeType));
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    qint32 from = -1;
    QList<int> rows;
    stream >> from >> rows;
    // Refused: unreadable data, rows from another slideshow, or no rows at all.
    if (stream.status() != QDataStream::Ok || from != slideshow_ || rows.isEmpty())
        return false;
    // Every dragged row must be one the list still has.
    for (int r : rows)
        if (r < 0 || r >= rows_)
            return false;
    // Dropped on a photo: before it (on a dragged photo: nowhere). Between photos: before the
    // next one. Behind the last: to the end.
    int insertion = parent.isValid() ? parent.row() : row;
    if (parent.isValid() && rows.contains(insertion))
        return false;
    // Example: a drop on the empty area below the last of 8 photos comes with row -1 and becomes
    // insertion 8, the end.
    if (insertion < 0 || insertion > rows_)
        insertion = rows_;
    session_.movePhotosTo(slideshow_, std::vector<int>(rows.begin(), rows.end()), insertion);
    // The view must not take the dragged rows out afterwards: the move is done.
    return false;
}

} // namespace pictavo
