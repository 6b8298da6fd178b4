/*
 * Draws the remaining-time face and keeps it current. start() runs a 100 ms timer whose ticks call
 * refresh(), which asks the estimate for the seconds left at the current clock time and hands them
 * to show(). show() records the seconds, turns them into "hh:mm:ss" text and, only when that text
 * changes, updates the window title, the accessible name and the painting. paintEvent() removes
 * the colons from the text and draws the six digits as flip-style cells: four large ones for hours
 * and minutes and two small ones for seconds, with dots for the colons between them.
 */
#include "ui/create_video/remaining_time_display.h"

#include "production/remaining_time.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace pictavo {

namespace {

// Where the digits sit on the 151 x 41 face: four large ones (hours and minutes) and two small
// ones (seconds).
constexpr int kLargeX[4] = {5, 32, 65, 92};
constexpr int kLargeY = 3;
constexpr QSize kLargeDigit(24, 34);
constexpr int kSmallX[2] = {120, 134};
constexpr int kSmallY = 20;
constexpr QSize kSmallDigit(12, 17);

// Paints one cell in layers. First a dark vertical gradient fills a rounded rectangle inset by
// half a pixel, so its one-pixel outline falls on whole pixels. Then a dark line crosses the
// middle, and the character is drawn centred on top in a bold monospace font of the given pixel
// size.
void drawDigit(QPainter& painter, const QRect& cell, QChar digit, qreal pixelSize)
{
    QLinearGradient shade(cell.topLeft(), cell.bottomLeft());
    shade.setColorAt(0.0, QColor(0x2b, 0x33, 0x3d));
    shade.setColorAt(1.0, QColor(0x14, 0x19, 0x1f));
    QPainterPath path;
    path.addRoundedRect(QRectF(cell).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter.fillPath(path, shade);
    painter.setPen(QColor(0x3d, 0x47, 0x52));
    painter.drawPath(path);
    // The fold across the middle of a flip digit.
    painter.setPen(QColor(0x0a, 0x0d, 0x10));
    // For a large cell at y 3 with height 34, the fold sits at y 3 + 17 = 20.
    const int middle = cell.top() + cell.height() / 2;
    painter.drawLine(cell.left() + 1, middle, cell.right() - 1, middle);

    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setBold(true);
    font.setPixelSize(qRound(pixelSize));
    painter.setFont(font);
    painter.setPen(QColor(0x9e, 0xe8, 0x6a));
    painter.drawText(cell, Qt::AlignCenter, QString(digit));
}

} // namespace

RemainingTimeDisplay::RemainingTimeDisplay(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("remainingTime"));
    setFixedSize(kFaceWidth, kFaceHeight);
    setWindowTitle(text_);
    setAccessibleName(text_);
    // Nothing refreshes until start() runs the timer.
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, &RemainingTimeDisplay::refresh);
}

QSize RemainingTimeDisplay::sizeHint() const
{
    return {kFaceWidth, kFaceHeight};
}

void RemainingTimeDisplay::start()
{
    // Calling start() on an active QTimer would restart its period, so a repeated start() only
    // shows the face and refreshes it.
    if (!timer_.isActive())
        timer_.start();
    setVisible(true);
    refresh();
}

void RemainingTimeDisplay::stop()
{
    // When the timer is not running, stop() also leaves the visibility as it is.
    if (!timer_.isActive())
        return;
    timer_.stop();
    setVisible(false);
}

void RemainingTimeDisplay::refresh()
{
    // Without an estimate, the last value shown stays on the face.
    if (estimate_ == nullptr)
        return;
    const std::int64_t now = clock_ ? clock_() : RemainingTimeEstimate::nowSeconds();
    show(estimate_->refresh(now));
}

void RemainingTimeDisplay::show(int seconds)
{
    remaining_ = seconds;
    const QString text = QString::fromStdString(RemainingTimeEstimate::displayText(seconds));
    // remaining_ is updated even when the text is unchanged, so only a change in a visible digit
    // costs a repaint.
    if (text == text_)
        return;
    text_ = text;
    setWindowTitle(text_);
    setAccessibleName(text_);
    update();
}

void RemainingTimeDisplay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The face: a dark bezel with a thin light rim.
    QLinearGradient bezel(0, 0, 0, kFaceHeight);
    bezel.setColorAt(0.0, QColor(0x4a, 0x55, 0x61));
    bezel.setColorAt(1.0, QColor(0x22, 0x29, 0x31));
    QPainterPath face;
    face.addRoundedRect(QRectF(0.5, 0.5, kFaceWidth - 1, kFaceHeight - 1), 5, 5);
    painter.fillPath(face, bezel);
    painter.setPen(QColor(0x6b, 0x78, 0x85));
    painter.drawPath(face);

    // text_ is "hh:mm:ss".
    const QString digits = QString(text_).remove(QLatin1Char(':'));
    // Once the colons are removed, characters 0 to 3 are the hours and minutes and 4 to 5 the
    // seconds. Indices 0 to 5 are read, so text_ must keep its six-digit form.
    for (int i = 0; i < 4; ++i)
        drawDigit(painter, QRect(QPoint(kLargeX[i], kLargeY), kLargeDigit), digits.at(i), 26);
    for (int i = 0; i < 2; ++i)
        drawDigit(painter, QRect(QPoint(kSmallX[i], kSmallY), kSmallDigit), digits.at(4 + i), 13);

    // The colons between hours and minutes, and before the seconds.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x9e, 0xe8, 0x6a));
    // The dots sit in the gaps between cells. x 59 to 62 lies between the second large digit
    // (ending at 32 + 24 = 56) and the third (starting at 65). x 117 to 120 lies between the
    // fourth large digit (ending at 116) and the first small one.
    for (int x : {59, 117})
        for (int y : {14, 27})
            painter.drawEllipse(QPointF(x + 1.5, y + 1.5), 1.6, 1.6);
}

} // namespace pictavo
