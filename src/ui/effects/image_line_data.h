#pragma once

// What the storyboard's drags carry.

#include <QByteArray>

#include <vector>

namespace pictavo {

// The MIME types of photos dragged inside the strip ("ImageLineClipbrd": a block of 32-bit
// little-endian integers, the count and then the photo indices) and of a transition dragged
// from the transition list ("TransitionEffect": one 32-bit integer, the picking position).
inline constexpr const char* kImageLineMimeType = "application/x-pictavo-ImageLineClipbrd";
inline constexpr const char* kTransitionEffectMimeType = "application/x-pictavo-TransitionEffect";

QByteArray encodeImageLineData(const std::vector<int>& photos);
// The photo indices of an "ImageLineClipbrd" block; empty when the block is malformed.
std::vector<int> decodeImageLineData(const QByteArray& bytes);
QByteArray encodeTransitionEffectData(int pickPosition);
// The picking position of a "TransitionEffect" block, or -1.
int decodeTransitionEffectData(const QByteArray& bytes);

} // namespace pictavo
