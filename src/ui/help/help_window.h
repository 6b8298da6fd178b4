#pragma once

#include <QDialog>
#include <QUrl>

class QTextBrowser;

namespace pictavo {

// The program's help: its own HTML pages shown in a browser window with back, forward and
// contents buttons. One window serves every request.
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(const QString& helpFolder, QWidget* parent = nullptr);
    // Shows a page of the help folder ("GettingStart/Getting Starte.htm"); the contents page
    // when that page is missing.
    void showTopic(const QString& relativePath);
    QUrl currentPage() const;

private:
    QString folder_;
    QTextBrowser* browser_;
};

// The topic "Help Manual" and F1 open.
inline constexpr const char* kGettingStartedTopic = "GettingStart/Getting Starte.htm";
inline constexpr const char* kHelpContentsTopic = "index.htm";

} // namespace pictavo
