#include "ui/widgets/hint_balloon.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace pictavo {

namespace {

constexpr int kTail = 8;      // height of the tail above the box
constexpr int kTailLeft = 12; // where the tail's tip stands from the box's left edge
constexpr int kPadding = 8;

} // namespace

HintBalloon::HintBalloon(const QString& text, QWidget* target, QWidget* parent, int lifetimeMs)
    : QWidget(parent), text_(text), target_(target)
{
    setObjectName(QStringLiteral("HintBalloon"));
    setAccessibleName(text);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    resize(sizeHint());
    qApp->installEventFilter(this);
    // The button moves within its bar, and the bar within the page, as the window is laid out.
    for (QWidget* watched = target_; watched != nullptr && watched != parent;
         watched = watched->parentWidget())
        watched->installEventFilter(this);
    QTimer::singleShot(lifetimeMs, this, &QObject::deleteLater);
    place();
    show();
    raise();
}

HintBalloon::~HintBalloon()
{
    qApp->removeEventFilter(this);
}

QSize HintBalloon::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text_) + 2 * kPadding + 2,
                 metrics.height() + 2 * kPadding + kTail + 1);
}

QPoint HintBalloon::tipPosition() const
{
    return pos() + QPoint(kTailLeft, 0);
}

void HintBalloon::place()
{
    if (!target_ || parentWidget() == nullptr)
        return;
    // The tip touches the middle of the button's lower edge; the box hangs below, over the
    // start of the slideshow list, which is empty until the first slideshow comes.
    const QPoint bottomMiddle =
        target_->mapTo(parentWidget(), QPoint(target_->width() / 2, target_->height()));
    move(bottomMiddle - QPoint(kTailLeft, 0));
    raise();
}

bool HintBalloon::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::TouchBegin:
        // Any press anywhere ends the hint; the press itself goes on to its widget.
        deleteLater();
        hide();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        if (watched != this && watched->isWidgetType() &&
            (watched == target_ || static_cast<QWidget*>(watched)->isAncestorOf(target_)))
            place();
        break;
    default:
        break;
    }
    return false;
}

void HintBalloon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, kTail + 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 5, 5);
    QPainterPath tail;
    tail.moveTo(kTailLeft - kTail + 0.5, box.top() + 1);
    tail.lineTo(kTailLeft + 0.5, 0.5);
    tail.lineTo(kTailLeft + kTail + 0.5, box.top() + 1);
    tail.closeSubpath();
    shape = shape.united(tail);
    painter.setPen(QPen(QColor(0x8A, 0x8A, 0x60), 1));
    painter.setBrush(QColor(0xFF, 0xFF, 0xE1));
    painter.drawPath(shape);
    painter.setPen(Qt::black);
    painter.drawText(box.adjusted(kPadding, 0, -kPadding, 0), Qt::AlignCenter, text_);
}

} // namespace pictavo
