/*
 * Posts AppMessage notifications through Qt's event queue, each built on the heap so the queue can
 * own and delete it.
 */
#include "core/app_events.h"

#include <QCoreApplication>
#include <QObject>
#include <memory>

namespace pictavo {

void postAppMessage(QObject* receiver, AppEvent type, long long first, long long second)
{
    if (receiver == nullptr)
        return;
    // postEvent takes the event over.
    auto message = std::make_unique<AppMessage>(type, first, second);
    QCoreApplication::postEvent(receiver, message.release());
}

} // namespace pictavo
