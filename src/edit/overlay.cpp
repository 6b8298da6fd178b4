#include "edit/overlay.h"

#include "raster/raster_image.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QMutex>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>

namespace pictavo {

namespace {

// The side of a decoration at display scale, whatever its box on the canvas.
constexpr int kDecorationSide = 60;
// Texts whose font cannot be made show in this one.
constexpr int kFallbackFontHeight = 24;
constexpr int kHandle = 6;

QString qText(const std::string& text)
{
    QString result = QString::fromStdString(text);
    result.remove(QLatin1Char('\r'));
    return result;
}

int fontHeightOf(const FontDescription& font)
{
    const int h = std::abs(font.height);
    return h > 0 ? h : kFallbackFontHeight;
}

QFont baseFont(const FontDescription& font)
{
    QFont qfont(QString::fromStdString(font.faceName.empty() ? "Arial" : font.faceName));
    qfont.setWeight(
        static_cast<QFont::Weight>(font.weight > 0 ? std::clamp(font.weight, 1, 1000) : 400));
    qfont.setItalic(font.italic != 0);
    qfont.setUnderline(font.underline != 0);
    qfont.setStrikeOut(font.strikeOut != 0);
    return qfont;
}

// The pixel size that gives a font the asked cell height, found once per font and height.
int pixelSizeFor(const QFont& font, int cellHeight)
{
    using Key = std::tuple<QString, int, bool, int>;
    static QMutex mutex;
    static std::map<Key, int> known;
    const Key key{font.family(), font.weight(), font.italic(), cellHeight};
    {
        QMutexLocker lock(&mutex);
        if (auto found = known.find(key); found != known.end())
            return found->second;
    }
    QFont probe = font;
    const auto heightAt = [&probe](int size) {
        probe.setPixelSize(size);
        return QFontMetrics(probe).height();
    };
    int size = std::max(1, cellHeight);
    const int first = heightAt(size);
    if (first > 0 && first != cellHeight)
        size = std::max(1, static_cast<int>(std::lround(double(size) * cellHeight / first)));
    // Step to the largest size whose cell still fits.
    while (size > 1 && heightAt(size) > cellHeight)
        --size;
    while (heightAt(size + 1) <= cellHeight)
        ++size;
    QMutexLocker lock(&mutex);
    known[key] = size;
    return size;
}

// The text as one line: line breaks read as spaces.
QString oneLine(const QString& text)
{
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

void drawSelection(QPainter& painter, const Overlay& overlay)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    QPen pen(Qt::white, 1, Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(overlay.x, overlay.y, std::max(overlay.cx - 1, 0),
                     std::max(overlay.cy - 1, 0));
    const int left = overlay.x;
    const int top = overlay.y;
    const int right = overlay.x + overlay.cx;
    const int bottom = overlay.y + overlay.cy;
    const int midX = overlay.x + overlay.cx / 2;
    const int midY = overlay.y + overlay.cy / 2;
    for (const QPoint& centre :
         {QPoint(left, top), QPoint(midX, top), QPoint(right, top), QPoint(left, midY),
          QPoint(right, midY), QPoint(left, bottom), QPoint(midX, bottom), QPoint(right, bottom)})
        painter.fillRect(
            QRect(centre.x() - kHandle / 2, centre.y() - kHandle / 2, kHandle, kHandle), Qt::white);
    painter.restore();
}

// Sets the pixels of image under every pixel of source (Format_RGB32, placed at origin) that is
// not black, to pixelOf(that source pixel); black source pixels leave the image as it is.
template <typename PixelOf>
void pasteWhereNotBlack(QImage& image, const QImage& source, QPoint origin, PixelOf pixelOf)
{
    for (int sy = 0; sy < source.height(); ++sy) {
        const int iy = origin.y() + sy;
        if (iy < 0 || iy >= image.height())
            continue;
        const QRgb* row = reinterpret_cast<const QRgb*>(source.constScanLine(sy));
        for (int sx = 0; sx < source.width(); ++sx) {
            const int ix = origin.x() + sx;
            if ((row[sx] & 0xFFFFFF) != 0 && ix >= 0 && ix < image.width())
                image.setPixel(ix, iy, pixelOf(row[sx]));
        }
    }
}

// A text laid out as it is burnt: one block, broken into lines only at its line breaks, drawn
// white on black without smoothing, and where the mask's top-left corner goes in a picture of
// the given scale. The canvas draws the same block at scale 1, so what the user sees is what
// is burnt in.
struct TextBlock {
    QImage mask;
    QPoint origin;
};

// The width a text block is centred in its box by, in display pixels: the text's one-line
// width, or for a text of several lines its widest line.
int centringWidth(const Overlay& overlay, const QString& text)
{
    if (!text.contains(QLatin1Char('\n')))
        return overlay.textWidth;
    const QFontMetrics metrics(qtFont(overlay.font));
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

TextBlock textBlock(const Overlay& overlay, float scale, QSize picture)
{
    const int h = fontHeightOf(overlay.font);
    const int cell = static_cast<int>(static_cast<double>(h) * scale);
    const QString text = qText(overlay.text);
    if (cell <= 0 || text.isEmpty())
        return {};
    const QFont font = fontWithCellHeight(overlay.font, cell, false);
    const QFontMetrics metrics(font);
    const QStringList lines = text.split(QLatin1Char('\n'));
    int blockWidth = 0;
    for (const QString& line : lines)
        blockWidth = std::max(blockWidth, metrics.horizontalAdvance(line));
    const int lineHeight = metrics.height();
    // Glyphs may reach a little past their advance and their cell: the mask leaves room.
    const int pad = cell;
    QImage mask(blockWidth + 2 * pad, int(lines.size()) * lineHeight + 2 * pad,
                QImage::Format_RGB32);
    mask.fill(Qt::black);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setFont(font);
        painter.setPen(Qt::white);
        for (qsizetype i = 0; i < lines.size(); ++i)
            painter.drawText(pad, pad + int(i) * lineHeight + metrics.ascent(), lines[i]);
    }
    // The block starts centred in the box as the canvas measured it; its first line ends at the
    // box top plus the font height. A block that would reach past an edge of the picture is
    // moved back inside it, so no word is lost.
    const double left =
        (static_cast<double>(overlay.x) + (overlay.cx - centringWidth(overlay, text)) / 2) * scale;
    const double bottom = static_cast<double>(overlay.y + h) * scale;
    int blockLeft = static_cast<int>(left);
    int blockTop = static_cast<int>(bottom) - cell;
    const int blockHeight = int(lines.size()) * lineHeight;
    if (picture.width() >= blockWidth)
        blockLeft = std::clamp(blockLeft, 0, picture.width() - blockWidth);
    if (picture.height() >= blockHeight)
        blockTop = std::clamp(blockTop, 0, picture.height() - blockHeight);
    return {mask, QPoint(blockLeft - pad, blockTop - pad)};
}

QRgb opaqueColour(const Overlay& overlay)
{
    const QColor colour = colourFromValue(overlay.colour);
    return qRgb(colour.red(), colour.green(), colour.blue());
}

void burnText(QImage& image, const Overlay& overlay, float scale)
{
    const TextBlock block = textBlock(overlay, scale, image.size());
    if (block.mask.isNull())
        return;
    const QRgb pixel = opaqueColour(overlay);
    pasteWhereNotBlack(image, block.mask, block.origin, [pixel](QRgb) { return pixel; });
}

// The text block of the canvas: the mask's white pixels in the text's colour, the rest clear.
void drawTextBlock(QPainter& painter, const Overlay& overlay)
{
    const QPaintDevice* device = painter.device();
    const QSize picture = device != nullptr ? QSize(device->width(), device->height()) : QSize();
    const TextBlock block = textBlock(overlay, 1.0f, picture);
    if (block.mask.isNull())
        return;
    QImage tinted(block.mask.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    pasteWhereNotBlack(tinted, block.mask, QPoint(0, 0),
                       [pixel = opaqueColour(overlay)](QRgb) { return pixel; });
    painter.drawImage(block.origin, tinted);
}

void burnDecoration(QImage& image, const Overlay& overlay, float scale)
{
    const int side = static_cast<int>(static_cast<double>(kDecorationSide) * scale);
    if (side <= 0 || overlay.picture.isNull())
        return;
    const QImage resized =
        resample(overlay.picture, QSize(side, side)).convertToFormat(QImage::Format_RGB32);
    if (resized.isNull())
        return;
    const int originX = static_cast<int>(static_cast<double>(overlay.x) * scale);
    const int originY = static_cast<int>(static_cast<double>(overlay.y) * scale);
    pasteWhereNotBlack(image, resized, {originX, originY},
                       [](QRgb source) { return source | 0xFF000000u; });
}

} // namespace

QColor colourFromValue(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int colourValue(const QColor& colour)
{
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

QFont fontWithCellHeight(const FontDescription& font, int cellHeight, bool antialias)
{
    QFont qfont = baseFont(font);
    qfont.setStyleStrategy(antialias ? QFont::PreferDefault : QFont::NoAntialias);
    qfont.setPixelSize(pixelSizeFor(qfont, std::max(cellHeight, 1)));
    return qfont;
}

QFont qtFont(const FontDescription& font)
{
    return fontWithCellHeight(font, fontHeightOf(font));
}

FontDescription chosenFont(const QFont& chosen, const FontDescription& before)
{
    FontDescription font = before;
    font.faceName = chosen.family().toStdString().substr(0, 31);
    if (QFontInfo(chosen).pixelSize() != QFontInfo(qtFont(before)).pixelSize())
        font.height = std::max(1, QFontMetrics(chosen).height());
    font.weight = chosen.weight();
    font.italic = chosen.italic() ? 1 : 0;
    font.underline = chosen.underline() ? 1 : 0;
    font.strikeOut = chosen.strikeOut() ? 1 : 0;
    return font;
}

QImage prepareDecoration(const std::string& path)
{
    const DecorationImage decoded = decodeDecoration(path);
    if (!decoded.ok() || decoded.image.isNull())
        return {};
    QImage picture = decoded.image.convertToFormat(QImage::Format_ARGB32);
    // Palette pictures: the transparent entry (the first one when the file names none) is black.
    if (!decoded.indexed.isNull() && decoded.indexed.size() == picture.size()) {
        const int transparent = decoded.transparentIndex >= 0 ? decoded.transparentIndex : 0;
        for (int y = 0; y < picture.height(); ++y) {
            const uchar* indices = decoded.indexed.constScanLine(y);
            QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                if (indices[x] == transparent)
                    row[x] = qRgba(0, 0, 0, 0);
        }
    }
    // The alpha channel is flattened onto black and dropped.
    const bool hasAlpha = decoded.image.hasAlphaChannel();
    QImage prepared(picture.size(), QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(prepared.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const int a = hasAlpha ? qAlpha(in[x]) : 256;
            out[x] = qRgb(qRed(in[x]) * a / 256, qGreen(in[x]) * a / 256, qBlue(in[x]) * a / 256);
        }
    }
    return prepared;
}

void measureText(Overlay& overlay)
{
    if (!overlay.isText())
        return;
    const QFont font = qtFont(overlay.font);
    overlay.textWidth = QFontMetrics(font).horizontalAdvance(oneLine(qText(overlay.text)));
}

void drawOverlay(QPainter& painter, Overlay& overlay)
{
    if (overlay.isText()) {
        measureText(overlay);
        drawTextBlock(painter, overlay);
    } else if (!overlay.picture.isNull()) {
        if (overlay.shown.isNull()) {
            overlay.shown = overlay.picture.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < overlay.shown.height(); ++y) {
                QRgb* row = reinterpret_cast<QRgb*>(overlay.shown.scanLine(y));
                for (int x = 0; x < overlay.shown.width(); ++x)
                    if ((row[x] & 0xFFFFFF) == 0)
                        row[x] = 0;
            }
        }
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(overlay.rect(), overlay.shown);
        painter.restore();
    }
    if (overlay.selected)
        drawSelection(painter, overlay);
}

void burnOverlay(QImage& image, const Overlay& overlay, float scale)
{
    if (image.isNull())
        return;
    if (overlay.isText())
        burnText(image, overlay, scale);
    else
        burnDecoration(image, overlay, scale);
}

PhotoEdit overlayEdit(const Overlay& overlay)
{
    if (overlay.isText()) {
        TextOverlay entry;
        entry.text = overlay.text;
        entry.x = overlay.x;
        entry.y = overlay.y;
        entry.cx = overlay.cx;
        entry.cy = overlay.cy;
        entry.faceName = overlay.font.faceName.substr(0, TextOverlay::kMaxFaceNameLength);
        entry.fontHeight = overlay.font.height;
        entry.fontWeight = overlay.font.weight;
        entry.italic = overlay.font.italic != 0 ? 1 : 0;
        entry.colour = overlay.colour;
        entry.font = overlay.font;
        return PhotoEdit::text(std::move(entry));
    }
    ImageOverlay entry;
    entry.imageName = overlay.imageName;
    entry.x = overlay.x;
    entry.y = overlay.y;
    entry.cx = overlay.cx;
    entry.cy = overlay.cy;
    return PhotoEdit::image(std::move(entry));
}

} // namespace pictavo
