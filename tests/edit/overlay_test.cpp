// Texts and decorations over the photo: their grids, styling, pointer handling, drawing and
// burning into the full-size picture.

#include "edit/decoration_catalogue.h"
#include "edit/overlay.h"
#include "edit/overlay_layer.h"
#include "edit/photo_edit_canvas.h"

#include "model/photo_item.h"
#include "raster/raster_image.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

constexpr int kRed = 0x0000FF;
constexpr int kGreen = 0x00FF00;
constexpr int kBlue = 0xFF0000;

QImage filled(int width, int height, QColor colour, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    image.fill(colour);
    return image;
}

std::string writePng(const std::string& path, const QImage& image)
{
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
    return path;
}

// The bounding box of the pixels of one colour.
QRect boxOf(const QImage& image, QRgb colour)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                box |= QRect(x, y, 1, 1);
    return box;
}

Overlay textAt(int x, int y, int cx, int cy, int colour = 0)
{
    Overlay text;
    text.x = x;
    text.y = y;
    text.cx = cx;
    text.cy = cy;
    text.text = "Hg";
    text.colour = colour;
    return text;
}

Overlay decorationAt(int x, int y, int side, QImage picture)
{
    Overlay decoration;
    decoration.kind = Overlay::Kind::Decoration;
    decoration.x = x;
    decoration.y = y;
    decoration.cx = decoration.cy = side;
    decoration.picture = std::move(picture);
    return decoration;
}

OverlayLayer layerOf(std::vector<Overlay> overlays, int width = 640, int height = 480)
{
    OverlayLayer layer;
    layer.setDisplaySize(width, height);
    layer.overlays() = std::move(overlays);
    return layer;
}

TEST(OverlayLayerTest, NewTextsAndDecorationsFollowTheirGrids)
{
    test::TempDir dir;
    const std::string picture = writePng(dir.file("star.png"), filled(8, 8, Qt::yellow));
    OverlayLayer layer;
    layer.setDisplaySize(640, 480);
    std::vector<QPoint> texts;
    std::vector<QPoint> decorations;
    for (int i = 0; i < OverlayLayer::kMaxTexts; ++i) {
        const Overlay* text = layer.addText();
        ASSERT_NE(text, nullptr);
        texts.push_back(text->rect().topLeft());
        EXPECT_EQ(text->rect().size(), QSize(100, 16));
        EXPECT_EQ(text->text, "Insert text here!");
    }
    for (int i = 0; i < OverlayLayer::kMaxDecorations; ++i) {
        const Overlay* decoration = layer.addDecoration(picture);
        ASSERT_NE(decoration, nullptr);
        decorations.push_back(decoration->rect().topLeft());
        EXPECT_EQ(decoration->rect().size(), QSize(60, 60));
    }
    // Four text columns 150 pixels apart, rows 20 apart, from (40, 320); nine decoration
    // columns 70 apart from (10, 0).
    EXPECT_EQ(texts[0], QPoint(40, 320));
    EXPECT_EQ(texts[3], QPoint(490, 320));
    EXPECT_EQ(texts[4], QPoint(40, 340));
    EXPECT_EQ(texts[29], QPoint(190, 460));
    EXPECT_EQ(decorations[0], QPoint(10, 0));
    EXPECT_EQ(decorations[8], QPoint(570, 0));
    EXPECT_EQ(decorations[9], QPoint(10, 70));
    // The limits: further additions are ignored.
    EXPECT_EQ(layer.addText(), nullptr);
    EXPECT_EQ(layer.addDecoration(picture), nullptr);
    EXPECT_EQ(layer.overlays().size(), 60u);
    // A picture that cannot be decoded adds nothing.
    layer.clear();
    EXPECT_EQ(layer.addDecoration(dir.file("missing.png")), nullptr);
    EXPECT_TRUE(layer.overlays().empty());
}

TEST(OverlayLayerTest, NarrowOrShortPicturesKeepNewOverlaysInside)
{
    test::TempDir dir;
    const std::string picture = writePng(dir.file("star.png"), filled(8, 8, Qt::yellow));
    for (const QSize size : {QSize(150, 480), QSize(660, 60), QSize(100, 80)}) {
        OverlayLayer layer;
        layer.setDisplaySize(size.width(), size.height());
        for (int i = 0; i < 5; ++i) {
            ASSERT_NE(layer.addText(), nullptr);
            ASSERT_NE(layer.addDecoration(picture), nullptr);
        }
        {
            for (const Overlay& o : layer.overlays()) {
                const Overlay* overlay = &o;
                EXPECT_GE(overlay->x, 0) << size.width() << "x" << size.height();
                EXPECT_GE(overlay->y, 0) << size.width() << "x" << size.height();
                if (overlay->cx <= size.width() && overlay->cy <= size.height()) {
                    EXPECT_LE(overlay->x + overlay->cx, size.width());
                    EXPECT_LE(overlay->y + overlay->cy, size.height());
                }
            }
        }
    }
}

TEST(OverlayLayerTest, FontChangeRefitsTheBox)
{
    struct Case {
        int cx, cy, fontHeight, textWidth;
        QSize expected;
    };
    const Case cases[] = {
        {100, 16, 24, 60, QSize(70, 28)},  // taller font: the box grows, then fits the text
        {100, 16, 12, 60, QSize(70, 16)},  // smaller font in a box high enough
        {300, 40, 16, 60, QSize(150, 20)}, // a high box shrinks to the font keeping its shape
    };
    for (const Case& c : cases) {
        Overlay text = textAt(0, 0, c.cx, c.cy);
        text.font.height = c.fontHeight;
        text.textWidth = c.textWidth;
        OverlayLayer::refitTextBox(text);
        EXPECT_EQ(text.rect().size(), c.expected) << c.cx << "x" << c.cy << " h" << c.fontHeight;
    }
    // The Font dialog's choice goes to the selected texts only.
    Overlay selected = textAt(0, 0, 100, 16);
    selected.selected = true;
    selected.textWidth = 60;
    OverlayLayer layer = layerOf({selected, textAt(0, 100, 100, 16)});
    FontDescription font;
    font.faceName = "Courier";
    font.height = 24;
    layer.setFont(font);
    EXPECT_EQ(layer.overlays()[0].font.faceName, "Courier");
    EXPECT_EQ(layer.overlays()[0].rect().size(), QSize(70, 28));
    EXPECT_EQ(layer.overlays()[1].font.faceName, "Arial");
    EXPECT_EQ(layer.currentFont().faceName, "Courier");
    layer.setColour(kBlue);
    EXPECT_EQ(layer.overlays()[0].colour, kBlue);
    EXPECT_EQ(layer.overlays()[1].colour, 0);
}

TEST(OverlayTest, FontDialogChoiceKeepsTheHeightUnlessTheSizeChanged)
{
    FontDescription before;
    before.height = 16;
    QFont chosen = qtFont(before);
    chosen.setBold(true);
    chosen.setItalic(true);
    FontDescription after = chosenFont(chosen, before);
    EXPECT_EQ(after.height, 16);
    EXPECT_EQ(after.weight, 700);
    EXPECT_EQ(after.italic, 1);
    chosen.setPixelSize(40);
    after = chosenFont(chosen, before);
    EXPECT_EQ(after.height, QFontMetrics(chosen).height());
    EXPECT_GT(after.height, 40);
}

TEST(OverlayLayerTest, HandlesResizeTheFirstSelectedOverlay)
{
    // The box (100, 50) 100 x 20 with a text 60 pixels wide at font height 16: its working
    // handles sit at (200, 70), (200, 60) and (150, 70).
    struct Case {
        const char* name;
        bool decoration;
        QPoint handle;
        QPoint to;
        QSize box;
        int fontHeight;
        int dialogHeight; // the height the Font dialog starts with afterwards
    };
    const Case cases[] = {
        {"corner, wider than the text", false, {200, 70}, {300, 90}, {200, 40}, 32, 32},
        {"corner, narrower than the text", false, {200, 70}, {150, 90}, {50, 20}, 16, 16},
        {"right edge, narrower than the text", false, {200, 60}, {140, 60}, {40, 8}, 6, 16},
        {"right edge, wider than the text", false, {200, 60}, {250, 60}, {150, 20}, 16, 16},
        {"bottom edge", false, {150, 70}, {150, 100}, {100, 50}, 40, 40},
        {"top-left handle does nothing", false, {100, 50}, {60, 20}, {100, 20}, 16, 16},
        {"smaller than a handle is refused", false, {200, 70}, {103, 90}, {100, 20}, 16, 16},
        {"decoration corner", true, {200, 70}, {260, 150}, {160, 100}, 16, 16},
    };
    for (const Case& c : cases) {
        Overlay overlay = c.decoration ? decorationAt(100, 50, 100, filled(4, 4, Qt::red))
                                       : textAt(100, 50, 100, 20);
        overlay.cy = 20;
        overlay.textWidth = 60;
        overlay.font.height = 16;
        overlay.selected = true;
        OverlayLayer layer = layerOf({overlay});
        layer.press(c.handle);
        layer.drag(c.to);
        layer.release(c.to);
        const Overlay& result = layer.overlays()[0];
        EXPECT_EQ(result.rect(), QRect(QPoint(100, 50), c.box)) << c.name;
        EXPECT_EQ(result.font.height, c.fontHeight) << c.name;
        EXPECT_EQ(layer.fontDialogStart().height, c.dialogHeight) << c.name;
    }
}

TEST(OverlayLayerTest, DraggingKeepsOverlaysWithinTheirLimits)
{
    OverlayLayer layer = layerOf({textAt(10, 10, 100, 16), decorationAt(300, 200, 60, QImage())});
    // Pressing on an unselected box selects it; both move together.
    layer.press({20, 15});
    layer.overlays()[1].selected = true;
    EXPECT_TRUE(layer.drag({20 - 50, 15 + 1000}));
    layer.release({0, 0});
    EXPECT_EQ(layer.overlays()[0].rect().topLeft(), QPoint(0, 480 - 16));
    EXPECT_EQ(layer.overlays()[1].rect().topLeft(), QPoint(250, 480 - 60 - 26));
    layer.press({5, 470});
    layer.drag({5 + 2000, 470});
    layer.release({0, 0});
    EXPECT_EQ(layer.overlays()[0].x, 640 - 100);
    EXPECT_EQ(layer.overlays()[1].x, 640 - 60 - 10);
}

TEST(OverlayLayerTest, ClicksAndRubberBandSelect)
{
    OverlayLayer layer = layerOf(
        {textAt(10, 10, 100, 16), textAt(50, 12, 100, 16), decorationAt(300, 300, 60, QImage())});
    const auto selection = [&layer] {
        std::vector<bool> selected;
        for (const Overlay& overlay : layer.overlays())
            selected.push_back(overlay.selected);
        return selected;
    };
    // A click on overlapping boxes selects them all.
    layer.press({60, 15});
    layer.release({60, 15});
    EXPECT_EQ(selection(), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(layer.singleSelectedText(), nullptr);
    // A click on one box selects it alone.
    layer.press({20, 15});
    layer.release({20, 15});
    EXPECT_EQ(selection(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(layer.singleSelectedText(), &layer.overlays()[0]);
    // A click outside every box selects nothing.
    layer.press({600, 450});
    layer.release({600, 450});
    EXPECT_EQ(selection(), (std::vector<bool>{false, false, false}));
    // A band from outside selects what it meets.
    layer.press({400, 200});
    layer.drag({140, 320});
    EXPECT_EQ(layer.rubberBand(), QRect(QPoint(140, 200), QPoint(400, 320)));
    layer.release({140, 320});
    EXPECT_EQ(selection(), (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(layer.rubberBand().isNull());
    // Removing takes the selected overlays of both kinds.
    layer.overlays()[0].selected = true;
    EXPECT_EQ(layer.removeSelected(), 2);
    ASSERT_EQ(layer.overlays().size(), 1u);
    EXPECT_EQ(layer.overlays()[0].x, 50);
}

TEST(OverlayTest, TextIsBurntAtTheCanvasScale)
{
    // A box at (100, 50) of width 100 holding a text 60 pixels wide at font height 16, burnt at
    // scale 2: the block starts at 240 and its line ends at 132, in a font 32 pixels high.
    Overlay text = textAt(100, 50, 100, 20, kRed);
    text.textWidth = 60;
    QImage image = filled(600, 300, Qt::white);
    burnOverlay(image, text, 2.0f);
    const QRect ink = boxOf(image, qRgb(255, 0, 0));
    ASSERT_FALSE(ink.isNull());
    EXPECT_GE(ink.left(), 240);
    EXPECT_LE(ink.left(), 244);
    EXPECT_LE(ink.bottom(), 131);
    EXPECT_GE(ink.bottom(), 124); // the descender of the g
    EXPECT_GE(ink.top(), 100);
    EXPECT_GT(ink.height(), 20); // the font was scaled, not left at 16
    // The font is the largest whose cell fits 32 pixels.
    EXPECT_NEAR(QFontMetrics(fontWithCellHeight(text.font, 32, false)).height(), 32, 1);
    // No smoothing: every pixel is either the picture's or the text's colour.
    for (int y = ink.top(); y <= ink.bottom(); ++y)
        for (int x = ink.left(); x <= ink.right(); ++x)
            ASSERT_TRUE(image.pixel(x, y) == qRgb(255, 255, 255) ||
                        image.pixel(x, y) == qRgb(255, 0, 0));
    // Outside the block nothing changed.
    EXPECT_EQ(boxOf(image, qRgb(255, 255, 255)).size(), image.size());
}

// The rows of an image that hold the colour, grouped into bands of touching rows: one per line.
int inkBands(const QImage& image, QRgb colour)
{
    int bands = 0;
    bool inBand = false;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        if (ink && !inBand)
            ++bands;
        inBand = ink;
    }
    return bands;
}

TEST(OverlayTest, TheCanvasShowsExactlyTheTextThatIsBurntIn)
{
    struct Case {
        const char* name;
        const char* text; // empty: the new text as "Add" makes it
        int lines;
    };
    const Case cases[] = {
        {"new text", "", 1},
        {"longer than its box", "A birthday by the sea, long ago and far away", 1},
        {"two lines", "First line\nand a second, longer line", 2},
        {"short", "Hi", 1},
        {"two lines at the left edge", "A long summer by the sea\nwith everyone we love", 2},
        {"one long line at the left edge", "A long summer by the sea with everyone we love", 1},
    };
    for (const Case& c : cases) {
        OverlayLayer layer;
        layer.setDisplaySize(640, 480);
        layer.setColour(kRed);
        Overlay* added = layer.addText();
        ASSERT_NE(added, nullptr) << c.name;
        const bool atTheEdge = std::string(c.name).find("edge") != std::string::npos;
        if (*c.text != '\0') {
            added->text = c.text;
            if (!atTheEdge)
                added->x = 250; // room on both sides for the centred block
        }
        added->colour = kRed;
        added->selected = false;
        Overlay text = *added;

        QImage canvas = filled(640, 480, Qt::black);
        {
            QPainter painter(&canvas);
            drawOverlay(painter, text);
        }
        QImage burnt = filled(640, 480, Qt::black);
        burnOverlay(burnt, text, 1.0f);
        const QRect shown = boxOf(canvas, qRgb(255, 0, 0));
        ASSERT_FALSE(shown.isNull()) << c.name;
        EXPECT_EQ(inkBands(canvas, qRgb(255, 0, 0)), c.lines) << c.name;
        // Pixel for pixel the same: same words, same lines, same place, nothing cut off.
        EXPECT_EQ(canvas, burnt) << c.name;
        // Every word shows: the ink is as wide as the widest line, and inside the picture.
        const QFontMetrics metrics(qtFont(text.font));
        int widest = 0;
        for (const QString& line : QString::fromStdString(text.text).split('\n'))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        EXPECT_GE(shown.width(), widest - 4) << c.name;
        if (atTheEdge)
            EXPECT_LE(shown.left(), 2) << c.name; // moved in from the edge, not cut at it

        // Burnt at twice the size, the text keeps its lines and its place.
        QImage larger = filled(1280, 960, Qt::black);
        burnOverlay(larger, text, 2.0f);
        const QRect big = boxOf(larger, qRgb(255, 0, 0));
        EXPECT_EQ(inkBands(larger, qRgb(255, 0, 0)), c.lines) << c.name;
        EXPECT_NEAR(big.left(), 2 * shown.left(), 4) << c.name;
        EXPECT_NEAR(big.top(), 2 * shown.top(), 4) << c.name;
        // The larger font is chosen by its cell height, so its width may differ a little.
        EXPECT_NEAR(big.width(), 2 * shown.width(), shown.width() / 10) << c.name;
    }
}

TEST(OverlayTest, TextsAreBurntInTheirOwnColours)
{
    struct Case {
        int value;
        QRgb rgb;
    };
    const Case cases[] = {
        {kRed, qRgb(255, 0, 0)}, {kGreen, qRgb(0, 255, 0)}, {kBlue, qRgb(0, 0, 255)}};
    QImage image = filled(400, 300, Qt::white);
    for (int i = 0; i < 3; ++i) {
        Overlay text = textAt(10, 10 + 30 * i, 100, 20, cases[i].value);
        text.text = "Colour";
        text.textWidth = 50;
        burnOverlay(image, text, 1.5f);
    }
    for (int i = 0; i < 3; ++i) {
        const QRect ink = boxOf(image, cases[i].rgb);
        ASSERT_FALSE(ink.isNull()) << i;
        EXPECT_GE(ink.top(), int((10 + 30 * i) * 1.5)) << i;
        EXPECT_LE(ink.bottom(), int((10 + 30 * i + 16) * 1.5)) << i;
    }
}

TEST(OverlayTest, DecorationIsBurntAsSquareOfSixtyTimesTheScale)
{
    // Resized to 120 x 120 on the canvas, the decoration is still burnt 60 x scale wide.
    const Overlay decoration = decorationAt(10, 20, 120, filled(20, 20, Qt::red));
    QImage image = filled(400, 400, Qt::white);
    burnOverlay(image, decoration, 2.5f);
    EXPECT_EQ(boxOf(image, qRgb(255, 0, 0)), QRect(25, 50, 150, 150));
}

TEST(OverlayTest, DecorationTransparencyAndBlackAreLeftOut)
{
    test::TempDir dir;
    // Left half: a red shadow at half alpha; top right: fully transparent white; bottom right:
    // opaque black.
    QImage art(60, 60, QImage::Format_ARGB32);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            art.setPixel(x, y,
                         x < 30   ? qRgba(255, 0, 0, 128)
                         : y < 30 ? qRgba(255, 255, 255, 0)
                                  : qRgba(0, 0, 0, 255));
    const QImage prepared = prepareDecoration(writePng(dir.file("shadow.png"), art));
    ASSERT_FALSE(prepared.isNull());
    EXPECT_EQ(prepared.pixel(5, 5), qRgb(127, 0, 0));
    EXPECT_EQ(prepared.pixel(45, 5), qRgb(0, 0, 0));
    QImage image = filled(100, 100, Qt::blue);
    burnOverlay(image, decorationAt(0, 0, 60, prepared), 1.0f);
    EXPECT_EQ(image.pixel(10, 30), qRgb(127, 0, 0));
    EXPECT_EQ(image.pixel(50, 10), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(50, 50), qRgb(0, 0, 255));

    // A palette picture without a transparent entry: its first entry is not drawn.
    QImage indexed(4, 4, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(255, 255, 255), qRgb(0, 200, 0)});
    indexed.fill(0);
    indexed.setPixel(1, 1, 1);
    const QImage palette = prepareDecoration(writePng(dir.file("palette.png"), indexed));
    ASSERT_FALSE(palette.isNull());
    EXPECT_EQ(palette.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(palette.pixel(1, 1), qRgb(0, 200 * 255 / 256, 0));
}

TEST(OverlayTest, SelectedOverlaysShowInvertedHandles)
{
    Overlay decoration = decorationAt(100, 100, 60, filled(10, 10, Qt::red));
    decoration.selected = true;
    OverlayLayer layer = layerOf({decoration});
    QImage canvas = filled(300, 300, Qt::white);
    QPainter painter(&canvas);
    layer.drawOverlays(painter);
    painter.end();
    EXPECT_EQ(canvas.pixel(130, 130), qRgb(255, 0, 0));
    // The handle on the top-left corner inverts the white picture around it.
    EXPECT_EQ(canvas.pixel(98, 98), qRgb(0, 0, 0));
    EXPECT_EQ(canvas.pixel(90, 90), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(161, 131), qRgb(0, 0, 0)); // the right edge handle
}

TEST(DecorationCatalogueTest, ListsTheFirstThreeLowerCasePngFiles)
{
    test::TempDir dir;
    const std::string folder = decorationFolder(dir.path(), "Mark");
    for (const char* name : {"a.png", "b.png", "c.png", "d.png", "e.png", "X.PNG", "f.b.png"})
        writePng(folder + "/" + name, filled(40, 20, Qt::red));
    const std::vector<DecorationChoice> choices = decorationChoices(folder);
    ASSERT_EQ(choices.size(), 3u);
    for (const DecorationChoice& choice : choices) {
        const QString name = QFileInfo(QString::fromStdString(choice.path)).fileName();
        EXPECT_TRUE(QStringList({"a.png", "b.png", "c.png", "d.png", "e.png"}).contains(name))
            << name.toStdString();
        // The 40 x 20 picture fills the width of a white square, 35 pixels high, centred.
        const QImage& thumbnail = choice.thumbnail;
        ASSERT_EQ(thumbnail.size(), QSize(70, 70));
        EXPECT_EQ(thumbnail.pixel(35, 35), qRgb(255, 0, 0));
        EXPECT_EQ(thumbnail.pixel(35, 10), qRgb(255, 255, 255));
        EXPECT_EQ(thumbnail.pixel(0, 35), qRgb(0xC0, 0xC0, 0xC0));
    }
    EXPECT_TRUE(decorationChoices(dir.file("none")).empty());
}

class OverlaySavingTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string tempFolder = dir.file("work/temp");

    PhotoItem photoOf(const QImage& image)
    {
        PhotoItem photo;
        EXPECT_TRUE(photo.create(writePng(dir.file("photo.png"), image)));
        return photo;
    }
    QImage workingCopy(const PhotoItem& photo)
    {
        DecodedImage decoded = decodeImage(photo.workingPath);
        EXPECT_TRUE(decoded.ok()) << decoded.error;
        return decoded.image.convertToFormat(QImage::Format_RGB32);
    }
};

TEST_F(OverlaySavingTest, SavingBurnsOverlaysAfreshAndListsThemAfterTheTransforms)
{
    // 1320 x 960: shown at 660 x 480 with scale 2.
    PhotoItem photo = photoOf(filled(1320, 960, Qt::white));
    const std::string star = writePng(dir.file("star.png"), filled(16, 16, Qt::green));
    PhotoEditCanvas canvas;
    ASSERT_EQ(canvas.openPhoto(photo, tempFolder), "");
    canvas.flipVertically();
    Overlay* text = canvas.overlays().addText();
    ASSERT_NE(text, nullptr);
    text->colour = kRed;
    ASSERT_NE(canvas.overlays().addDecoration(star), nullptr);
    canvas.composed(); // measures the text
    ASSERT_TRUE(photo.makeThumbnail(kCoverThumbnailSize, true));
    EXPECT_EQ(photo.thumbnail.pixel(3, 3), qRgb(255, 255, 255));

    ASSERT_EQ(canvas.savePhotoEdits(photo, tempFolder), "");
    // The thumbnail shows the saved picture, decoration included.
    ASSERT_EQ(photo.thumbnail.size(), QSize(80, 60));
    EXPECT_GT(qGreen(photo.thumbnail.pixel(3, 3)), 200);
    EXPECT_LT(qRed(photo.thumbnail.pixel(3, 3)), 60);
    const std::string bytes = test::readFile(photo.workingPath);
    ASSERT_EQ(canvas.savePhotoEdits(photo, tempFolder), "");
    EXPECT_EQ(test::readFile(photo.workingPath), bytes);
    ASSERT_EQ(photo.edits.size(), 3u);
    EXPECT_EQ(photo.edits[0].kind, PhotoEditKind::FlipVertically);
    ASSERT_NE(photo.edits[1].textOverlay(), nullptr);
    EXPECT_EQ(photo.edits[1].textOverlay()->text, "Insert text here!");
    EXPECT_EQ(photo.edits[1].textOverlay()->colour, kRed);
    ASSERT_NE(photo.edits[2].imageOverlay(), nullptr);
    EXPECT_EQ(photo.edits[2].imageOverlay()->imageName, star);
    const QImage first = workingCopy(photo);
    // The first decoration sits at (5, 0) and the first text at y = 340 on a 660 x 480 display.
    EXPECT_EQ(boxOf(first, qRgb(0, 254, 0)), QRect(2 * 5, 0, 120, 120));
    const QRect ink = boxOf(first, qRgb(255, 0, 0));
    EXPECT_TRUE(QRect(0, 2 * 340, 2 * 660, 2 * 16).contains(ink)) << ink.y();

    // A text moved after saving leaves nothing at its old place.
    canvas.overlays().overlays()[0].y = 10;
    ASSERT_EQ(canvas.savePhotoEdits(photo, tempFolder), "");
    const QImage second = workingCopy(photo);
    const QRect moved = boxOf(second, qRgb(255, 0, 0));
    EXPECT_LT(moved.bottom(), 2 * 30);
    EXPECT_EQ(second.pixel(ink.center()), qRgb(255, 255, 255));
}

TEST_F(OverlaySavingTest, ReopeningRecreatesOverlaysWithTheFontTheListCameWith)
{
    PhotoItem photo = photoOf(filled(640, 480, Qt::white));
    const std::string star = writePng(dir.file("star.png"), filled(16, 16, Qt::green));
    PhotoEditCanvas canvas;
    ASSERT_EQ(canvas.openPhoto(photo, tempFolder), "");
    ASSERT_EQ(canvas.savePhotoEdits(photo, tempFolder), ""); // the working copy exists now

    TextOverlay text;
    text.text = "Hello";
    text.x = 30;
    text.y = 40;
    text.cx = 120;
    text.cy = 24;
    text.fontHeight = 20;
    text.fontWeight = 700;
    text.colour = kBlue;
    text.font.faceName = "Courier";
    text.font.height = 20;
    ImageOverlay image;
    image.imageName = star;
    image.x = 200;
    image.y = 100;
    image.cx = image.cy = 90;
    photo.edits = {PhotoEdit::text(text), PhotoEdit::image(image)};

    for (const bool written : {true, false}) {
        photo.listWrittenByEditor = written;
        ASSERT_EQ(canvas.openPhoto(photo, tempFolder), "");
        const std::vector<Overlay>& overlays = canvas.overlays().overlays();
        ASSERT_EQ(overlays.size(), 2u);
        EXPECT_EQ(overlays[0].rect(), QRect(30, 40, 120, 24));
        EXPECT_EQ(overlays[0].text, "Hello");
        EXPECT_EQ(overlays[0].colour, kBlue);
        EXPECT_EQ(overlays[0].font.weight, 700);
        EXPECT_EQ(overlays[0].font.height, 20);
        // A list from a project file shows in the canvas's current face.
        EXPECT_EQ(overlays[0].font.faceName, written ? "Courier" : "Arial");
        EXPECT_EQ(overlays[1].rect(), QRect(200, 100, 90, 90));
        EXPECT_FALSE(overlays[1].picture.isNull());
    }
}

} // namespace
} // namespace pictavo
