#pragma once

#include <QDialog>

namespace pictavo {

// The About box: the product name and version, the home address as a link, OK.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    AboutDialog(const QString& version, const QString& homeLink, QWidget* parent = nullptr);
    // "Pictavo " and the version text.
    static QString productText(const QString& version);
};

} // namespace pictavo
