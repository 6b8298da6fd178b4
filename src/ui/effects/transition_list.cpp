#include "ui/effects/transition_list.h"

#include "ui/effects/image_line_data.h"

#include <QMimeData>
#include <QMouseEvent>

namespace pictavo {

TransitionList::TransitionList(QWidget* parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("transitionList"));
    setAccessibleName(tr("Transitions"));
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    // The arrow keys move the selection first and the current item after it.
    connect(this, &QListWidget::currentRowChanged, this, [this] {
        if (!pressing_)
            emit picked();
    });
}

int TransitionList::pickedPosition() const
{
    const QListWidgetItem* item = currentItem();
    return item != nullptr && item->isSelected() ? row(item) : -1;
}

QStringList TransitionList::mimeTypes() const
{
    return {QString::fromLatin1(kTransitionEffectMimeType)};
}

QMimeData* TransitionList::mimeData(const QList<QListWidgetItem*>& items) const
{
    if (items.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kTransitionEffectMimeType),
                  encodeTransitionEffectData(row(items.front())));
    return data;
}

void TransitionList::mousePressEvent(QMouseEvent* event)
{
    // The view makes the item current before it selects it: the pick is reported once the
    // press has selected it, also when it was the current item already.
    pressing_ = true;
    QListWidget::mousePressEvent(event);
    pressing_ = false;
    if (itemAt(event->position().toPoint()) != nullptr)
        emit picked();
}

} // namespace pictavo
