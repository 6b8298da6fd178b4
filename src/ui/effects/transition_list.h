#pragma once

// The transitions of the Effects page in picking order ("Random" first), each with its cover
// picture. A click with either button or a move with the arrow keys picks a transition (the
// page previews it); dragging an item onto the storyboard gives the photo under the pointer
// that transition ("TransitionEffect" data: the picking position).

#include <QListWidget>

namespace pictavo {

class TransitionList : public QListWidget {
    Q_OBJECT
public:
    explicit TransitionList(QWidget* parent = nullptr);

    // The picking position of the selected item, or -1.
    int pickedPosition() const;

signals:
    // The user picked a transition (also when it was already the current one).
    void picked();

protected:
    QStringList mimeTypes() const override;
    // Dragged transitions are copies: a drop never takes an item out of the list.
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool pressing_ = false;
};

} // namespace pictavo
