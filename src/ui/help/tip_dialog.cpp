/*
 * Shows one tip at a time from a text file, with the tip's number, Previous and Next buttons that
 * wrap around, and a check box whose toggles are passed on as showAtStartChanged. readTips splits
 * the file into paragraphs at blank lines. The constructor adds a built-in tip when the file
 * yields none, so the list is never empty, and starts at a random tip. showTip keeps current_ in
 * range, which tipText relies on.
 */
#include "ui/help/tip_dialog.h"

#include "ui/widgets/icons.h"

#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTextStream>
#include <QVBoxLayout>

namespace pictavo {

// The lines of a paragraph are trimmed and joined with single spaces; runs of blank lines give no
// empty tips, and an unreadable file gives an empty list. For example, "a\n b\n\n\nc" gives "a b"
// and "c".
QStringList TipDialog::readTips(const QString& path)
{
    QStringList tips;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return tips;
    QTextStream in(&file);
    QString paragraph;
    auto flush = [&] {
        if (!paragraph.trimmed().isEmpty())
            tips.append(paragraph.trimmed());
        paragraph.clear();
    };
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.trimmed().isEmpty())
            flush();
        else
            paragraph += (paragraph.isEmpty() ? QString() : QStringLiteral(" ")) + line.trimmed();
    }
    // The final flush keeps the last paragraph when the file does not end with a blank line.
    flush();
    return tips;
}

TipDialog::TipDialog(const QString& tipsFile, bool showAtStart, QWidget* parent)
    : QDialog(parent), tips_(readTips(tipsFile)), text_(new QLabel(this)),
      counter_(new QLabel(this)), showAtStart_(new QCheckBox(tr("Show tips at start"), this))
{
    setObjectName(QStringLiteral("Dialog"));
    setWindowTitle(tr("Tip of the Day"));
    // The fallback guarantees at least one tip, which the modulo in showTip and the bounded() call
    // below both need, since each requires a count above zero.
    if (tips_.isEmpty())
        tips_.append(tr("Start with the Photos page: add a slideshow and its photos, then make "
                        "your video on the Create video page."));

    auto* icon = new QLabel(this);
    icon->setPixmap(programIcon(QStringLiteral("tip")).pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);
    auto* heading = new QLabel(tr("Did you know...?"), this);
    heading->setObjectName(QStringLiteral("tipHeading"));
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.25);
    heading->setFont(font);
    text_->setObjectName(QStringLiteral("tipText"));
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    text_->setMinimumSize(360, 110);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* previous = new QPushButton(tr("Previous"), this);
    auto* next = new QPushButton(tr("Next Tip"), this);
    auto* close = new QPushButton(tr("Close"), this);
    close->setDefault(true);
    connect(previous, &QPushButton::clicked, this, [this] { showTip(current_ - 1); });
    connect(next, &QPushButton::clicked, this, [this] { showTip(current_ + 1); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    showAtStart_->setChecked(showAtStart);
    // The box is checked before this connection is made, so the initial state emits nothing; only
    // later toggles are re-emitted.
    connect(showAtStart_, &QCheckBox::toggled, this, &TipDialog::showAtStartChanged);

    auto* textColumn = new QVBoxLayout;
    textColumn->addWidget(heading);
    textColumn->addWidget(text_, 1);
    textColumn->addWidget(counter_);
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addLayout(textColumn, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(showAtStart_);
    buttons->addStretch(1);
    buttons->addWidget(previous);
    buttons->addWidget(next);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    // Starts at a random index in the range 0 to count minus 1.
    showTip(static_cast<int>(QRandomGenerator::global()->bounded(tips_.size())));
}

void TipDialog::showTip(int index)
{
    const int count = tipCount();
    // The double modulo maps any index, negative ones included, into range: with 5 tips, -1 gives
    // ((-1 % 5) + 5) % 5 = 4, and 5 gives 0. This is what makes Previous and Next wrap.
    current_ = ((index % count) + count) % count;
    text_->setText(tips_.at(current_));
    // The counter is 1-based, so index 0 of 5 reads as tip 1 of 5.
    counter_->setText(tr("Tip %1 of %2").arg(current_ + 1).arg(count));
}

QString TipDialog::tipText() const
{
    return tips_.at(current_);
}

bool TipDialog::showAtStart() const
{
    return showAtStart_->isChecked();
}

} // namespace pictavo
