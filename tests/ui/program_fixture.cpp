/*
 * Records each AppMessage sent to this window as a notice of its type and first value, consuming
 * it; other events go to QWidget.
 */
#include "program_fixture.h"

#include "core/app_events.h"

namespace pictavo::test {

bool RecordingWindow::event(QEvent* event)
{
    if (const auto* message = dynamic_cast<const AppMessage*>(event)) {
        notices.append({static_cast<int>(event->type()), message->first()});
        return true;
    }
    return QWidget::event(event);
}

} // namespace pictavo::test
