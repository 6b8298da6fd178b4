/*
 * Implements the mailbox: publish stores the frame under the mutex and decides there whether a
 * notice is due; the notice goes out after the lock is released, as a posted event when a receiver
 * was given, else through the callback. take clears the pending flag, so the next publish notifies
 * again.
 */
#include "render/frame_mailbox.h"

#include <QCoreApplication>
#include <memory>

namespace pictavo {

FrameMailbox::FrameMailbox(QObject* receiver) : receiver_(receiver)
{
}

FrameMailbox::FrameMailbox(std::function<void()> notify) : notify_(std::move(notify))
{
}

void FrameMailbox::publish(QImage frame)
{
    bool sendNotice = false;
    {
        std::lock_guard lock(mutex_);
        slot_ = std::move(frame);
        ++published_;
        if (!noticePending_) {
            noticePending_ = true;
            sendNotice = true;
            ++notices_;
        }
    }
    // Sent outside the lock, so a callback that calls take on this thread does not block on the
    // mutex.
    if (!sendNotice)
        return;
    if (receiver_ != nullptr) {
        // postEvent takes the event over.
        auto event = std::make_unique<QEvent>(kFrameReadyEvent);
        QCoreApplication::postEvent(receiver_, event.release());
    } else if (notify_) {
        notify_();
    }
}

QImage FrameMailbox::take()
{
    std::lock_guard lock(mutex_);
    noticePending_ = false;
    QImage frame = std::move(slot_);
    slot_ = QImage();
    return frame;
}

long long FrameMailbox::published() const
{
    std::lock_guard lock(mutex_);
    return published_;
}

long long FrameMailbox::notices() const
{
    std::lock_guard lock(mutex_);
    return notices_;
}

} // namespace pictavo
