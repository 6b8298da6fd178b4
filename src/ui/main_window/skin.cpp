#include "ui/main_window/skin.h"

#include "core/log.h"

#include <QApplication>
#include <QFile>

namespace pictavo {

bool applySkin(QApplication& application, const QString& applicationFolder)
{
    QFile file(applicationFolder + QLatin1Char('/') + QLatin1String(kSkinFileName));
    if (!file.open(QIODevice::ReadOnly)) {
        writeLog("the skin file cannot be read; the plain look is used");
        return false;
    }
    // A style sheet is text of a modest size; anything else is not a skin.
    const QByteArray bytes = file.read(4 << 20);
    QString sheet = QString::fromUtf8(bytes);
    if (sheet.trimmed().isEmpty() || sheet.contains(QChar(0))) {
        writeLog("the skin file is empty or not text; the plain look is used");
        return false;
    }
    sheet.replace(QStringLiteral("@APPDIR@"), applicationFolder);
    application.setStyleSheet(sheet);
    return true;
}

} // namespace pictavo
