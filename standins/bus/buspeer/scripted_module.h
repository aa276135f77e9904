// A module of buspeer: answers, delays and posts as its script says, and
// logs every message it gets.
#pragma once

#include <atomic>
#include <string>

#include "mlsv/bus/message_bus.h"
#include "peer_log.h"
#include "peer_script.h"

// What the modules of one buspeer share.
struct PeerContext {
    IMessageBus* bus = nullptr;
    PeerLog* log = nullptr;
    uint32_t (*blockSize)(const void* block) = nullptr;
};

class ScriptedModule {
public:
    ScriptedModule(ModuleScript script, const PeerContext& context);

    IModule* Interface() { return &m_interface.base; }
    const std::string& Name() const { return m_script.name; }

    // Posts or sends a scripted message from this module and logs the result.
    void Deliver(const ScriptMessage& message, bool send);

private:
    static ScriptedModule* From(IModule* self);
    static int32_t AddRef(IModule* self);
    static int32_t Release(IModule* self);
    static int32_t QueryModule(IModule* self, int32_t id, IModule** module);
    static int32_t OnMessage(IModule* self, const void* block, void** reply);

    void Received(const void* block, void** reply);

    // What the bus holds: the module's table and the way back to it.
    struct ModuleObject {
        IModule base;
        ScriptedModule* owner;
    };
    ModuleObject m_interface;
    ModuleScript m_script;
    PeerContext m_context;
    std::atomic<int32_t> m_references{1};
};
