// Work handed to another thread's message reading: a function queued to a
// thread runs on that thread the next time it reads messages or waits in a
// send (GetMessage, PeekMessage, SendMessage, modal loops), before posted
// messages, in the order queued. The component layer delivers calls from
// other threads to an object's own thread this way.
//
// Work never runs under a lock of the window system. Work queued to a
// thread that has ended, or that ends before it reads messages again, is
// dropped (destroyed without running).
#pragma once

#include <cstdint>
#include <functional>

namespace plat::ui {

// Makes the calling thread's message queue now (it is otherwise made on the
// thread's first window or message call), so work can be queued to it.
void PrepareThreadQueue();

// Queues `work` to the thread with id `threadId` (GetCurrentThreadId form).
// False when that thread has no live message queue.
bool PostThreadWork(uint32_t threadId, std::function<void()> work);

}  // namespace plat::ui
