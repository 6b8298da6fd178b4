/*
 * Reads the program's stored links, version and start-tip flag, and writes that flag back. Each
 * call opens QSettings under the same organisation and application names.
 */
#include "ui/main_window/user_settings.h"

#include <QSettings>

namespace pictavo {

UserSettings UserSettings::read()
{
    QSettings store(QString::fromLatin1(kSettingsOrganisation),
                    QString::fromLatin1(kSettingsApplication));
    UserSettings settings;
    // A missing key keeps the default that the freshly made UserSettings already holds.
    settings.version = store.value(QStringLiteral("Version"), settings.version).toString();
    settings.homeLink = store.value(QStringLiteral("Link/Home"), settings.homeLink).toString();
    settings.updateLink =
        store.value(QStringLiteral("Link/Update"), settings.updateLink).toString();
    // The flag is stored as a number. A missing key reads as 0, which means no tip, and any
    // non-zero value means show.
    settings.showTipAtStart =
        store.value(QStringLiteral("TipEveryDay/TipDisplayFlag"), 0).toInt() != 0;
    return settings;
}

void UserSettings::writeShowTipAtStart(bool show)
{
    QSettings store(QString::fromLatin1(kSettingsOrganisation),
                    QString::fromLatin1(kSettingsApplication));
    // Writes 1 or 0, the form that read expects.
    store.setValue(QStringLiteral("TipEveryDay/TipDisplayFlag"), show ? 1 : 0);
}

} // namespace pictavo
