#include "ui/effects/storyboard_view.h"

#include "effects/effect_catalogue.h"
#include "session/project_session.h"

#include <QPixmap>
#include <algorithm>

namespace pictavo {

namespace {

const QSize kThumbnail(80, 60);
constexpr int kStoryboardGroup = 0x5B;

QString itemText(const PhotoItem& photo)
{
    const PhotoEffect& effect = photo.settings.effect;
    // The photo time first, then the transition leading in with its time.
    return QStringLiteral("%1 s · %2 %3 s")
        .arg(effect.displaySeconds)
        .arg(QString::fromStdString(transitionName(effect.transitionType())))
        .arg(effect.transitionSeconds);
}

} // namespace

StoryboardView::StoryboardView(ProjectSession& session, QWidget* parent)
    : QListWidget(parent), session_(session)
{
    setObjectName(QStringLiteral("storyboard"));
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setMovement(QListView::Static);
    setIconSize(kThumbnail);
    setUniformItemSizes(true);
    setGridSize(QSize(168, 100));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setTextElideMode(Qt::ElideMiddle);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(&session_.thumbnails(), &ThumbnailService::thumbnailReady, this,
            &StoryboardView::thumbnailArrived);
    connect(&session_, &ProjectSession::photosChanged, this, [this](int index) {
        if (index == slideshow_)
            refreshTexts();
    });
    connect(&session_, &ProjectSession::photosReset, this, [this](int index) {
        if (index == slideshow_)
            showSlideshow(index);
    });
    connect(&session_, &ProjectSession::photosRemoved, this, [this](int index) {
        if (index == slideshow_)
            showSlideshow(index);
    });
    connect(&session_, &ProjectSession::photosMoved, this, [this](int index) {
        if (index == slideshow_)
            showSlideshow(index);
    });
    connect(&session_, &ProjectSession::photosAdded, this, [this](int index) {
        if (index == slideshow_)
            showSlideshow(index);
    });
    connect(&session_, &ProjectSession::projectReset, this, [this] { showSlideshow(-1); });
}

void StoryboardView::showSlideshow(int index)
{
    session_.thumbnails().cancelGroup(kStoryboardGroup);
    clear();
    const Slideshow* show = session_.project().slideshow(index);
    slideshow_ = show ? index : -1;
    if (show == nullptr)
        return;
    for (int i = 0; i < show->photoCount(); ++i) {
        const PhotoItem& photo = *show->photo(i);
        auto* item = new QListWidgetItem(itemText(photo), this);
        const QString path = QString::fromStdString(photo.workingPath);
        item->setData(Qt::UserRole, path);
        item->setToolTip(QStringLiteral("%1\n%2").arg(
            QString::fromStdString(photo.displayName),
            QString::fromStdString(imageEffectName(photo.settings.effect.imageEffectId))));
        const QImage thumbnail = session_.thumbnails().request(path, kThumbnail, kStoryboardGroup);
        if (!thumbnail.isNull())
            item->setIcon(QPixmap::fromImage(thumbnail));
    }
}

void StoryboardView::refreshTexts()
{
    const Slideshow* show = session_.project().slideshow(slideshow_);
    if (show == nullptr || show->photoCount() != count()) {
        showSlideshow(slideshow_);
        return;
    }
    for (int i = 0; i < count(); ++i)
        item(i)->setText(itemText(*show->photo(i)));
}

std::vector<int> StoryboardView::selectedPhotos() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void StoryboardView::thumbnailArrived(const QString& path, QSize box, const QImage& image)
{
    if (box != kThumbnail)
        return;
    for (int i = 0; i < count(); ++i) {
        if (item(i)->data(Qt::UserRole).toString() == path)
            item(i)->setIcon(QPixmap::fromImage(image));
    }
}

} // namespace pictavo
