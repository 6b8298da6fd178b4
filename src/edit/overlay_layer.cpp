/*
 * Keeps the open photo's overlays in one vector, in drawing order, and places new ones on grids
 * worked out from the display size given by setDisplaySize. Counters of the texts and decorations
 * added since clear cap further additions, and removing overlays does not lower them. Pointer
 * input runs as press, then any number of drags, then release: press picks an action from gripAt,
 * drag moves the selection or resizes the first selected overlay, and release turns a click or a
 * rubber band into a selection. Font and colour dialog results reach the selected texts through
 * setFont and setColour.
 */
#include "edit/overlay_layer.h"

#include "edit/overlay.h"

#include <QPainter>
#include <algorithm>
#include <cstdlib>

namespace pictavo {

namespace {

// Grid cell width and default box of a new text, and the vertical step between text rows.
constexpr int kTextCell = 110;
constexpr int kTextWidth = 100;
constexpr int kTextHeight = 16;
constexpr int kTextRow = 20;
// Side of a decoration's square box and of its grid cell.
constexpr int kDecorationCell = 60;
// Decorations keep this far from the right and bottom edges when they are moved.
constexpr int kDecorationRightGap = 10;
constexpr int kDecorationBottomGap = 26;

// Keeps value within low..high; a high below low gives low.
int within(int value, int low, int high)
{
    // For example within(500, 0, 40) gives 40, and within(5, 0, -20) gives 0 when a box is wider
    // than the display.
    return std::max(low, std::min(value, high));
}

// True when point lies in the kHandleSize square centred on centre; with a size of 6 that covers
// centre minus 3 up to centre plus 2 on each axis.
bool onHandle(QPoint point, QPoint centre)
{
    const int half = OverlayLayer::kHandleSize / 2;
    return point.x() >= centre.x() - half && point.x() < centre.x() + half &&
           point.y() >= centre.y() - half && point.y() < centre.y() + half;
}

// The rectangle with these two points as opposite corners.
QRect spanned(QPoint a, QPoint b)
{
    // Normalised, so the band is the same whichever way the pointer was dragged from the press
    // point.
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

} // namespace

void OverlayLayer::clear()
{
    overlays_.clear();
    // Zeroing the counters is the only way to allow new additions once a limit is reached, because
    // removeSelected leaves them alone; resetting the action also drops any drag in progress.
    textsAdded_ = 0;
    decorationsAdded_ = 0;
    action_ = Action::None;
}

void OverlayLayer::setDisplaySize(int width, int height)
{
    // Only the layout of later additions and the move limits use these; boxes already placed are
    // not refitted.
    displayWidth_ = width;
    displayHeight_ = height;
}

Overlay* OverlayLayer::append(Overlay overlay)
{
    // Counts every addition, including those re-created from an edit list. The returned pointer
    // points into the vector and stays valid only until the vector next grows or loses elements.
    if (overlay.isText())
        ++textsAdded_;
    else
        ++decorationsAdded_;
    overlays_.push_back(std::move(overlay));
    return &overlays_.back();
}

Overlay* OverlayLayer::addText()
{
    if (textsAdded_ >= kMaxTexts)
        return nullptr;
    const int w = displayWidth_;
    const int h = displayHeight_;
    const int n = textsAdded_;
    // With at least two columns of 110-pixel cells, texts fill columns - 1 slots per row, spaced
    // by a margin shared out of the leftover width. For a 660 x 440 display, columns is 6, margin
    // is (0 + 110) / 6 = 18, and the first text lands at x 18, y 440 + (0 - 30 / 5) * 20 - 20 =
    // 300.
    const int columns = w / kTextCell;
    Overlay text;
    if (columns - 1 >= 1) {
        const int col = n % (columns - 1);
        const int row = n / (columns - 1);
        const int margin = (w % kTextCell + kTextCell) / columns;
        text.x = margin + col * (margin + kTextCell);
        text.y = h + (row - 30 / (columns - 1)) * kTextRow - kTextRow;
    } else {
        // Too narrow for a grid: the texts stack up from the top, centred.
        text.x = (w - kTextWidth) / 2;
        text.y = n * kTextRow;
    }
    text.cx = kTextWidth;
    text.cy = kTextHeight;
    // Clamping keeps the box inside the display; on a display smaller than the box it is pinned to
    // 0.
    text.x = within(text.x, 0, w - text.cx);
    text.y = within(text.y, 0, h - text.cy);
    text.text = kNewText;
    text.font = FontDescription();
    text.font.faceName = "Arial";
    text.font.height = 16;
    text.font.charSet = 1;
    // Only weight and italic come from the current font; face, height and character set are reset
    // for every new text.
    text.font.weight = currentFont_.weight;
    text.font.italic = currentFont_.italic;
    text.colour = currentColour_;
    return append(std::move(text));
}

Overlay* OverlayLayer::addDecoration(const std::string& path)
{
    if (decorationsAdded_ >= kMaxDecorations)
        return nullptr;
    const int w = displayWidth_;
    const int n = decorationsAdded_;
    // For a 660-wide display, columns is 11, which gives 10 slots per row and a margin of 60 / 11
    // = 5, so the fourth decoration (n 3) sits at x 5 + 3 * 65 = 200, y 0.
    const int columns = w / kDecorationCell;
    ImageOverlay entry;
    entry.imageName = path;
    entry.cx = entry.cy = kDecorationCell;
    if (columns - 1 >= 1) {
        const int col = n % (columns - 1);
        const int row = n / (columns - 1);
        const int margin = (w % kDecorationCell + kDecorationCell) / columns;
        entry.x = margin + col * (margin + kDecorationCell);
        entry.y = row * (margin + kDecorationCell);
    } else {
        // Too narrow for a grid: each further decoration goes one cell lower.
        entry.y = n * kDecorationCell;
    }
    entry.x = within(entry.x, 0, w - entry.cx);
    entry.y = within(entry.y, 0, displayHeight_ - entry.cy);
    // The limit is checked again there, and a picture that cannot be decoded adds nothing and
    // leaves the counter as it was.
    return addImageOverlay(entry);
}

Overlay* OverlayLayer::addTextOverlay(const TextOverlay& entry, bool fontAsStored)
{
    if (textsAdded_ >= kMaxTexts)
        return nullptr;
    Overlay text;
    text.x = entry.x;
    text.y = entry.y;
    text.cx = entry.cx;
    text.cy = entry.cy;
    text.text = entry.text;
    text.colour = entry.colour;
    if (fontAsStored) {
        text.font = entry.font;
    } else {
        // A list read from a project file: the text shows in the current face at its height.
        text.font = currentFont_;
        text.font.height = entry.fontHeight;
    }
    // Weight and italic always come from the entry, whichever font source was used; any non-zero
    // italic value becomes 1.
    text.font.weight = entry.fontWeight;
    text.font.italic = entry.italic != 0 ? 1 : 0;
    return append(std::move(text));
}

Overlay* OverlayLayer::addImageOverlay(const ImageOverlay& entry)
{
    if (decorationsAdded_ >= kMaxDecorations)
        return nullptr;
    // Decoded before the counter moves, so a failed picture costs no slot.
    QImage picture = prepareDecoration(entry.imageName);
    if (picture.isNull())
        return nullptr;
    Overlay decoration;
    decoration.kind = Overlay::Kind::Decoration;
    decoration.x = entry.x;
    decoration.y = entry.y;
    decoration.cx = entry.cx;
    decoration.cy = entry.cy;
    decoration.imageName = entry.imageName;
    decoration.picture = std::move(picture);
    return append(std::move(decoration));
}

int OverlayLayer::removeSelected()
{
    const auto before = overlays_.size();
    // The counters are not lowered, so removed overlays still count against kMaxTexts and
    // kMaxDecorations. Resetting the action keeps a drag in progress from touching overlays whose
    // positions in the vector just shifted.
    std::erase_if(overlays_, [](const Overlay& overlay) { return overlay.selected; });
    action_ = Action::None;
    return int(before - overlays_.size());
}

FontDescription OverlayLayer::fontDialogStart() const
{
    FontDescription font = currentFont_;
    // lastFontHeight_ is set by resizeFirst, so the dialog opens at the height a text was last
    // dragged to rather than at the current font's height.
    font.height = lastFontHeight_;
    return font;
}

void OverlayLayer::setFont(const FontDescription& font)
{
    currentFont_ = font;
    for (Overlay& overlay : overlays_) {
        if (overlay.selected && overlay.isText()) {
            // Face, height and character set of each selected text are replaced as well, and its
            // box follows the new height.
            overlay.font = font;
            refitTextBox(overlay);
        }
    }
}

void OverlayLayer::setColour(int colour)
{
    // New texts keep the current colour (black).
    for (Overlay& overlay : overlays_)
        if (overlay.selected && overlay.isText())
            overlay.colour = colour;
}

void OverlayLayer::refitTextBox(Overlay& text)
{
    // Example: font height 24, box 100 x 16, textWidth 90. The first step sees 16 < 24, so cy
    // becomes 28 and cx 28 * 100 / 16 = 175; the second sees 28 not below 28 but 94 below 175, so
    // cx becomes 90 + 10 = 100. textWidth is the width measured at the last drawing, in the font
    // before the change.
    const int h = std::abs(text.font.height);
    const int t = text.textWidth;
    // A box grows to the new height keeping its shape, or widens for its text.
    if (text.cy < h) {
        // At least 1, so a zero-height box cannot divide by zero.
        const int old = std::max(text.cy, 1);
        text.cy = h + 4;
        text.cx = (h + 4) * text.cx / old;
    } else if (text.cx < std::abs(t + 80)) {
        text.cx = std::abs(t) + 160;
    }
    // Then it shrinks to the height, or narrows to the text.
    if (std::abs(text.font.height + 4) < text.cy) {
        const int old = std::max(text.cy, 1);
        text.cy = h + 4;
        text.cx = (h + 4) * text.cx / old;
    } else if (std::abs(t + 4) < text.cx) {
        text.cx = std::abs(t) + 10;
    }
}

int OverlayLayer::selectedCount() const
{
    return int(std::count_if(overlays_.begin(), overlays_.end(),
                             [](const Overlay& overlay) { return overlay.selected; }));
}

Overlay* OverlayLayer::singleSelectedText()
{
    // firstSelected is then non-null, since exactly one overlay is selected.
    if (selectedCount() != 1)
        return nullptr;
    Overlay* overlay = firstSelected();
    return overlay->isText() ? overlay : nullptr;
}

void OverlayLayer::selectOnly(int index)
{
    // An index outside the vector, such as -1, deselects every overlay.
    for (int i = 0; i < int(overlays_.size()); ++i)
        overlays_[i].selected = i == index;
}

Overlay* OverlayLayer::firstSelected()
{
    for (Overlay& overlay : overlays_)
        if (overlay.selected)
            return &overlay;
    return nullptr;
}

OverlayLayer::Grip OverlayLayer::gripAt(QPoint point) const
{
    // Handles belong only to the first selected overlay in vector order; other selected overlays
    // can be grabbed only inside their box.
    const auto first = std::find_if(overlays_.begin(), overlays_.end(),
                                    [](const Overlay& overlay) { return overlay.selected; });
    if (first != overlays_.end()) {
        const Overlay& o = *first;
        const int right = o.x + o.cx;
        const int bottom = o.y + o.cy;
        const int midX = o.x + o.cx / 2;
        const int midY = o.y + o.cy / 2;
        // Order matters where handles overlap on a small box: bottom-right wins over right and
        // bottom.
        if (onHandle(point, {right, bottom}))
            return Grip::BottomRight;
        if (onHandle(point, {right, midY}))
            return Grip::Right;
        if (onHandle(point, {midX, bottom}))
            return Grip::Bottom;
        for (const QPoint& centre : {QPoint(o.x, o.y), QPoint(midX, o.y), QPoint(right, o.y),
                                     QPoint(o.x, midY), QPoint(o.x, bottom)})
            if (onHandle(point, centre))
                return Grip::OtherHandle;
    }
    // Any overlay's box counts, selected or not; press decides what gets selected.
    for (const Overlay& overlay : overlays_)
        if (overlay.contains(point))
            return Grip::Inside;
    return Grip::None;
}

void OverlayLayer::press(QPoint point)
{
    pressPoint_ = lastPoint_ = point;
    moved_ = false;
    grip_ = gripAt(point);
    switch (grip_) {
    case Grip::BottomRight:
    case Grip::Right:
    case Grip::Bottom:
        action_ = Action::Resize;
        return;
    // A press on one of the five inert handles sets no action, so the following drags change
    // nothing and release returns false.
    case Grip::OtherHandle:
        action_ = Action::None;
        return;
    case Grip::Inside:
        break;
    case Grip::None:
        action_ = Action::Band;
        return;
    }
    // Pressing on a box that is not selected selects the boxes under the pointer instead.
    const bool onSelected =
        std::any_of(overlays_.begin(), overlays_.end(), [point](const Overlay& overlay) {
            return overlay.selected && overlay.contains(point);
        });
    // When the pointer is on a selected box the whole selection moves together, including boxes
    // away from the pointer.
    if (!onSelected)
        for (Overlay& overlay : overlays_)
            overlay.selected = overlay.contains(point);
    action_ = Action::Move;
}

bool OverlayLayer::drag(QPoint point)
{
    // Repeated events at the same point are ignored, so they neither count as movement nor turn a
    // click into a drag.
    if (point == lastPoint_)
        return false;
    // Set for every action, so a band, or a press on an inert handle, that moves is no longer a
    // click on release.
    moved_ = true;
    const QPoint step = point - lastPoint_;
    lastPoint_ = point;
    switch (action_) {
    case Action::Move:
        return moveSelection(step);
    case Action::Resize:
        return resizeFirst(point);
    case Action::Band:
    case Action::None:
        return false;
    }
    return false;
}

bool OverlayLayer::moveSelection(QPoint step)
{
    bool moved = false;
    // Each selected overlay is clamped on its own, so pushing a group against an edge can change
    // the spacing between its members.
    for (Overlay& o : overlays_) {
        if (!o.selected)
            continue;
        // Texts stay wholly inside the picture; decorations keep clear of the right and bottom
        // edges.
        const int rightLimit = displayWidth_ - o.cx - (o.isText() ? 0 : kDecorationRightGap);
        const int bottomLimit = displayHeight_ - o.cy - (o.isText() ? 0 : kDecorationBottomGap);
        const int x = within(o.x + step.x(), 0, rightLimit);
        const int y = within(o.y + step.y(), 0, bottomLimit);
        // True when any overlay really changed place; a step fully absorbed by the limits gives
        // false.
        moved = moved || x != o.x || y != o.y;
        o.x = x;
        o.y = y;
    }
    return moved;
}

bool OverlayLayer::resizeFirst(QPoint point)
{
    Overlay* o = firstSelected();
    if (o == nullptr)
        return false;
    // The box keeps its top-left corner; the pointer sets the new right and bottom edges, and the
    // right or bottom handle keeps the other dimension.
    const int width = grip_ == Grip::Bottom ? o->cx : point.x() - o->x;
    const int height = grip_ == Grip::Right ? o->cy : point.y() - o->y;
    // A box never gets smaller than its handles.
    if (width < kHandleSize || height < kHandleSize)
        return false;
    // The old sizes feed the proportional heights below; the width is kept at least 1 for the
    // divisions.
    const int oldWidth = std::max(o->cx, 1);
    const int oldHeight = o->cy;
    o->cx = width;
    o->cy = height;
    if (!o->isText())
        return true;
    // The font follows the box.
    const int t = std::abs(o->textWidth);
    const auto setFontHeight = [o](int boxHeight) {
        // Font height is four fifths of the box height and at least 1: a 30-pixel box gives 24.
        o->font.height = std::max(boxHeight * 16 / 20, 1);
    };
    switch (grip_) {
    case Grip::BottomRight:
        // Dragging the corner wider than the text lets the height set the font; narrower, the
        // height follows the width's proportion instead. Example: a 100 x 40 box dragged to 80 x
        // 40 with a 90-pixel text gives cy 80 * 40 / 100 = 32 and font 25. Equal widths change
        // only the box.
        if (t < width) {
            setFontHeight(height);
            lastFontHeight_ = o->font.height;
        } else if (t > width) {
            o->cy = width * height / oldWidth;
            setFontHeight(o->cy);
            lastFontHeight_ = o->font.height;
        }
        break;
    case Grip::Right:
        // The right handle never updates lastFontHeight_, so the Font dialog keeps its previous
        // start height.
        if (width < t) {
            o->cy = width * oldHeight / oldWidth;
            setFontHeight(o->cy);
        }
        break;
    case Grip::Bottom:
        if (t < width) {
            setFontHeight(height);
            lastFontHeight_ = o->font.height;
        }
        break;
    default:
        break;
    }
    return true;
}

bool OverlayLayer::release(QPoint point)
{
    const Action action = action_;
    // Cleared first, so every path ends the gesture, Resize included, which returns false.
    action_ = Action::None;
    if (!moved_ && (action == Action::Move || action == Action::Band)) {
        // A click: every box under the pointer, and nothing else.
        for (Overlay& overlay : overlays_)
            overlay.selected = overlay.contains(point);
        return true;
    }
    // Reached only after movement: any box the band touches, even partly, becomes selected and
    // every other box is deselected.
    if (action == Action::Band) {
        const QRect band = spanned(pressPoint_, point);
        for (Overlay& overlay : overlays_)
            overlay.selected = overlay.rect().intersects(band);
        return true;
    }
    return false;
}

QRect OverlayLayer::rubberBand() const
{
    // No band is reported before the first movement, so a plain click never draws one.
    if (action_ != Action::Band || !moved_)
        return {};
    return spanned(pressPoint_, lastPoint_);
}

void OverlayLayer::drawOverlays(QPainter& painter)
{
    for (Overlay& overlay : overlays_)
        drawOverlay(painter, overlay);
    // Drawn after every overlay, so it stays on top.
    const QRect band = rubberBand();
    if (!band.isNull()) {
        painter.save();
        // RasterOp_NotDestination inverts the pixels under the dotted line, keeping the band
        // visible on light and dark photos alike.
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(band);
        painter.restore();
    }
}

} // namespace pictavo
