#pragma once

// The storyboard of the Effects page: the photos of one slideshow side by side in a strip of
// cells of 138 x 100, each with the photo's thumbnail, the cover of the transition that leads
// into it, its transition and display times, its start time and its number. The user selects
// photos (click, Shift, Ctrl, Ctrl+A), edits the two times in place, deletes photos, drags them
// into another order, drops transitions from the transition list on them and applies the
// effect commands of the two context menus. Every change goes through the session's commands;
// after an edit of a time or a deletion the owner is told with the timing-edited message.
//
// Only the visible cells are painted and only their thumbnails are asked for, so a slideshow
// of hundreds of photos scrolls as smoothly as a short one.

#include "effects/effect_catalogue.h"
#include "model/item_id.h"

#include <QFont>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

class QLineEdit;
class QMenu;
class QMimeData;
class QScrollBar;

namespace pictavo {

class ProjectSession;
class TransitionSettings;

class StoryboardView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCellWidth = 138;
    static constexpr int kCellHeight = 100;

    // Where the four texts of a cell stand, and the font they are written in: the boxes are
    // measured with the font so that the widest number, time and start time show whole, and
    // the font is made smaller only when they would not fit in the cell.
    struct CellTexts {
        QFont font;
        QRect index;
        QRect transition;
        QRect display;
        QRect start;
    };
    static CellTexts fitCellTexts(QFont font);
    const CellTexts& cellTexts() const { return texts_; }

    // The owner receives the timing-edited message (the parent widget when null).
    StoryboardView(ProjectSession& session, QWidget* parent = nullptr, QObject* owner = nullptr);
    ~StoryboardView() override;

    // Shows the photos of a slideshow (-1: only empty cells); the selection and the scroll
    // position start afresh.
    void attachSlideshow(int index);
    int slideshow() const { return slideshow_; }
    // Reloads the pictures when the slideshow is the attached one (photos edited or turned).
    void refreshPictures(int slideshow);

    // The effect commands on the selected photos (selectedOnly) or on every photo of the
    // attached slideshow. False when there was nothing to change.
    bool applyImageEffectMode(bool selectedOnly, ImageEffectMode mode);
    bool applyDisplaySeconds(bool selectedOnly, int seconds);
    bool applyTransition(bool selectedOnly, const TransitionSettings& transition);
    bool applyTransitionSeconds(bool selectedOnly, int seconds);

    // Cells: max(photos, visible) + 2, with visible = width / 138 + 1.
    int visibleCellCount() const;
    int cellCount() const;
    int photoCount() const;
    int firstVisible() const { return firstVisible_; }
    void setFirstVisible(int cell);
    QScrollBar* scrollBar() const { return scrollBar_; }

    // The selected photos in slideshow order, and selecting as a click would.
    std::vector<int> selectedPhotos() const;
    void selectPhotos(const std::vector<int>& photos);
    void selectAll();
    void clearSelection();

    // The in-place editor of a time of one photo; commitEdit ends it as Enter would.
    void editDisplaySeconds(int photo);
    void editTransitionSeconds(int photo);
    QLineEdit* editor() const { return editor_; }
    void commitEdit();
    void cancelEdit();

    // Removes the selected photos; when none is left, the slideshow goes too.
    void deleteSelected();
    // Every photo of the slideshow gets a random motion, or no motion.
    void randomizeImageEffects();
    void removeImageEffects();
    // Every photo of the slideshow gets its own random transition.
    void randomizeTransitions();

    // Where a point of the widget falls: the cell and whether it is on the transition part.
    int cellAt(const QPoint& pos) const;
    bool onTransitionPart(const QPoint& pos) const;
    // The rectangle of a cell on screen (empty when the cell is scrolled out of sight).
    QRect cellRect(int cell) const;

    // The texts of the tooltip over a point ("" over an empty cell).
    QString toolTipAt(const QPoint& pos) const;
    // The context menu for a point (the transition menu over the transition part of a photo,
    // the picture menu over the rest, none over an empty cell); the photo under the point is
    // selected alone first unless it is selected already.
    QMenu* prepareMenu(const QPoint& pos);
    QMenu* transitionMenu() const { return transitionMenu_; }
    QMenu* pictureMenu() const { return pictureMenu_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The context menu's Preview: play the transition that leads into this photo.
    void previewRequested(int photo);

protected:
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum class EditState { None, DisplaySeconds, TransitionSeconds };

    // Runs a session command on the selected photos or on all; false when there are none.
    bool applyToPhotos(bool selectedOnly,
                       const std::function<void(const std::vector<int>&)>& command);
    void rebuild(bool keepPlace);
    void updateScrollBar();
    void clickCell(int cell, Qt::KeyboardModifiers modifiers);
    void startEdit(EditState state, int photo);
    QRect textRect(EditState state, int cell) const;
    void notifyOwner();
    void paintCell(QPainter& painter, int cell, const QRect& box);
    void startDrag();
    void trackDrag(const QPoint& pos, bool transition);
    void endDragFeedback();
    void autoScroll();
    bool movePhotosTo(const std::vector<int>& photos, int target, bool before);
    void thumbnailArrived(const QString& path, QSize box);
    void slideshowsChanged();

    ProjectSession& session_;
    QPointer<QObject> owner_;
    int slideshow_ = -1;
    int firstVisible_ = 0;
    // One flag per photo, and the anchor range of Shift clicks.
    std::vector<bool> selected_;
    // The photos of the cells as of the last rebuild.
    std::vector<ItemId> ids_;
    int anchorFirst_ = -1;
    int anchorLast_ = -1;
    QScrollBar* scrollBar_ = nullptr;
    QMenu* transitionMenu_ = nullptr;
    QMenu* pictureMenu_ = nullptr;
    int menuPhoto_ = -1;

    EditState editState_ = EditState::None;
    int editPhoto_ = -1;
    QString textBefore_;
    QLineEdit* editor_ = nullptr;

    // Pointer feedback: the cell whose transition box is highlighted, the drop position bar.
    int highlighted_ = -1;
    int dropCell_ = -1;
    bool dropBefore_ = true;
    QPoint pressPos_;
    int pressCell_ = -1;
    int lastPressCell_ = -1;
    bool pressOnSelected_ = false;
    int scrollDirection_ = 0;
    QTimer scrollTimer_;
    CellTexts texts_;
};

} // namespace pictavo
