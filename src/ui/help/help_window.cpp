/*
 * Shows the help's HTML pages in a resizable window whose text browser resolves relative names
 * against the help folder. Every link click goes through one handler: web and mail addresses go to
 * the desktop, and any other link loads in the browser, so the history holds only pages shown
 * here. The Back and Forward buttons follow the browser's history. Contents and showTopic fall
 * back to the contents page, and to an inline notice when even that file is absent.
 */
#include "ui/help/help_window.h"

#include "ui/widgets/icons.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace pictavo {

HelpWindow::HelpWindow(const QString& helpFolder, QWidget* parent)
    : QDialog(parent), folder_(helpFolder), browser_(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("Dialog"));
    setWindowTitle(tr("Pictavo Help"));
    // Qt::Window makes the dialog a top-level window with minimise and maximise buttons instead of
    // a plain dialog frame.
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    browser_->setObjectName(QStringLiteral("helpBrowser"));
    browser_->setSearchPaths({folder_});
    browser_->document()->setDocumentMargin(14);
    // Links to the web open in the desktop's browser; the help's own pages open here.
    browser_->setOpenLinks(false);
    // With openLinks off, the browser does not follow a click by itself; this handler decides by
    // scheme, and any scheme other than the three listed loads inside the window.
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https") ||
            url.scheme() == QLatin1String("mailto"))
            QDesktopServices::openUrl(url);
        else
            browser_->setSource(url);
    });

    auto* back = new QPushButton(tr("Back"), this);
    auto* forward = new QPushButton(tr("Forward"), this);
    auto* contents = new QPushButton(tr("Contents"), this);
    auto* close = new QPushButton(tr("Close"), this);
    // Both start disabled because the history is empty; the availability signals connected below
    // switch them on and off afterwards.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
    connect(contents, &QPushButton::clicked, this,
            [this] { showTopic(QString::fromLatin1(kHelpContentsTopic)); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addWidget(contents);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(browser_, 1);
    resize(760, 600);
}

void HelpWindow::showTopic(const QString& relativePath)
{
    // A folder "/help" with topic "a/b.htm" gives "/help/a/b.htm"; when that file is missing, the
    // contents page "/help/index.htm" is tried instead.
    QString path = folder_ + QLatin1Char('/') + relativePath;
    if (!QFileInfo::exists(path))
        path = folder_ + QLatin1Char('/') + QLatin1String(kHelpContentsTopic);
    if (!QFileInfo::exists(path)) {
        // The folder path is escaped because it is inserted into HTML markup.
        browser_->setHtml(tr("<h2>Help is not installed</h2><p>The help pages were not found in "
                             "%1.</p>")
                              .arg(folder_.toHtmlEscaped()));
        return;
    }
    browser_->setSource(QUrl::fromLocalFile(path));
}

QUrl HelpWindow::currentPage() const
{
    return browser_->source();
}

} // namespace pictavo
