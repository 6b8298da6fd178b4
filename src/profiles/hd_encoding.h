#pragma once

// How HD videos are encoded, shared by the program (colour conversion) and the encoder library
// (colour tags). Header only, without library types, so the encoder library can include it too.
//
// HD frames (720 lines and more) are converted with BT.709 and tagged so.

namespace pictavo::hd {

// Frames of 720 lines and more: BT.709.
inline constexpr bool isHdFrame(int /*width*/, int height)
{
    return height >= 720;
}

} // namespace pictavo::hd
