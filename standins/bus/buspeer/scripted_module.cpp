/*
 * Runs one scripted module on the bus. The constructor points a function table shared by all
 * instances at the static callbacks, and the bus calls back through the IModule pointer that
 * Interface hands out. Each incoming message reaches Received, which logs it and sleeps for its
 * type's delay. It then answers a send with the scripted reply and posts, through Deliver, every
 * message the script ties to that type. Deliver also serves direct sends and posts and logs each
 * bus result.
 */
#include "scripted_module.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "mlsv/bus/bus_block.h"
#include "payload_spec.h"

namespace {

// The part of a block's payload that lies inside the block.
uint32_t PayloadInside(uint32_t blockSize, uint32_t offset, int32_t length) {
    // Gives 0 when the offset lies past the block or the length is not positive. Otherwise it
    // clamps the length to the bytes after the offset: block 40, offset 32, length 20 gives 8.
    if (blockSize < offset || length <= 0) {
        return 0;
    }
    return std::min(static_cast<uint32_t>(length), blockSize - offset);
}

}  // namespace

ScriptedModule::ScriptedModule(ModuleScript script, const PeerContext& context)
    : m_script(std::move(script)), m_context(context) {
    static const IModuleVtbl table = {AddRef, Release, QueryModule, OnMessage};
    m_interface.base.lpVtbl = &table;
    m_interface.owner = this;
}

// Works because base is the first member of ModuleObject, so the IModule pointer the bus holds is
// also the address of the ModuleObject carrying owner.
ScriptedModule* ScriptedModule::From(IModule* self) {
    return reinterpret_cast<ModuleObject*>(self)->owner;
}

int32_t ScriptedModule::AddRef(IModule* self) {
    return ++From(self)->m_references;
}

int32_t ScriptedModule::Release(IModule* self) {
    return --From(self)->m_references;  // buspeer owns its modules
}

// Answers 1 for every id and leaves the out pointer untouched.
int32_t ScriptedModule::QueryModule(IModule*, int32_t, IModule**) {
    return 1;
}

int32_t ScriptedModule::OnMessage(IModule* self, const void* block, void** reply) {
    if (block == nullptr) {
        return 1;
    }
    From(self)->Received(block, reply);
    return 0;
}

void ScriptedModule::Received(const void* block, void** reply) {
    const BusMessageView view = ReadBusMessage(block);
    if (!m_script.quiet) {
        // The log shows the payload as far as the block holds it.
        const uint32_t shown =
            PayloadInside(m_context.blockSize(block), BUS_PAYLOAD_OFFSET, view.length);
        m_context.log->Line(
            "recv " + m_script.name + (reply != nullptr ? " send" : " post") +
            " from=" + std::string(view.sender) + " type=" + std::to_string(view.type) +
            " subtype=" + std::to_string(view.subtype) + " length=" + std::to_string(view.length) +
            " payload=" + HexOf(view.payload, shown));
    }
    // The delay applies to posts as well as sends and runs before any reply is built, so a sender
    // waits for it.
    if (const auto delay = m_script.delaysMs.find(view.type); delay != m_script.delaysMs.end()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delay->second));
    }
    if (reply != nullptr) {
        const auto answer = m_script.replies.find(view.type);
        // A type without a reply entry, or one marked none, leaves *reply untouched. The reply
        // reuses the request's type.
        if (answer != m_script.replies.end() && !answer->second.none) {
            BusBlockOptions options;
            options.sender = m_script.name;
            options.type = view.type;
            options.subtype = answer->second.subtype;
            options.payload = answer->second.payload.data();
            options.payloadBytes = static_cast<uint32_t>(answer->second.payload.size());
            options.length = static_cast<int32_t>(answer->second.payload.size());
            *reply = AllocBusReply(m_context.bus, options);
            if (!m_script.quiet) {
                m_context.log->Line("replied " + m_script.name +
                                    " type=" + std::to_string(view.type) +
                                    " subtype=" + std::to_string(options.subtype) +
                                    " length=" + std::to_string(options.length));
            }
        }
    }
    // Posts go out after the reply is built, one per script entry for this type, in the multimap's
    // insertion order.
    const auto range = m_script.postsOn.equal_range(view.type);
    for (auto it = range.first; it != range.second; ++it) {
        Deliver(it->second, false);
    }
}

void ScriptedModule::Deliver(const ScriptMessage& message, bool send) {
    BusBlockOptions options;
    options.sender = m_script.name;
    options.type = message.type;
    options.subtype = message.subtype;
    options.payload = message.payload.data();
    options.payloadBytes = static_cast<uint32_t>(message.payload.size());
    options.length = static_cast<int32_t>(message.payload.size());
    // On allocation failure the message is logged as unsent and nothing reaches the bus.
    void* block = AllocBusMessage(m_context.bus, options);
    if (block == nullptr) {
        m_context.log->Line("unsent " + m_script.name + " " + message.to);
        return;
    }
    const std::string head =
        m_script.name + " " + message.to + " type=" + std::to_string(message.type);
    IMessageBus* bus = m_context.bus;
    if (!send) {
        const int32_t result = bus->lpVtbl->PostMessage(bus, message.to.c_str(), block);
        m_context.log->Line("posted " + head + " result=" + std::to_string(result));
        return;
    }
    void* reply = nullptr;
    const int32_t result = bus->lpVtbl->SendMessage(bus, message.to.c_str(), block, &reply);
    std::string line = "sent " + head + " result=" + std::to_string(result);
    if (reply == nullptr) {
        line += " reply=none";
    } else {
        // The logged reply payload is clamped to what the reply block holds. Both the reply and
        // the sent block are freed before the line is logged.
        const BusReplyView view = ReadBusReply(reply);
        line += " reply subtype=" + std::to_string(view.subtype) +
                " length=" + std::to_string(view.length) + " payload=" +
                HexOf(view.payload, PayloadInside(m_context.blockSize(reply),
                                                  BUS_REPLY_PAYLOAD_OFFSET, view.length));
        bus->lpVtbl->FreeMessage(bus, reply);
    }
    bus->lpVtbl->FreeMessage(bus, block);
    m_context.log->Line(line);
}
