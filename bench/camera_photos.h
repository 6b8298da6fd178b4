#pragma once

// Folders of camera photos for the benchmarks: one 12-megapixel photo-like JPEG (4000 x 3000,
// soft waves with a little noise) under many names, as hard links, so that every name is
// decoded on its own while the disk holds one copy.

#include "raster/raster_image.h"

#include <QDir>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <unistd.h>
#include <vector>

namespace pictavo::bench {

// A photo-like picture: soft waves with a little sensor-like noise.
inline QImage photoLikeImage(int width, int height, unsigned seed = 11)
{
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-6, 6);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double wave = 60.0 * std::sin(x / 170.0) * std::cos(y / 230.0);
            line[x] = qRgb(std::clamp(int(120 + wave + x / 40) + noise(random), 0, 255),
                           std::clamp(int(100 - wave + y / 30) + noise(random), 0, 255),
                           std::clamp(int(140 + wave / 2) + noise(random), 0, 255));
        }
    }
    return image;
}

inline std::vector<QString> writeCameraPhotos(const QString& folder, int count)
{
    const std::string first = QDir(folder).filePath("photo_000.jpg").toStdString();
    const QImage image = photoLikeImage(4000, 3000);
    if (!saveImage(image, first).ok())
        std::abort();
    std::vector<QString> names{QString::fromStdString(first)};
    for (int i = 1; i < count; ++i) {
        const QString name =
            QDir(folder).filePath(QString("photo_%1.jpg").arg(i, 3, 10, QChar('0')));
        if (::link(first.c_str(), name.toLocal8Bit().constData()) != 0)
            std::abort();
        names.push_back(name);
    }
    return names;
}

} // namespace pictavo::bench
