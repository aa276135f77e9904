// Sends one 20-byte event to the updater's queue: 0, event, value, kind, 0,
// with priority 0 and without waiting. Nothing is sent when there is no
// queue; a message that finds the queue full is lost.
#pragma once

#include <cstdint>

void SendQueueEvent(int32_t event, int32_t value, int32_t kind);
