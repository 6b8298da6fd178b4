#pragma once

// One text or decoration placed over the photo in the editor: its box in display pixels, its
// style, how it is drawn on the canvas and how it is burnt into the full-size picture.

#include "model/photo_edit.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <string>

class QPainter;

namespace pictavo {

struct Overlay {
    enum class Kind { Text, Decoration };

    Kind kind = Kind::Text;
    // The box in display pixels: top-left corner, width and height.
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    bool selected = false;

    // Texts.
    std::string text;
    FontDescription font;
    int colour = 0; // 0x00BBGGRR
    // Width of the text set on one line in its font, remeasured at every drawing.
    int textWidth = 0;

    // Decorations: the picture file and its prepared pixels (Format_RGB32, black means "not
    // drawn"), and the same pixels with black made transparent, for the canvas.
    std::string imageName;
    QImage picture;
    QImage shown;

    bool isText() const { return kind == Kind::Text; }
    QRect rect() const { return QRect(x, y, cx, cy); }
    bool contains(QPoint point) const
    {
        return point.x() >= x && point.x() < x + cx && point.y() >= y && point.y() < y + cy;
    }
};

// A decoration picture ready to be drawn: palette transparency (index 0 when the file names
// none) turned black, an alpha channel flattened onto black and removed. Null when the file
// cannot be decoded.
QImage prepareDecoration(const std::string& path);

// The colour of a 0x00BBGGRR value.
QColor colourFromValue(int value);
int colourValue(const QColor& colour);

// The Qt font of a font description whose cell height (ascent plus descent) is cellHeight pixels;
// text drawn without smoothing when antialias is false.
QFont fontWithCellHeight(const FontDescription& font, int cellHeight, bool antialias = true);

// The Qt font of a font description at its own height, and the description of a font chosen in
// a font dialog that was started with `before` (a size left as it was keeps its height).
QFont qtFont(const FontDescription& font);
FontDescription chosenFont(const QFont& chosen, const FontDescription& before);

// Measures a text's one-line width in its font at display size (nothing for decorations).
void measureText(Overlay& overlay);

// Draws the overlay on the canvas (a text exactly as burnOverlay burns it at scale 1: the same
// lines at the same place, never cut at its box; a decoration stretched into its box without
// its black pixels) and remeasures a text's one-line width first. Selected
// overlays get a dotted frame and eight handles drawn by inverting the pixels.
void drawOverlay(QPainter& painter, Overlay& overlay);

// Burns the overlay into the full-size picture whose pixels are `scale` times the display's:
// a text in its colour through an unsmoothed mask, a decoration resampled to a square of
// 60 x scale pixels without its black pixels. The overlay itself is not changed.
void burnOverlay(QImage& image, const Overlay& overlay, float scale);

// The edit-list entry that re-creates the overlay.
PhotoEdit overlayEdit(const Overlay& overlay);

} // namespace pictavo
