/*
 * Builds the About dialog. A 64-pixel application icon sits beside a column with the product name
 * and version in a larger bold font, a short summary and the home address as a clickable link. A
 * right-aligned default OK button accepts the dialog. productText is static and supplies the name
 * label's text.
 */
#include "ui/help/about_dialog.h"

#include "ui/widgets/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pictavo {

QString AboutDialog::productText(const QString& version)
{
    return QStringLiteral("Pictavo ") + version;
}

AboutDialog::AboutDialog(const QString& version, const QString& homeLink, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Dialog"));
    setWindowTitle(tr("About Pictavo"));
    auto* icon = new QLabel(this);
    icon->setPixmap(applicationIcon().pixmap(64, 64));
    icon->setAlignment(Qt::AlignTop);
    auto* product = new QLabel(productText(version), this);
    product->setObjectName(QStringLiteral("aboutProduct"));
    QFont font = product->font();
    font.setBold(true);
    // The name is drawn at 1.4 times the label's default point size.
    font.setPointSizeF(font.pointSizeF() * 1.4);
    product->setFont(font);
    auto* summary = new QLabel(tr("Turns your photos into videos with motion, transitions and "
                                  "music."),
                               this);
    summary->setWordWrap(true);
    // Both the shown text and the link target are HTML-escaped, so characters such as & or quotes
    // in the address cannot break the anchor markup.
    auto* link = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>")
                                .arg(homeLink.toHtmlEscaped(), homeLink.toHtmlEscaped()),
                            this);
    link->setObjectName(QStringLiteral("aboutLink"));
    link->setTextFormat(Qt::RichText);
    link->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // With external links opened by the label itself, a click hands the address to the desktop's
    // default handler; the dialog emits nothing for it.
    link->setOpenExternalLinks(true);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);

    auto* text = new QVBoxLayout;
    text->addWidget(product);
    text->addWidget(summary);
    text->addWidget(link);
    text->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addSpacing(12);
    top->addLayout(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->setContentsMargins(18, 18, 18, 14);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    setMinimumWidth(380);
}

} // namespace pictavo
