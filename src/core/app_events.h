#pragma once

// The program's own notifications between its parts, as custom event types with the numbers the
// program has always used. They are posted with QCoreApplication::postEvent, so the sender never
// waits for the receiver and a worker thread may post to an object of the user-interface thread.

#include <QEvent>

class QObject;

namespace pictavo {

enum AppEvent : int {
    // Enable (non-zero first argument) or disable the Project, Help, open and save buttons.
    kEnableProjectButtons = 0x46B,
    // The same buttons and the tab strip, from the make-video job.
    kEnableCommandsAndTabs = 0x46D,
    // Show the tip of the day when its show-at-start setting is on.
    kShowTipOfTheDay = 0x46E,
    // Run the Save command.
    kRunSave = 0x46F,
    // Run the Open command.
    kRunOpen = 0x470,
    // Refresh the total duration text and the size bar.
    kRefreshTotalDuration = 0x474,
    // Both arguments go on to the storyboard of the Effects page.
    kStoryboardNotice = 0x47A,
    // The cover photo changed: the current page refreshes its slideshow tree.
    kCoverChanged = 0x480,
    // The Effects and Music pages refresh their slideshow lists.
    kRefreshSlideshowLists = 0x484,
    // The music preview stops: every preview run posts it to the main window when it ends.
    kStopMusicPreview = 0x485,
    // The make-video job started (first argument 0) or ended (1).
    kMakeVideoJobState = 1133,
    // Durations, photos or output parameters changed.
    kDurationsChanged = 1140,
    // A slideshow preview came to its end by itself (not stopped on request).
    kSlideshowPreviewEnded = 1142,
    // The storyboard edited a time: re-time the project.
    kTimingEdited = 1155,
    // The same number as kStopMusicPreview, under the name the preview runs use.
    kPreviewRunEnded = 1157,
};

static_assert(kStopMusicPreview == kPreviewRunEnded);

// One notification with its two integer arguments.
class AppMessage : public QEvent {
public:
    explicit AppMessage(AppEvent type, long long first = 0, long long second = 0)
        : QEvent(static_cast<QEvent::Type>(type)), first_(first), second_(second)
    {
    }
    AppEvent appEvent() const { return static_cast<AppEvent>(type()); }
    long long first() const { return first_; }
    long long second() const { return second_; }

private:
    long long first_;
    long long second_;
};

// Whether an event is one of ours, and which one.
inline bool isAppEvent(const QEvent* event, AppEvent type)
{
    return event != nullptr && event->type() == static_cast<QEvent::Type>(type);
}

// Posts the notification to the receiver from any thread. Nothing is posted to a null receiver.
void postAppMessage(QObject* receiver, AppEvent type, long long first = 0, long long second = 0);

} // namespace pictavo
