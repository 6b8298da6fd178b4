/*
 * Draws a slideshow's photos as a horizontally scrolled strip of fixed-size cells, each showing a
 * transition cover, a picture, an index and times. The user can select, retime, delete, reorder
 * and restyle the photos from the strip. Paint, pointer, key and drop handlers all turn pixels
 * into cells through firstVisible_. Every change goes through ProjectSession, whose photo and
 * slideshow signals rebuild or repaint the strip and keep slideshow_ naming the same slideshow.
 * Thumbnails are requested per cell while painting and repainted as they arrive. One hidden line
 * editor edits times in place and is committed or cancelled before scrolling, resizing, pressing
 * or rebuilding.
 */
#include "ui/effects/storyboard_view.h"

#include "core/app_events.h"
#include "effects/transition_settings.h"
#include "model/photo_item.h"
#include "session/project_session.h"
#include "ui/effects/image_line_data.h"

#include <QApplication>
#include <QDrag>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

namespace pictavo {

namespace {

constexpr int kCell = StoryboardView::kCellWidth;
constexpr int kCellHeight = StoryboardView::kCellHeight;
// The scroll bar sits below the cells at y 102 and is 16 pixels high, which makes the widget's
// fixed height 118. The cell separators stop at y 98.
constexpr int kScrollTop = 102;
constexpr int kScrollHeight = 16;
constexpr int kSeparatorBottom = 98;

// Places inside a cell, in cell coordinates: the picture spans x 54 to 133 and y 17 to 76; the
// cover spans x 6 to 45 and y 25 to 54.
const QRect kPictureBox(54, 17, 80, 60);
const QRect kCoverBox(6, 25, 40, 30);
// Everything left of the picture is the transition part of a cell.
constexpr int kTransitionPartWidth = 50;
// Where the texts of a cell start: the number above the cover, the transition time below it,
// the display time and the start time below the picture; the smallest font the cell falls
// back to when the texts would not fit otherwise.
constexpr int kIndexTop = 3;
constexpr int kTransitionTop = 58;
constexpr int kTimesTop = 79;
constexpr int kTextMargin = 2;
constexpr int kSmallestTextPixels = 7;

// kWaiting fills a picture box whose thumbnail has not arrived yet; kHighlight is a
// half-transparent blue laid over a cover.
const QColor kSeparator(0xD3, 0xD3, 0xD3);
const QColor kSelected(0x00, 0x00, 0xFF);
const QColor kHighlight(0x00, 0x00, 0xFF, 0x80);
const QColor kEmptyText(0xA0, 0xA0, 0xA0);
const QColor kWaiting(0xE8, 0xE8, 0xE8);

// Thumbnail requests of the strip's photos are cancelled as the strip scrolls; the covers of
// the transitions are few and always wanted.
constexpr int kPhotoGroup = 0x5B;
constexpr int kCoverGroup = 0x5C;
// How close to an end of the strip a drag scrolls it, and how often.
constexpr int kAutoScrollMargin = 24;
constexpr int kAutoScrollMilliseconds = 120;

// On screens with more than 1.25 device pixels per pixel, the thumbnail is requested at twice the
// box, 160x120 instead of 80x60. thumbnailArrived compares arriving sizes with these same boxes,
// so the two must agree.
QSize photoBox(qreal pixelRatio)
{
    return pixelRatio > 1.25 ? kPictureBox.size() * 2 : kPictureBox.size();
}

QSize coverBox(qreal pixelRatio)
{
    return pixelRatio > 1.25 ? kCoverBox.size() * 2 : kCoverBox.size();
}

// A double quote serves as the seconds mark, so 5 is shown as 5".
QString secondsText(int seconds)
{
    return QString::number(seconds) + QLatin1Char('"');
}

// The leading decimal number of a text as the C library reads it ("12\"" is 12, "x" is 0).
long decimalValue(const QString& text)
{
    // Leading whitespace and a sign are accepted, so the result may be negative or very large;
    // callers clamp it.
    const QByteArray bytes = text.toLatin1();
    return std::strtol(bytes.constData(), nullptr, 10);
}

} // namespace

// The cell font is fitted before any layout, so texts_ and the widget font agree from the start;
// changeEvent refits only when the font later differs from texts_.font.
StoryboardView::StoryboardView(ProjectSession& session, QWidget* parent, QObject* owner)
    : QWidget(parent), session_(session), owner_(owner)
{
    setObjectName(QStringLiteral("storyboard"));
    setAccessibleName(tr("Storyboard"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont cellFont(QStringLiteral("Arial"));
    cellFont.setPixelSize(11);
    texts_ = fitCellTexts(cellFont);
    setFont(texts_.font);

    scrollBar_ = new QScrollBar(Qt::Horizontal, this);
    scrollBar_->setObjectName(QStringLiteral("storyboardScrollBar"));
    // A pending edit is committed first because the editor sits over a cell that is about to move.
    // Pending photo thumbnails are cancelled because the visible photos change. The early return
    // skips all of this when the value already equals firstVisible_.
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
        if (value == firstVisible_)
            return;
        commitEdit();
        firstVisible_ = value;
        session_.thumbnails().cancelGroup(kPhotoGroup);
        update();
    });

    editor_ = new QLineEdit(this);
    editor_->setObjectName(QStringLiteral("storyboardEditor"));
    editor_->setAccessibleName(tr("Time in seconds"));
    editor_->setFrame(true);
    editor_->hide();
    // The filter catches Escape so it cancels the edit rather than committing it through
    // editingFinished.
    editor_->installEventFilter(this);
    connect(editor_, &QLineEdit::editingFinished, this, &StoryboardView::commitEdit);

    // prepareMenu sets menuPhoto_ before a menu opens, so these actions work on the cell under the
    // right click. Delete image works on the whole selection, which prepareMenu has made include
    // that cell.
    transitionMenu_ = new QMenu(this);
    transitionMenu_->addAction(QStringLiteral("Edit transition duration"), this,
                               [this] { editTransitionSeconds(menuPhoto_); });
    transitionMenu_->addAction(QStringLiteral("Delete image"), this,
                               &StoryboardView::deleteSelected);
    transitionMenu_->addAction(QStringLiteral("Preview"), this,
                               [this] { emit previewRequested(menuPhoto_); });
    transitionMenu_->addSeparator();
    pictureMenu_ = new QMenu(this);
    pictureMenu_->addAction(QStringLiteral("Edit image duration"), this,
                            [this] { editDisplaySeconds(menuPhoto_); });
    pictureMenu_->addAction(QStringLiteral("Delete image"), this, &StoryboardView::deleteSelected);
    pictureMenu_->addAction(QStringLiteral("Delete Image effect (No Pan/Zoom/Ratate)"), this,
                            &StoryboardView::removeImageEffects);
    pictureMenu_->addSeparator();
    // Both menus end with the same two randomizing commands, and these act on every photo of the
    // slideshow, not only on the selection.
    for (QMenu* menu : {transitionMenu_, pictureMenu_}) {
        menu->addAction(QStringLiteral("Randomize Image effect (Pan/Zoom/Rotate)"), this,
                        &StoryboardView::randomizeImageEffects);
        menu->addAction(QStringLiteral("Randomize transition effect"), this,
                        &StoryboardView::randomizeTransitions);
    }

    scrollTimer_.setInterval(kAutoScrollMilliseconds);
    connect(&scrollTimer_, &QTimer::timeout, this, &StoryboardView::autoScroll);

    ThumbnailService& thumbnails = session_.thumbnails();
    // Only the path and size are used here; the image itself is taken from thumbnails.request when
    // the cell repaints.
    connect(&thumbnails, &ThumbnailService::thumbnailReady, this,
            [this](const QString& path, QSize box, const QImage&) { thumbnailArrived(path, box); });
    // A change to photo content only repaints. Additions, removals, moves and resets rebuild with
    // keepPlace, so the selection follows its photos and the scroll position stays.
    connect(&session_, &ProjectSession::photosChanged, this, [this](int index) {
        if (index == slideshow_)
            update();
    });
    auto photosRebuilt = [this](int index) {
        if (index == slideshow_)
            rebuild(true);
    };
    connect(&session_, &ProjectSession::photosAdded, this, photosRebuilt);
    connect(&session_, &ProjectSession::photosRemoved, this, photosRebuilt);
    connect(&session_, &ProjectSession::photosMoved, this, photosRebuilt);
    connect(&session_, &ProjectSession::photosReset, this, photosRebuilt);
    connect(&session_, &ProjectSession::timingChanged, this, [this](int index) {
        if (index == slideshow_)
            update();
    });
    // Slideshow indices shift when slideshows are removed, added or moved, so slideshow_ is
    // adjusted to keep naming the same one. For example, while showing slideshow 3, removing
    // slideshow 1 turns slideshow_ into 2. Removing the shown slideshow detaches the strip.
    connect(&session_, &ProjectSession::slideshowRemoved, this, [this](int index) {
        if (index == slideshow_)
            attachSlideshow(-1);
        else if (slideshow_ > index)
            --slideshow_;
    });
    // With slideshow_ at -1 nothing shifts; an insertion at or before the shown index pushes it up
    // by one.
    connect(&session_, &ProjectSession::slideshowAdded, this, [this](int index) {
        if (slideshow_ >= 0 && index <= slideshow_)
            ++slideshow_;
    });
    // Only the two indices named by the move are updated: the shown slideshow follows from to to,
    // and a shown slideshow at to becomes from.
    connect(&session_, &ProjectSession::slideshowMoved, this, [this](int from, int to) {
        if (slideshow_ == from)
            slideshow_ = to;
        else if (slideshow_ == to)
            slideshow_ = from;
    });
    connect(&session_, &ProjectSession::projectReset, this, [this] { attachSlideshow(-1); });

    // The resize happens before rebuild so that visibleCellCount, which depends on width, gives a
    // sensible scroll range before any layout sizes the widget.
    resize(sizeHint());
    rebuild(false);
}

// Outstanding photo thumbnail requests are dropped together with the view.
StoryboardView::~StoryboardView()
{
    session_.thumbnails().cancelGroup(kPhotoGroup);
}

// The preferred width shows five cells; the fixed vertical policy holds the height at the cells
// plus the scroll bar.
QSize StoryboardView::sizeHint() const
{
    return {5 * kCell, kScrollTop + kScrollHeight};
}

QSize StoryboardView::minimumSizeHint() const
{
    return {kCell, kScrollTop + kScrollHeight};
}

// ---- cells ------------------------------------------------------------------------------

int StoryboardView::photoCount() const
{
    // When no slideshow exists at slideshow_, including -1, the strip has no photos.
    const Slideshow* show = session_.project().slideshow(slideshow_);
    return show ? show->photoCount() : 0;
}

// The extra one counts the partly visible column at the right edge; at the preferred width of five
// cells, this gives 6.
int StoryboardView::visibleCellCount() const
{
    return width() / kCell + 1;
}

// The strip has at least as many cells as fit on screen, plus two empty placeholder cells past the
// last photo. For example, 10 photos with 6 visible columns give 12 cells.
int StoryboardView::cellCount() const
{
    return std::max(photoCount(), visibleCellCount()) + 2;
}

void StoryboardView::attachSlideshow(int index)
{
    session_.thumbnails().cancelGroup(kPhotoGroup);
    // An index that names no slideshow detaches the strip. rebuild(false) clears the selection and
    // scrolls back to the start.
    slideshow_ = session_.project().slideshow(index) != nullptr ? index : -1;
    rebuild(false);
}

void StoryboardView::rebuild(bool keepPlace)
{
    // An open editor would point at a photo index that may no longer refer to the same photo.
    cancelEdit();
    // The selection follows its photos to their new cells; removed photos leave it.
    std::vector<ItemId> selected;
    // The selection is carried over by ItemId, because indices change across moves and removals.
    // ids_ and selected_ still hold the sizes from the last rebuild.
    for (std::size_t i = 0; i < selected_.size() && i < ids_.size(); ++i)
        if (selected_[i])
            selected.push_back(ids_[i]);
    ids_.clear();
    const Slideshow* show = session_.project().slideshow(slideshow_);
    for (int i = 0; i < photoCount(); ++i)
        ids_.push_back(show->photo(i)->id);
    // Without keepPlace, or with no slideshow, the selection ends up empty.
    selected_.assign(std::size_t(photoCount()), false);
    if (keepPlace && show != nullptr)
        for (ItemId photo : selected)
            if (const int row = show->indexOfPhoto(photo); row >= 0)
                selected_[std::size_t(row)] = true;
    // Anchors, hover, drop marker and press state all refer to old cell indices, so they are
    // reset.
    anchorFirst_ = anchorLast_ = -1;
    highlighted_ = dropCell_ = -1;
    pressCell_ = -1;
    if (!keepPlace)
        firstVisible_ = 0;
    updateScrollBar();
    update();
}

void StoryboardView::updateScrollBar()
{
    // The range ends where the last cells fill the view; with 12 cells and 6 visible, the first
    // visible cell runs from 0 to 6. firstVisible_ is clamped because the cell count may have
    // shrunk. The blocker stops the valueChanged handler from committing an edit and cancelling
    // thumbnails during this internal sync.
    const int last = std::max(0, cellCount() - visibleCellCount());
    firstVisible_ = std::clamp(firstVisible_, 0, last);
    const QSignalBlocker quiet(scrollBar_);
    scrollBar_->setRange(0, last);
    // A page step keeps one column of overlap, so the partial right column becomes the left one.
    scrollBar_->setPageStep(std::max(1, visibleCellCount() - 1));
    scrollBar_->setSingleStep(1);
    scrollBar_->setValue(firstVisible_);
}

void StoryboardView::setFirstVisible(int cell)
{
    // Scrolling goes through the scroll bar, so its valueChanged handler is the one place that
    // updates firstVisible_, commits edits and repaints.
    scrollBar_->setValue(std::clamp(cell, 0, scrollBar_->maximum()));
}

void StoryboardView::refreshPictures(int slideshow)
{
    if (slideshow == slideshow_)
        update();
}

// Only the row of cells hits. Points on the separator strip, on the scroll bar or past the last
// cell give -1. The result can be an empty cell past the photos, so callers compare it with
// photoCount.
int StoryboardView::cellAt(const QPoint& pos) const
{
    if (pos.x() < 0 || pos.y() < 0 || pos.y() >= kCellHeight || pos.x() >= width())
        return -1;
    const int cell = firstVisible_ + pos.x() / kCell;
    return cell < cellCount() ? cell : -1;
}

bool StoryboardView::onTransitionPart(const QPoint& pos) const
{
    // Uses the x position within its column, so it works for any visible column.
    return pos.x() >= 0 && pos.x() % kCell < kTransitionPartWidth;
}

QRect StoryboardView::cellRect(int cell) const
{
    // A cell scrolled out of view gives an empty rectangle, which textRect and startEdit use to
    // detect it.
    const int column = cell - firstVisible_;
    if (column < 0 || column >= visibleCellCount())
        return {};
    return {column * kCell, 0, kCell, kCellHeight};
}

// ---- selection --------------------------------------------------------------------------

std::vector<int> StoryboardView::selectedPhotos() const
{
    std::vector<int> photos;
    for (std::size_t i = 0; i < selected_.size(); ++i)
        if (selected_[i])
            photos.push_back(int(i));
    return photos;
}

// Out-of-range indices are skipped. The first and last valid entries, in list order, become
// anchorFirst_ and anchorLast_.
void StoryboardView::selectPhotos(const std::vector<int>& photos)
{
    std::fill(selected_.begin(), selected_.end(), false);
    anchorFirst_ = anchorLast_ = -1;
    for (int photo : photos) {
        if (photo < 0 || photo >= int(selected_.size()))
            continue;
        selected_[std::size_t(photo)] = true;
        if (anchorFirst_ < 0)
            anchorFirst_ = photo;
        anchorLast_ = photo;
    }
    update();
}

void StoryboardView::selectAll()
{
    std::fill(selected_.begin(), selected_.end(), true);
    // An empty strip leaves both anchors at -1.
    anchorFirst_ = selected_.empty() ? -1 : 0;
    anchorLast_ = int(selected_.size()) - 1;
    update();
}

void StoryboardView::clearSelection()
{
    selectPhotos({});
}

// Here, cells past the photos clear the selection unless Shift or Ctrl is held. Shift selects from
// anchorFirst_ to the clicked cell and replaces the selection unless Ctrl is also held. Ctrl
// toggles one cell, and a plain click selects that cell alone. For example, with the anchor at 2,
// a shift-click on 5 selects 2 to 5 and keeps the anchor at 2, so a later shift-click on 0 selects
// 0 to 2.
void StoryboardView::clickCell(int cell, Qt::KeyboardModifiers modifiers)
{
    const int photos = int(selected_.size());
    const bool control = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    if (cell < 0 || cell >= photos) {
        if (!control && !shift)
            clearSelection();
        return;
    }
    if (shift) {
        // When there is no anchor, or the anchor is left over from a larger strip, the clicked
        // cell becomes the anchor.
        if (anchorFirst_ < 0 || anchorFirst_ >= photos)
            anchorFirst_ = cell;
        if (!control)
            std::fill(selected_.begin(), selected_.end(), false);
        for (int i = std::min(anchorFirst_, cell); i <= std::max(anchorFirst_, cell); ++i)
            selected_[std::size_t(i)] = true;
        anchorLast_ = cell;
    } else if (control) {
        selected_[std::size_t(cell)] = !selected_[std::size_t(cell)];
        anchorFirst_ = anchorLast_ = cell;
    } else {
        std::fill(selected_.begin(), selected_.end(), false);
        selected_[std::size_t(cell)] = true;
        anchorFirst_ = anchorLast_ = cell;
    }
    update();
}

// ---- commands ---------------------------------------------------------------------------

bool StoryboardView::applyToPhotos(bool selectedOnly,
                                   const std::function<void(const std::vector<int>&)>& command)
{
    // An empty list means the command is not run, and false is returned.
    const std::vector<int> photos =
        selectedOnly ? selectedPhotos() : session_.allPhotos(slideshow_);
    if (photos.empty())
        return false;
    command(photos);
    return true;
}

bool StoryboardView::applyImageEffectMode(bool selectedOnly, ImageEffectMode mode)
{
    // The lambda captures by reference, which holds because it runs synchronously inside
    // applyToPhotos.
    return applyToPhotos(selectedOnly, [&](const std::vector<int>& photos) {
        session_.setImageEffectMode(slideshow_, photos, mode);
    });
}

bool StoryboardView::applyDisplaySeconds(bool selectedOnly, int seconds)
{
    return applyToPhotos(selectedOnly, [&](const std::vector<int>& photos) {
        session_.setDisplaySeconds(slideshow_, photos, seconds);
    });
}

bool StoryboardView::applyTransition(bool selectedOnly, const TransitionSettings& transition)
{
    return applyToPhotos(selectedOnly, [&](const std::vector<int>& photos) {
        session_.setTransition(slideshow_, photos, transition);
    });
}

bool StoryboardView::applyTransitionSeconds(bool selectedOnly, int seconds)
{
    return applyToPhotos(selectedOnly, [&](const std::vector<int>& photos) {
        session_.setTransitionSeconds(slideshow_, photos, seconds);
    });
}

void StoryboardView::randomizeImageEffects()
{
    applyImageEffectMode(false, kImageEffectModePanZoomRotate);
}

void StoryboardView::removeImageEffects()
{
    applyImageEffectMode(false, kImageEffectModeNone);
}

void StoryboardView::randomizeTransitions()
{
    // The Random template of the store; every photo draws its own concrete transition from it.
    const TransitionSettings* random = session_.project().transitionStore().templateAt(
        pickPositionOfTransition(kTransitionRandom));
    if (random != nullptr) {
        applyTransition(false, *random);
        return;
    }
    // Without a Random template in the store, a freshly built default Random transition is applied
    // to the whole slideshow instead.
    const auto fallback = TransitionSettings::createDefault(kTransitionRandom);
    applyTransition(false, *fallback);
}

void StoryboardView::deleteSelected()
{
    const std::vector<int> photos = selectedPhotos();
    const int show = slideshow_;
    if (show < 0 || photos.empty())
        return;
    cancelEdit();
    // The first visible cell is captured before the removal, because the keep-place rebuild that
    // photosRemoved triggers may clamp it.
    const int firstBefore = firstVisible_;
    bool slideshowGone = false;
    // Removing the photos and, when none are left, the emptied slideshow form one undo step.
    session_.undoStack().beginMacro(tr("Delete photos"));
    session_.removePhotos(show, photos);
    // slideshowGone becomes true only when removeSlideshow returns 0; in that case the view
    // attaches to the session's current slideshow, or to none.
    if (const Slideshow* left = session_.project().slideshow(show); left && left->photoCount() == 0)
        slideshowGone = session_.removeSlideshow(show) == 0;
    session_.undoStack().endMacro();
    if (slideshowGone) {
        const int current = session_.currentSlideshow();
        attachSlideshow(session_.project().slideshow(current) ? current : -1);
    } else {
        // Otherwise the strip steps back one cell, so photos after the removed ones slide into
        // view; a first visible cell of 4 becomes 3.
        setFirstVisible(std::max(0, firstBefore - 1));
    }
    notifyOwner();
}

void StoryboardView::notifyOwner()
{
    // The message goes to owner_ while it is non-null, and otherwise to the parent widget.
    QObject* owner = owner_ ? owner_.data() : parent();
    postAppMessage(owner, kTimingEdited);
}

// ---- cell texts ---------------------------------------------------------------------------

StoryboardView::CellTexts StoryboardView::fitCellTexts(QFont font)
{
    // A font given in points reports no pixel size, so fitting starts at 11 pixels. Each pass
    // measures the widest digit and sizes the worst-case texts: a four-digit index, a two-digit
    // time with its mark, and a start time of six digits with colons. The first size at which
    // everything fits is returned; if none fits, the 7-pixel size is returned.
    const int largest = font.pixelSize() > 0 ? font.pixelSize() : 11;
    for (int pixels = largest;; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetricsF metrics(font);
        QChar widest = QLatin1Char('0');
        for (char digit = '1'; digit <= '9'; ++digit)
            if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widest))
                widest = QLatin1Char(digit);
        const auto widthOf = [&](const QString& text) {
            // Both the advance and the ink bounds are measured, because overhanging glyphs can be
            // wider than their advance; the margin is then added.
            return int(std::ceil(std::max(metrics.horizontalAdvance(text),
                                          metrics.boundingRect(text).width()))) +
                   kTextMargin;
        };
        const int height = int(std::ceil(metrics.height())) + 1;
        const int numberWidth = widthOf(QString(4, widest));
        const int secondsWidth = widthOf(QString(2, widest) + QLatin1Char('"'));
        const int startWidth = widthOf(QStringLiteral("%1%1:%1%1:%1%1").arg(widest));
        // The index and the transition time are centred in the 50-pixel transition part, leaving
        // 46 pixels after the margins.
        const int transitionWidth = kTransitionPartWidth - 2 * kTextMargin;

        CellTexts texts;
        texts.font = font;
        texts.index = QRect(kTextMargin, kIndexTop, transitionWidth, height);
        texts.transition = QRect(kTextMargin, kTransitionTop, transitionWidth, height);
        texts.display = QRect(kPictureBox.left(), kTimesTop, secondsWidth, height);
        // The start time is right-aligned to the cell edge, and the display time starts under the
        // picture's left edge; the two must not overlap.
        texts.start = QRect(kCell - kTextMargin - startWidth, kTimesTop, startWidth, height);
        const bool fits =
            numberWidth <= transitionWidth && secondsWidth <= transitionWidth &&
            texts.display.right() < texts.start.left() && texts.index.bottom() < kCoverBox.top() &&
            texts.transition.bottom() < kCellHeight && texts.start.bottom() < kCellHeight;
        // kSmallestTextPixels ends the loop: at 7 pixels the texts are used even if they do not
        // fit.
        if (fits || pixels <= kSmallestTextPixels)
            return texts;
    }
}

void StoryboardView::changeEvent(QEvent* event)
{
    // setFont below raises another FontChange; comparing with texts_.font first stops that event
    // from fitting again.
    if (event->type() == QEvent::FontChange && font() != texts_.font) {
        texts_ = fitCellTexts(font());
        // When the font had to shrink, the widget takes the fitted font so painting and texts_
        // agree.
        if (texts_.font != font())
            setFont(texts_.font);
        update();
    }
    QWidget::changeEvent(event);
}

// ---- in-place editing -------------------------------------------------------------------

QRect StoryboardView::textRect(EditState state, int cell) const
{
    const QRect cellBox = cellRect(cell);
    if (cellBox.isEmpty())
        return {};
    // Any state other than DisplaySeconds uses the box of the transition time.
    const QRect text = state == EditState::DisplaySeconds ? texts_.display : texts_.transition;
    return text.translated(cellBox.topLeft());
}

void StoryboardView::editDisplaySeconds(int photo)
{
    startEdit(EditState::DisplaySeconds, photo);
}

void StoryboardView::editTransitionSeconds(int photo)
{
    startEdit(EditState::TransitionSeconds, photo);
}

void StoryboardView::startEdit(EditState state, int photo)
{
    // An edit on another cell is committed first, so only one value is edited at a time.
    commitEdit();
    const Slideshow* show = session_.project().slideshow(slideshow_);
    const PhotoItem* item = show ? show->photo(photo) : nullptr;
    if (item == nullptr)
        return;
    const QRect cellBox = cellRect(photo);
    // A cell off screen, or in the partly visible last column, is scrolled to the left edge so the
    // editor lands over a fully shown cell.
    if (cellBox.isEmpty() || photo == firstVisible_ + visibleCellCount() - 1)
        setFirstVisible(photo);
    const PhotoEffect& effect = item->settings.effect;
    // textBefore_ is the value that an emptied editor falls back to on commit.
    textBefore_ = secondsText(state == EditState::DisplaySeconds ? effect.displaySeconds
                                                                 : effect.transitionSeconds);
    editState_ = state;
    editPhoto_ = photo;
    // The box covers the text with a little room on each side, and is never lower than the
    // line editor needs for its own font and frame.
    QRect box = textRect(state, photo).adjusted(-2, -2, 2, 2);
    const QSize least = editor_->minimumSizeHint();
    // The width fits a two-digit time such as 60" plus the editor's own frame and margins. The box
    // is grown about its centre and then pushed back inside the widget, above the scroll bar.
    const int width =
        std::max(box.width(),
                 QFontMetrics(editor_->font()).horizontalAdvance(secondsText(60)) + least.width());
    const int height = std::max(box.height(), least.height());
    box.setLeft(box.center().x() - width / 2);
    box.setWidth(width);
    box.setTop(box.center().y() - height / 2);
    box.setHeight(height);
    box.moveLeft(std::clamp(box.left(), 0, std::max(0, this->width() - box.width())));
    box.moveTop(std::clamp(box.top(), 0, std::max(0, kScrollTop - box.height())));
    editor_->setGeometry(box);
    editor_->setText(textBefore_);
    editor_->selectAll();
    editor_->show();
    editor_->setFocus();
}

void StoryboardView::commitEdit()
{

    if (editState_ == EditState::None)
        return;
    const EditState state = editState_;
    const int photo = editPhoto_;
    // The state is cleared before the editor is hidden, because hiding a focused editor can emit
    // editingFinished; the commitEdit call that follows then returns at once.
    editState_ = EditState::None;
    editPhoto_ = -1;
    QString typed = editor_->text().trimmed();
    const bool hadFocus = editor_->hasFocus();
    editor_->hide();
    // Focus returns to the strip only if the editor had it, so focus is not taken from another
    // widget.
    if (hadFocus)
        setFocus();
    if (typed.isEmpty())
        typed = textBefore_;
    // An empty entry keeps the old value, and text without a leading number reads as 0 before
    // clamping.
    const long value = decimalValue(typed);
    const Slideshow* show = session_.project().slideshow(slideshow_);
    const PhotoItem* item = show ? show->photo(photo) : nullptr;
    if (item == nullptr)
        return;
    const PhotoEffect& effect = item->settings.effect;
    if (state == EditState::DisplaySeconds) {
        // Display times are clamped to 1 to 60 seconds, so "0" becomes 1 and "90" becomes 60;
        // transition times are clamped to 0 to 10. Unchanged values do not reach the session.
        const int seconds = int(std::clamp(value, 1L, 60L));
        if (seconds != effect.displaySeconds)
            session_.setDisplaySeconds(slideshow_, {photo}, seconds);
    } else {
        const int seconds = int(std::clamp(value, 0L, 10L));
        if (seconds != effect.transitionSeconds)
            session_.setTransitionSeconds(slideshow_, {photo}, seconds);
    }
    // The owner is notified even when no value changed.
    notifyOwner();
    update();
}

// Leaves the stored value untouched; used for Escape and before a rebuild.
void StoryboardView::cancelEdit()
{
    if (editState_ == EditState::None)
        return;
    editState_ = EditState::None;
    editPhoto_ = -1;
    const bool hadFocus = editor_->hasFocus();
    editor_->hide();
    if (hadFocus)
        setFocus();
}

// ---- painting ---------------------------------------------------------------------------

void StoryboardView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The band between the cells and the scroll bar gets the window colour; columns past the last
    // cell are filled white.
    painter.fillRect(QRect(0, kCellHeight, width(), kScrollTop - kCellHeight), palette().window());
    const int visible = visibleCellCount();
    const int cells = cellCount();
    for (int column = 0; column < visible; ++column) {
        const int cell = firstVisible_ + column;
        const QRect box(column * kCell, 0, kCell, kCellHeight);
        if (cell >= cells) {
            painter.fillRect(box, Qt::white);
            continue;
        }
        // Only columns inside the exposed rectangle are painted, so update(cellRect(...)) repaints
        // a single cell.
        if (box.intersects(event->rect()))
            paintCell(painter, cell, box);
    }
}

void StoryboardView::paintCell(QPainter& painter, int cell, const QRect& box)
{
    const Slideshow* show = session_.project().slideshow(slideshow_);
    const PhotoItem* photo = show ? show->photo(cell) : nullptr;
    // The size check guards cells for which selected_ has no entry.
    const bool selected = photo != nullptr && cell < int(selected_.size()) && selected_[cell];
    const qreal ratio = devicePixelRatioF();
    ThumbnailService& thumbnails = session_.thumbnails();

    painter.save();
    painter.translate(box.topLeft());
    painter.fillRect(QRect(0, 0, kCell, kCellHeight), selected ? kSelected : QColor(Qt::white));
    painter.setPen(kSeparator);
    painter.drawLine(0, 0, 0, kSeparatorBottom);
    painter.drawLine(kCell - 1, 0, kCell - 1, kSeparatorBottom);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    // An empty cell shows outline boxes and, in grey, the largest transition and display times as
    // placeholders.
    if (photo == nullptr) {
        painter.setPen(kSeparator);
        painter.drawRect(kPictureBox.adjusted(0, 0, -1, -1));
        painter.drawRect(kCoverBox.adjusted(0, 0, -1, -1));
        painter.setPen(kEmptyText);
        painter.drawText(texts_.transition, Qt::AlignCenter, secondsText(10));
        painter.drawText(texts_.display, Qt::AlignLeft | Qt::AlignVCenter, secondsText(60));
        painter.restore();
        return;
    }

    const PhotoEffect& effect = photo->settings.effect;
    // A picture that cannot be decoded is answered at once (and drawn as an empty box).
    const QImage photoPicture = thumbnails.request(QString::fromStdString(photo->workingPath),
                                                   photoBox(ratio), kPhotoGroup);
    // A null image means the thumbnail is not available yet; the box stays grey until
    // thumbnailArrived asks for a repaint.
    if (photoPicture.isNull()) {
        painter.fillRect(kPictureBox, kWaiting);
    } else {
        // Only the picture itself: the cell's own background shows beside a portrait photo.
        const QRect part = letterBoxedPart(photoPicture);
        // The thumbnail can be twice the box on high-density screens, so these scales map image
        // pixels to box pixels. A 160x120 picture gives 0.5, and a part starting at x 40 lands 20
        // pixels into the box.
        const qreal sx = qreal(kPictureBox.width()) / photoPicture.width();
        const qreal sy = qreal(kPictureBox.height()) / photoPicture.height();
        const QRectF target(kPictureBox.left() + part.left() * sx,
                            kPictureBox.top() + part.top() * sy, part.width() * sx,
                            part.height() * sy);
        painter.drawImage(target, photoPicture, part);
    }

    // The cover is looked up through the picking position of the photo's transition type. Covers
    // use their own group, so scrolling does not cancel them.
    const QString cover =
        QString::fromStdString(coverPath(pickPositionOfTransition(effect.transitionType())));
    const QImage coverPicture = thumbnails.request(cover, coverBox(ratio), kCoverGroup);
    if (coverPicture.isNull())
        painter.fillRect(kCoverBox, Qt::white);
    else
        painter.drawImage(kCoverBox, coverPicture);
    // The highlight marks the cover under the pointer or under a dragged transition.
    if (cell == highlighted_)
        painter.fillRect(kCoverBox, kHighlight);

    painter.setPen(selected ? QColor(Qt::white) : QColor(Qt::black));
    // Indices are shown one-based.
    painter.drawText(texts_.index, Qt::AlignCenter, QString::number(cell + 1));
    painter.drawText(texts_.transition, Qt::AlignCenter, secondsText(effect.transitionSeconds));
    painter.drawText(texts_.display, Qt::AlignLeft | Qt::AlignVCenter,
                     secondsText(effect.displaySeconds));
    painter.drawText(texts_.start, Qt::AlignRight | Qt::AlignVCenter,
                     QString::fromStdString(photo->startText));

    // The red bar marks where dragged photos will land: at the left edge when dropping before this
    // cell, and at the right edge otherwise.
    if (cell == dropCell_) {
        const int x = dropBefore_ ? 0 : kCell - 2;
        painter.fillRect(QRect(x, 0, 2, kCellHeight), Qt::red);
    }
    painter.restore();
}

void StoryboardView::thumbnailArrived(const QString& path, QSize box)
{
    const qreal ratio = devicePixelRatioF();
    // A cover can appear in many cells, so its arrival repaints the whole strip. A photo arrival
    // repaints only the first visible cell with that path, and any other size is ignored.
    if (box == coverBox(ratio)) {
        update();
        return;
    }
    if (box != photoBox(ratio))
        return;
    const Slideshow* show = session_.project().slideshow(slideshow_);
    if (show == nullptr)
        return;
    const std::string file = path.toStdString();
    // The search covers only visible cells that hold real photos.
    const int last = std::min(show->photoCount(), firstVisible_ + visibleCellCount());
    for (int cell = firstVisible_; cell < last; ++cell) {
        if (show->photo(cell)->workingPath == file) {
            update(cellRect(cell));
            return;
        }
    }
}

void StoryboardView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The scroll bar is placed by hand at kScrollTop. A width change alters visibleCellCount, so
    // an open edit is committed and the scroll range is recomputed.
    scrollBar_->setGeometry(0, kScrollTop, width(), kScrollHeight);
    commitEdit();
    updateScrollBar();
}

// ---- pointer and keys -------------------------------------------------------------------

QString StoryboardView::toolTipAt(const QPoint& pos) const
{
    const Slideshow* show = session_.project().slideshow(slideshow_);
    const int cell = cellAt(pos);
    const PhotoItem* photo = show && cell >= 0 ? show->photo(cell) : nullptr;
    if (photo == nullptr)
        return {};
    return QStringLiteral("Index:%1   Single Effect: %2.")
        .arg(cell + 1)
        .arg(QString::fromStdString(imageEffectName(photo->settings.effect.imageEffectId)));
}

bool StoryboardView::event(QEvent* event)
{
    // Tooltips are handled here so the text can depend on the cell. Passing the cell's rectangle
    // makes the tip hide or change when the pointer moves to another cell.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = toolTipAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this, cellRect(cellAt(help->pos())));
        return true;
    }
    return QWidget::event(event);
}

bool StoryboardView::eventFilter(QObject* watched, QEvent* event)
{
    // Escape in the editor cancels the edit; every other key goes on to the editor.
    if (watched == editor_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        cancelEdit();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void StoryboardView::mousePressEvent(QMouseEvent* event)
{
    // Any press commits an open edit, including a press on the cell being edited.
    setFocus();
    commitEdit();
    const QPoint pos = event->position().toPoint();
    const int cell = cellAt(pos);
    // lastPressCell_ is recorded even when the press misses, for use by mouseDoubleClickEvent.
    lastPressCell_ = cell;
    if (cell < 0 || event->button() == Qt::MiddleButton)
        return;
    // A right press selects an unselected photo alone but keeps an existing selection, so the menu
    // can act on it.
    if (event->button() == Qt::RightButton) {
        if (cell < int(selected_.size()) && !selected_[std::size_t(cell)])
            clickCell(cell, Qt::NoModifier);
        return;
    }
    pressPos_ = pos;
    pressCell_ = cell;
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    // A press on a selected photo may start a drag of the whole selection: the click selects
    // that photo alone only when the button comes up without a drag.
    pressOnSelected_ =
        modifiers == Qt::NoModifier && cell < int(selected_.size()) && selected_[std::size_t(cell)];
    if (!pressOnSelected_)
        clickCell(cell, modifiers);
}

void StoryboardView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->buttons() & Qt::LeftButton) {
        // A drag starts only from a selected cell, and only after the pointer has moved the
        // platform's drag distance. pressCell_ is cleared so the release does not also reselect
        // that cell.
        if (pressCell_ >= 0 && pressCell_ < int(selected_.size()) &&
            selected_[std::size_t(pressCell_)] &&
            (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
            pressCell_ = -1;
            pressOnSelected_ = false;
            startDrag();
        }
        return;
    }
    const int cell = cellAt(pos);
    // With no button held, hovering over a photo's transition part highlights its cover.
    const int highlight = cell >= 0 && cell < photoCount() && onTransitionPart(pos) ? cell : -1;
    if (highlight != highlighted_) {
        highlighted_ = highlight;
        update();
    }
}

void StoryboardView::mouseReleaseEvent(QMouseEvent* event)
{
    // The single click deferred by mousePressEvent happens here, when no drag has started.
    if (event->button() == Qt::LeftButton && pressOnSelected_ && pressCell_ >= 0)
        clickCell(pressCell_, Qt::NoModifier);
    pressOnSelected_ = false;
    pressCell_ = -1;
}

void StoryboardView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first click of the pair has selected already; the second adds nothing unless it
    // landed on another cell.
    if (cellAt(event->position().toPoint()) != lastPressCell_)
        mousePressEvent(event);
}

void StoryboardView::leaveEvent(QEvent* event)
{
    // Leaving the widget drops the hover highlight.
    QWidget::leaveEvent(event);
    if (highlighted_ >= 0) {
        highlighted_ = -1;
        update();
    }
}

QMenu* StoryboardView::prepareMenu(const QPoint& pos)
{
    const int cell = cellAt(pos);
    if (cell < 0 || cell >= photoCount())
        return nullptr;
    // The photoCount check above keeps this index inside selected_. An unselected cell becomes the
    // only selected photo.
    if (!selected_[std::size_t(cell)])
        clickCell(cell, Qt::NoModifier);
    menuPhoto_ = cell;
    return onTransitionPart(pos) ? transitionMenu_ : pictureMenu_;
}

void StoryboardView::contextMenuEvent(QContextMenuEvent* event)
{
    if (QMenu* menu = prepareMenu(event->pos()))
        menu->exec(event->globalPos());
}

void StoryboardView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        deleteSelected();
        return;
    }
    QWidget::keyPressEvent(event);
}

void StoryboardView::wheelEvent(QWheelEvent* event)
{
    // Wheel deltas count eighths of a degree, 120 per notch, so one notch scrolls one cell. A
    // vertical delta takes precedence, and turning the wheel down scrolls right.
    const QPoint steps = event->angleDelta() / 120;
    const int step = steps.y() != 0 ? -steps.y() : -steps.x();
    if (step != 0)
        setFirstVisible(firstVisible_ + step);
    event->accept();
}

// ---- drag and drop ----------------------------------------------------------------------

void StoryboardView::startDrag()
{
    // The drag carries the selected indices. Its image is the first photo's cached thumbnail at
    // the normal box size, when one is cached.
    const std::vector<int> photos = selectedPhotos();
    if (photos.empty())
        return;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kImageLineMimeType), encodeImageLineData(photos));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const Slideshow* show = session_.project().slideshow(slideshow_);
    if (const PhotoItem* first = show ? show->photo(photos.front()) : nullptr) {
        const QImage picture = session_.thumbnails().cached(
            QString::fromStdString(first->workingPath), kPictureBox.size());
        if (!picture.isNull())
            drag->setPixmap(QPixmap::fromImage(picture));
    }
    // exec blocks until the drag ends. A drop back onto this strip is carried out by dropEvent
    // through the session, so nothing is removed here afterwards.
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    endDragFeedback();
}

void StoryboardView::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    // A drag is accepted only while a slideshow is shown and only if it carries photos or a
    // transition; the exact target is checked while the drag moves.
    if (slideshow_ >= 0 && (data->hasFormat(QString::fromLatin1(kImageLineMimeType)) ||
                            data->hasFormat(QString::fromLatin1(kTransitionEffectMimeType))))
        event->acceptProposedAction();
    else
        event->ignore();
}

void StoryboardView::dragMoveEvent(QDragMoveEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const bool transition =
        event->mimeData()->hasFormat(QString::fromLatin1(kTransitionEffectMimeType));
    trackDrag(pos, transition);
    // Empty cells and the area below the cells refuse the drop, although trackDrag has already
    // updated the hover feedback and auto-scroll.
    if (cellAt(pos) < 0 || cellAt(pos) >= photoCount()) {
        event->ignore();
        return;
    }
    // Photos move inside the strip; a transition is copied onto the photo.
    event->setDropAction(transition ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
}

void StoryboardView::trackDrag(const QPoint& pos, bool transition)
{
    const int cell = cellAt(pos);
    const bool onPhoto = cell >= 0 && cell < photoCount();
    const int highlight = transition && onPhoto ? cell : -1;
    const int dropCell = !transition && onPhoto ? cell : -1;
    // A point in the left half of a cell means before that cell.
    const bool before = pos.x() % kCell < kCell / 2;
    if (highlight != highlighted_ || dropCell != dropCell_ || before != dropBefore_) {
        highlighted_ = highlight;
        dropCell_ = dropCell;
        dropBefore_ = before;
        update();
    }
    // Within 24 pixels of either edge, the timer scrolls one cell toward that edge every 120 ms.
    scrollDirection_ = pos.x() < kAutoScrollMargin              ? -1
                       : pos.x() >= width() - kAutoScrollMargin ? 1
                                                                : 0;
    if (scrollDirection_ == 0)
        scrollTimer_.stop();
    else if (!scrollTimer_.isActive())
        scrollTimer_.start();
}

// Each tick scrolls one cell, and setFirstVisible clamps the result at both ends.
void StoryboardView::autoScroll()
{
    if (scrollDirection_ == 0) {
        scrollTimer_.stop();
        return;
    }
    setFirstVisible(firstVisible_ + scrollDirection_);
}

void StoryboardView::endDragFeedback()
{
    scrollTimer_.stop();
    scrollDirection_ = 0;
    if (highlighted_ >= 0 || dropCell_ >= 0) {
        highlighted_ = dropCell_ = -1;
        update();
    }
}

void StoryboardView::dragLeaveEvent(QDragLeaveEvent* event)
{
    QWidget::dragLeaveEvent(event);
    endDragFeedback();
}

void StoryboardView::dropEvent(QDropEvent* event)
{
    // Feedback is cleared first, so an ignored drop leaves no marker or highlight behind.
    endDragFeedback();
    const QPoint pos = event->position().toPoint();
    const int cell = cellAt(pos);
    const QMimeData* data = event->mimeData();
    if (cell < 0 || cell >= photoCount()) {
        event->ignore();
        return;
    }
    if (data->hasFormat(QString::fromLatin1(kTransitionEffectMimeType))) {
        // A malformed block decodes to -1. When no template is found for the position, the drop is
        // refused.
        const int position =
            decodeTransitionEffectData(data->data(QString::fromLatin1(kTransitionEffectMimeType)));
        const TransitionSettings* chosen =
            session_.project().transitionStore().templateAt(position);
        if (chosen == nullptr) {
            event->ignore();
            return;
        }
        session_.setTransition(slideshow_, {cell}, *chosen);
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    const std::vector<int> photos =
        decodeImageLineData(data->data(QString::fromLatin1(kImageLineMimeType)));
    // The side is chosen the same way as for the red marker in trackDrag.
    if (!movePhotosTo(photos, cell, pos.x() % kCell < kCell / 2)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

// Rejects indices outside the slideshow, duplicates, an empty list, and a target that is itself
// among the moving photos. The set also sorts the indices, so the photos keep their strip order.
bool StoryboardView::movePhotosTo(const std::vector<int>& photos, int target, bool before)
{
    const int count = photoCount();
    std::set<int> moving;
    for (int photo : photos) {
        if (photo < 0 || photo >= count || !moving.insert(photo).second)
            return false; // not photos of this slideshow
    }
    if (moving.empty() || moving.count(target) != 0)
        return false;
    // The dragged photos land together, in their old order, beside the target.
    const int start = session_.movePhotosTo(
        slideshow_, std::vector<int>(moving.begin(), moving.end()), before ? target : target + 1);
    // The session receives the sorted indices and an insert position in the old numbering; photos
    // {2,0} dropped after cell 5 are passed as {0,2} with position 6. A negative start means
    // nothing moved.
    if (start < 0)
        return false;
    std::vector<int> landed;
    for (int k = 0; k < int(moving.size()); ++k)
        landed.push_back(start + k);
    selectPhotos(landed);
    // The landed block is scrolled to the left edge when its first photo is off screen or in the
    // partly visible last column.
    if (start < firstVisible_ || start >= firstVisible_ + visibleCellCount() - 1)
        setFirstVisible(start);
    return true;
}

} // namespace pictavo
