// A second process that sends to an event queue by name:
//   vxt_queue_sender NAME EVENT[:VALUE] ...
// Exit code 0 when every message was sent, 1 when one was not, 2 when the
// queue cannot be opened.
#include <cstdlib>
#include <cstring>

#include "common/event_queue.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    CEventQueue& queue = CEventQueue::GetInstance();
    queue.SetName(argv[1]);
    if (queue.Open() != 0) {
        return 2;
    }
    int result = 0;
    for (int i = 2; i < argc; ++i) {
        QueueMsg message;
        char* rest = nullptr;
        message.event = static_cast<int32_t>(std::strtol(argv[i], &rest, 10));
        if (rest != nullptr && *rest == ':') {
            message.value = static_cast<int32_t>(std::strtol(rest + 1, nullptr, 10));
        }
        if (queue.TrySend(message, 0) != 0) {
            result = 1;
        }
    }
    return result;
}
