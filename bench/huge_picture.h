#pragma once

// A 144-megapixel PNG of one colour (a few hundred kilobytes), streamed to disk by libvips so
// that the benchmark itself never holds it. Include before any Qt header: the GLib headers under
// libvips use "signals" as a name, which Qt defines as a keyword macro.

#include <vips/vips.h>

#include <string>

namespace pictavo::bench {

inline bool writeHugePng(const std::string& path)
{
    VipsImage* black = nullptr;
    if (vips_black(&black, 12000, 12000, "bands", 3, nullptr) != 0)
        return false;
    const double add[] = {200, 40, 30};
    const double times[] = {1, 1, 1};
    VipsImage* coloured = nullptr;
    const int failed = vips_linear(black, &coloured, const_cast<double*>(times),
                                   const_cast<double*>(add), 3, "uchar", TRUE, nullptr);
    g_object_unref(black);
    if (failed != 0)
        return false;
    VipsImage* tagged = nullptr;
    const bool ok =
        vips_copy(coloured, &tagged, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr) == 0 &&
        vips_pngsave(tagged, path.c_str(), nullptr) == 0;
    g_object_unref(coloured);
    if (tagged != nullptr)
        g_object_unref(tagged);
    return ok;
}

} // namespace pictavo::bench
