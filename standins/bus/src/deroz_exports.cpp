// The stand-in deroz.dll's exports: DllGetOrvObject with the bus's table,
// and the test equipment of deroz_standin.h.
#include "bus_standin/deroz_standin.h"
#include "standin_bus.h"

// The exported names keep C linkage and default visibility so the loader can find them by name.
#define DEROZ_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Every slot of the bus table goes through here, so busCalls counts calls made through the
// interface. DllGetOrvObject and the DerozStandin exports use Instance() directly and are not
// counted.
StandinBus& Bus() {
    StandinBus& bus = StandinBus::Instance();
    bus.CountCall();
    return bus;
}

// The IMessageBus argument is ignored: there is one bus per process, so every interface pointer
// leads to the same instance.
int32_t RegisterModule(IMessageBus*, const char* name, IModule* module) {
    return Bus().Register(name, module);
}

int32_t UnregisterModule(IMessageBus*, const char* name) {
    return Bus().Unregister(name);
}

int32_t SendMessage(IMessageBus*, const char* receiver, void* request, void** reply) {
    return Bus().Send(receiver, request, reply);
}

int32_t PostMessage(IMessageBus*, const char* receiver, void* block) {
    return Bus().Post(receiver, block);
}

void* AllocMessage(IMessageBus*, uint32_t size) {
    return Bus().Alloc(size);
}

void FreeMessage(IMessageBus*, void* block) {
    Bus().Free(block);
}

const IMessageBusVtbl kTable = {
    {nullptr, nullptr, nullptr},
    RegisterModule,
    UnregisterModule,
    SendMessage,
    PostMessage,
    AllocMessage,
    FreeMessage,
};

}  // namespace

const IMessageBusVtbl* StandinBusTable() {
    return &kTable;
}

// Returns 0 with the bus interface only for BUS_OBJECT_MESSAGE_BUS; any other id stores null and
// returns 1. Instance() builds the bus, with its delivery thread, on its first use.
DEROZ_EXPORT int32_t DllGetOrvObject(int32_t id, void** object) {
    if (object == nullptr) {
        return 1;
    }
    *object = id == BUS_OBJECT_MESSAGE_BUS ? StandinBus::Instance().Interface() : nullptr;
    return *object != nullptr ? 0 : 1;
}

DEROZ_EXPORT void DerozStandinGetCounters(DerozStandinCounters* counters) {
    if (counters != nullptr) {
        *counters = StandinBus::Instance().GetCounters();
    }
}

DEROZ_EXPORT void DerozStandinFailAllocations(int32_t count) {
    StandinBus::Instance().FailAllocations(count);
}

DEROZ_EXPORT void DerozStandinWaitIdle() {
    StandinBus::Instance().WaitIdle();
}

DEROZ_EXPORT void DerozStandinSetEventSink(DerozStandinEventSink sink) {
    StandinBus::Instance().SetEventSink(sink);
}

// Gives 0 both for a block the allocator does not know and for a known block of size 0.
DEROZ_EXPORT uint32_t DerozStandinBlockSize(const void* block) {
    return StandinBus::Instance().BlockSize(block);
}
