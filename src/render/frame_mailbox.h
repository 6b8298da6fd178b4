#pragma once

// Frames from a render worker to the user-interface thread: the worker publishes every finished
// picture into one shared slot, replacing what is there, and tells the receiver once that a
// frame is ready. Until the receiver takes the frame no further notice is sent, so a slow
// receiver never makes frames pile up: it always gets the newest one. The worker never touches
// a widget.

#include <QEvent>
#include <QImage>
#include <functional>
#include <mutex>

class QObject;

namespace pictavo {

// The type of the "frame ready" event a mailbox posts to its receiver.
inline constexpr QEvent::Type kFrameReadyEvent = static_cast<QEvent::Type>(QEvent::User + 1000);

class FrameMailbox {
public:
    // Notices go to the receiver as kFrameReadyEvent events (posted, so the receiver takes them
    // on its own thread), or to the callback (called on the publishing thread; it must not
    // block). With neither, frames only wait in the slot. The receiver must outlive every run
    // that publishes here (a window stops its preview before it goes).
    explicit FrameMailbox(QObject* receiver = nullptr);
    explicit FrameMailbox(std::function<void()> notify);
    FrameMailbox(const FrameMailbox&) = delete;
    FrameMailbox& operator=(const FrameMailbox&) = delete;

    // Worker side: the frame replaces the one in the slot.
    void publish(QImage frame);

    // Receiver side: the newest frame (null when there is none) and the slot emptied; the next
    // publish sends a notice again.
    QImage take();

    // Frames published so far, and notices sent.
    long long published() const;
    long long notices() const;

private:
    mutable std::mutex mutex_;
    QImage slot_;
    bool noticePending_ = false;
    long long published_ = 0;
    long long notices_ = 0;
    QObject* receiver_ = nullptr;
    std::function<void()> notify_;
};

} // namespace pictavo
