/*
 * Packs and unpacks the byte blocks that storyboard drags carry. A list of photo indices becomes a
 * little-endian 32-bit count followed by each index as a 32-bit integer. A transition's picking
 * position becomes a single little-endian 32-bit integer. Blocks whose length or content does not
 * match decode to an empty list or -1.
 */
#include "ui/effects/image_line_data.h"

#include "effects/effect_catalogue.h"

#include <QtEndian>

namespace pictavo {

namespace {

void appendInt32(QByteArray& bytes, int value)
{
    char raw[4];
    qToLittleEndian<qint32>(value, raw);
    bytes.append(raw, 4);
}

} // namespace

QByteArray encodeImageLineData(const std::vector<int>& photos)
{
    QByteArray bytes;
    appendInt32(bytes, int(photos.size()));
    for (int photo : photos)
        appendInt32(bytes, photo);
    return bytes;
}

std::vector<int> decodeImageLineData(const QByteArray& bytes)
{
    if (bytes.size() < 4)
        return {};
    const qint32 count = qFromLittleEndian<qint32>(bytes.constData());
    // A block holding three indices must be 16 bytes long, since count 3 equals 16 / 4 - 1. A zero
    // or negative count, a trailing partial integer or any length mismatch yields an empty list.
    if (count <= 0 || qsizetype(count) != bytes.size() / 4 - 1 || bytes.size() % 4 != 0)
        return {};
    std::vector<int> photos;
    for (qint32 k = 0; k < count; ++k)
        photos.push_back(qFromLittleEndian<qint32>(bytes.constData() + 4 * (k + 1)));
    return photos;
}

QByteArray encodeTransitionEffectData(int pickPosition)
{
    QByteArray bytes;
    appendInt32(bytes, pickPosition);
    return bytes;
}

int decodeTransitionEffectData(const QByteArray& bytes)
{
    if (bytes.size() != 4)
        return -1;
    const int position = qFromLittleEndian<qint32>(bytes.constData());
    return isTransitionType(position) ? position : -1;
}

} // namespace pictavo
