#pragma once

// The per-user settings of the desktop program (organisation "Pictavo"): the version text of
// the About box, the home and update addresses and the tip of the day's show-at-start flag.

#include <QString>

namespace pictavo {

inline constexpr const char* kSettingsOrganisation = "Pictavo";
inline constexpr const char* kSettingsApplication = "Pictavo";
inline constexpr const char* kDefaultVersion = "2.0.0";
inline constexpr const char* kDefaultHomeLink = "https://pictavo.example.org/";
inline constexpr const char* kDefaultUpdateLink = "https://pictavo.example.org/download/";

struct UserSettings {
    QString version = QString::fromLatin1(kDefaultVersion);
    QString homeLink = QString::fromLatin1(kDefaultHomeLink);
    QString updateLink = QString::fromLatin1(kDefaultUpdateLink);
    // Show the tip of the day at start (no value stored means off).
    bool showTipAtStart = false;

    // Reads the stored values; missing ones keep the defaults.
    static UserSettings read();
    // Stores the tip of the day's flag.
    static void writeShowTipAtStart(bool show);
};

} // namespace pictavo
