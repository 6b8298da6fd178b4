/*
 * Lays out a page that has no widgets of its own yet: its title and description, centred.
 */
#include "ui/main_window/placeholder_page.h"

#include <QLabel>
#include <QVBoxLayout>

namespace pictavo {

PlaceholderPage::PlaceholderPage(ProjectSession& session, const QString& title,
                                 const QString& description, QWidget* parent)
    : Page(session, parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("pageHeading"));
    QFont font = heading->font();
    // The heading is bold and 1.4 times the label's default size, so 10 pt becomes 14 pt.
    font.setPointSizeF(font.pointSizeF() * 1.4);
    font.setBold(true);
    heading->setFont(font);
    auto* text = new QLabel(description, this);
    text->setWordWrap(true);
    // The two object names let the style sheet select these labels.
    text->setObjectName(QStringLiteral("pageDescription"));
    for (QLabel* label : {heading, text})
        label->setAlignment(Qt::AlignCenter);
    // Stretches of 1 above and 2 below put a third of the spare height over the text and two
    // thirds under it. The text therefore sits above the middle.
    layout->addStretch(1);
    layout->addWidget(heading);
    layout->addWidget(text);
    layout->addStretch(2);
}

} // namespace pictavo
