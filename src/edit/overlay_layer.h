#pragma once

// The texts and decorations over the photo in the editor: adding them on their grids, styling,
// selecting, moving and resizing them with the pointer, and drawing them.

#include "edit/overlay.h"

#include <QRect>
#include <string>
#include <vector>

class QPainter;

namespace pictavo {

class OverlayLayer {
public:
    // At most this many texts and decorations are added per opening of a photo.
    static constexpr int kMaxTexts = 30;
    static constexpr int kMaxDecorations = 30;
    static constexpr int kHandleSize = 6;
    // The text every new text box starts with.
    static constexpr const char* kNewText = "Insert text here!";

    // What the pointer is over: one of the three handles that resize the first selected
    // overlay, one of the other five handles (they do nothing), an overlay's box, or nothing.
    enum class Grip { None, Inside, BottomRight, Right, Bottom, OtherHandle };

    // Removes every overlay and starts counting the additions afresh (a photo was opened).
    void clear();
    // The display picture the overlays sit on.
    void setDisplaySize(int width, int height);

    // "Add": a text on the text grid in the current style; nullptr beyond the limit.
    Overlay* addText();
    // "Add Pics": a decoration on the decoration grid; nullptr when the picture cannot be
    // decoded or beyond the limit.
    Overlay* addDecoration(const std::string& path);
    // Re-create the overlays of an edit list at their stored boxes. A text keeps its stored font
    // when the editor wrote the list (fontAsStored), otherwise it takes the current font at its
    // stored height.
    Overlay* addTextOverlay(const TextOverlay& entry, bool fontAsStored);
    Overlay* addImageOverlay(const ImageOverlay& entry);
    // "Delete", "Del Pics" and "Remove": every selected overlay goes. Returns how many went.
    int removeSelected();

    // The style new texts take and the Font and colour dialogs start with.
    const FontDescription& currentFont() const { return currentFont_; }
    int currentColour() const { return currentColour_; }
    // The current font with the height last set by resizing a text (16 at first).
    FontDescription fontDialogStart() const;
    // The Font dialog's choice: becomes the current font and the font of every selected text,
    // whose box is then refitted.
    void setFont(const FontDescription& font);
    // The colour dialog's choice: every selected text takes it; new texts still start in the
    // current colour.
    void setColour(int colour);
    // Refits a text's box to its font after a font change.
    static void refitTextBox(Overlay& text);

    std::vector<Overlay>& overlays() { return overlays_; }
    const std::vector<Overlay>& overlays() const { return overlays_; }
    int selectedCount() const;
    // The one selected overlay when it is the only one and a text; otherwise nullptr.
    Overlay* singleSelectedText();
    void selectOnly(int index);

    // Pointer handling on the canvas (display pixels). A press on a working handle of the first
    // selected overlay starts resizing it, a press on a box starts moving the selection (the
    // boxes under the pointer are selected first when none of them is), a press elsewhere starts
    // a rubber band. Returns true when an overlay moved or changed size.
    Grip gripAt(QPoint point) const;
    void press(QPoint point);
    bool drag(QPoint point);
    // A release without movement selects every box under the pointer; a rubber band selects
    // every box it meets. Returns true when the selection may have changed.
    bool release(QPoint point);
    // The rubber band being dragged, or an empty rectangle.
    QRect rubberBand() const;

    // Draws every overlay in order (later ones on top) and the rubber band.
    void drawOverlays(QPainter& painter);

private:
    enum class Action { None, Move, Resize, Band };

    Overlay* firstSelected();
    bool moveSelection(QPoint step);
    bool resizeFirst(QPoint point);
    Overlay* append(Overlay overlay);

    std::vector<Overlay> overlays_;
    int displayWidth_ = 0;
    int displayHeight_ = 0;
    int textsAdded_ = 0;
    int decorationsAdded_ = 0;
    FontDescription currentFont_;
    int currentColour_ = 0;
    int lastFontHeight_ = 16;

    Action action_ = Action::None;
    Grip grip_ = Grip::None;
    QPoint pressPoint_;
    QPoint lastPoint_;
    bool moved_ = false;
};

} // namespace pictavo
