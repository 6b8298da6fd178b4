/*
 * Counts down in a modal box before the power-off. A one-second timer decrements left_, and the
 * label is rewritten after every tick. When the count reaches zero the timer stops and the box
 * accepts itself, just as if OK had been pressed. The buttons accept or reject the box at any
 * time.
 */
#include "ui/create_video/shutdown_countdown.h"

#include "production/shutdown.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pictavo {

ShutdownCountdown::ShutdownCountdown(QWidget* parent, int seconds) : QDialog(parent), left_(seconds)
{
    setObjectName(QStringLiteral("Dialog"));
    setWindowTitle(QString::fromUtf8(kShutdownCaption));
    setModal(true);

    auto* question = new QLabel(QString::fromUtf8(kShutdownQuestion), this);
    question->setWordWrap(true);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("countdown"));
    count_->setAlignment(Qt::AlignCenter);
    QFont big = count_->font();
    big.setPointSizeF(big.pointSizeF() * 2.0);
    big.setBold(true);
    count_->setFont(big);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setProperty("primary", true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(question);
    layout->addWidget(count_);
    layout->addWidget(buttons);

    setMinimumWidth(340);
    // The starting number shows before the first tick, which comes a full second later.
    showCount();
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &ShutdownCountdown::tick);
    timer_.start();
}

void ShutdownCountdown::tick()
{
    --left_;
    showCount();
    // Starting from 10, the tenth tick brings left_ to 0 and accepts. A start of zero or less
    // accepts on the first tick.
    if (left_ <= 0) {
        timer_.stop();
        accept();
    }
}

void ShutdownCountdown::showCount()
{
    // The clamp makes a negative count read "0 seconds"; only exactly 1 takes the singular.
    const int left = qMax(left_, 0);
    count_->setText(left == 1 ? tr("1 second") : tr("%1 seconds").arg(left));
}

} // namespace pictavo
