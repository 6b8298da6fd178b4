#pragma once

#include <QString>

class QApplication;

namespace pictavo {

// The skin file in the application folder.
inline constexpr const char* kSkinFileName = "brenwickskinpss.smf";

// Reads the skin (a Qt style sheet; "@APPDIR@" stands for the application folder) and applies
// it to the whole program. A missing, unreadable or empty skin leaves the plain look; the result
// says whether a skin was applied.
bool applySkin(QApplication& application, const QString& applicationFolder);

} // namespace pictavo
