/*
 * Lists the decoration categories, builds each category's folder path, and turns up to
 * kDecorationChoices PNG files of a folder into path-and-thumbnail pairs for the editor.
 * decorationChoices reads the folder unsorted, decodes each candidate and passes it to
 * decorationThumbnail, so the pictures offered and their order are whatever the file system
 * returns first.
 */
#include "edit/decoration_catalogue.h"

#include "raster/raster_image.h"

#include <QDir>
#include <QPainter>

namespace pictavo {

const std::vector<std::string>& decorationCategories()
{
    static const std::vector<std::string> categories{"Animal", "Dress", "Face", "Mark", "Other"};
    return categories;
}

std::string decorationFolder(const std::string& applicationFolder, const std::string& category)
{
    return applicationFolder + "/decorate_pics/" + category;
}

QImage decorationThumbnail(const QImage& picture)
{
    const int side = kDecorationThumbnailSide;
    QImage thumbnail(side, side, QImage::Format_RGB32);
    thumbnail.fill(Qt::white);
    QPainter painter(&thumbnail);
    if (!picture.isNull()) {
        // q is height over width. A 140 x 70 picture gives q = 0.5 and is drawn 70 x 35 at top 17.
        // A 35 x 70 picture gives q = 2 and is drawn 35 x 70 at left 17.
        const double q = double(picture.height()) / picture.width();
        QRect target;
        if (q > 1) {
            const int width = static_cast<int>(side / q);
            target = QRect((side - width) / 2, 0, width, side);
        } else {
            const int height = static_cast<int>(side * q);
            target = QRect(0, (side - height) / 2, side, height);
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(target, picture);
    }
    painter.setPen(QColor(0xC0, 0xC0, 0xC0));
    painter.drawRect(0, 0, side - 1, side - 1);
    return thumbnail;
}

std::vector<DecorationChoice> decorationChoices(const std::string& folder)
{
    std::vector<DecorationChoice> choices;
    const QDir dir(QString::fromStdString(folder));
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QString& name : names) {
        if (int(choices.size()) == kDecorationChoices)
            break;
        // Only the text after the first dot counts, compared exactly: "a.png" passes, while
        // "a.b.png" and "a.PNG" are skipped.
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        if (dot < 0 || name.mid(dot + 1) != QLatin1String("png"))
            continue;
        const std::string path = dir.filePath(name).toStdString();
        const DecodedImage decoded = decodeImage(path);
        if (!decoded.ok() || decoded.image.isNull())
            break;
        choices.push_back({path, decorationThumbnail(decoded.image)});
    }
    return choices;
}

} // namespace pictavo
