#include "queue_events.h"

#include "common/event_queue.h"

// Builds one message from the event, value and kind and offers it to the shared queue with a zero
// wait.
void SendQueueEvent(int32_t event, int32_t value, int32_t kind) {
    QueueMsg message;
    message.event = event;
    message.value = value;
    message.kind = kind;
    CEventQueue::GetInstance().TrySend(message, 0);
}
