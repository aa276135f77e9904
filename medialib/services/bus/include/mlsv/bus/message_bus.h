/* The player package's message bus as a binary interface: the bus library
 * (deroz.dll) and the modules that take part in it meet here, so this is a
 * C header of function-pointer tables, each object starting with its table
 * and every operation taking the object first. Nothing here depends on how
 * a C++ compiler lays out classes.
 *
 * Blocks. Every message travels in a block that the bus allocates
 * (AllocMessage, zero-filled) and frees (FreeMessage). A request block is
 * laid out as tagBusMessage: the sender's module name, type, subtype and
 * payload length, then the payload from byte 272. A reply block keeps its
 * subtype at 268, its length at 272 and its payload from 276; its first 260
 * bytes name the replying module and 260 holds the request's type.
 *
 * Ownership. A block handed to SendMessage stays the caller's, who frees it
 * once the call returns; a reply stored by SendMessage belongs to the caller
 * too. A block handed to PostMessage belongs to the bus from then on,
 * whatever the call answers. A module only reads the blocks it is given.
 *
 * Replies. A module answers a sent message by storing, through the second
 * argument of OnMessage, a block it allocated on the bus in the reply
 * layout. That argument is NULL for posted messages.
 *
 * Threads. The bus may call a module on any thread: a sent message on the
 * sender's thread (or a thread of the bus when the sender lives in another
 * process), posted messages on a delivery thread of the bus.
 */
#ifndef MLSV_BUS_MESSAGE_BUS_H
#define MLSV_BUS_MESSAGE_BUS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Names are zero-terminated ASCII. */
#define BUS_MODULE_NAME_SIZE 260

/* Subtypes of a block. */
#define BUS_SUBTYPE_ASCII_TEXT 3
#define BUS_SUBTYPE_DATA_STREAM 6
#define BUS_SUBTYPE_UNICODE_TEXT 7

/* The head of a request block; the payload follows at BUS_PAYLOAD_OFFSET. */
typedef struct tagBusMessage {
    char sender[BUS_MODULE_NAME_SIZE];
    int32_t type;
    int32_t subtype;
    int32_t length; /* payload bytes */
} tagBusMessage;

#define BUS_PAYLOAD_OFFSET 272
/* A reply block's fields. */
#define BUS_REPLY_TYPE_OFFSET 260
#define BUS_REPLY_SUBTYPE_OFFSET 268
#define BUS_REPLY_LENGTH_OFFSET 272
#define BUS_REPLY_PAYLOAD_OFFSET 276

typedef struct IModule IModule;
typedef struct IMessageBus IMessageBus;

typedef struct IModuleVtbl {
    int32_t (*AddRef)(IModule* self);
    int32_t (*Release)(IModule* self);
    /* 0 and the module in *module for an id it knows, else non-zero. */
    int32_t (*QueryModule)(IModule* self, int32_t id, IModule** module);
    /* `block` is the bus's; `reply` is NULL for a posted message. */
    int32_t (*OnMessage)(IModule* self, const void* block, void** reply);
} IModuleVtbl;

struct IModule {
    const IModuleVtbl* lpVtbl;
};

typedef struct IMessageBusVtbl {
    /* Three slots that nothing in this system calls. */
    void* unused[3];
    int32_t (*RegisterModule)(IMessageBus* self, const char* name, IModule* module);
    int32_t (*UnregisterModule)(IMessageBus* self, const char* name);
    /* Synchronous; *reply receives the receiver's reply block or NULL. */
    int32_t (*SendMessage)(IMessageBus* self, const char* receiver, void* request, void** reply);
    /* 0 when accepted; the block is the bus's either way. */
    int32_t (*PostMessage)(IMessageBus* self, const char* receiver, void* block);
    /* A zero-filled block of `size` bytes, or NULL. */
    void* (*AllocMessage)(IMessageBus* self, uint32_t size);
    void (*FreeMessage)(IMessageBus* self, void* block);
} IMessageBusVtbl;

struct IMessageBus {
    const IMessageBusVtbl* lpVtbl;
};

/* The bus library's one export: id 1 asks for the bus. */
#define BUS_OBJECT_MESSAGE_BUS 1
#define BUS_EXPORT_NAME "DllGetOrvObject"
typedef int32_t (*DllGetOrvObjectFunc)(int32_t id, void** object);

#ifdef __cplusplus
}

static_assert(sizeof(tagBusMessage) == BUS_PAYLOAD_OFFSET, "request head");
static_assert(offsetof(tagBusMessage, type) == 260 && offsetof(tagBusMessage, subtype) == 264 &&
                  offsetof(tagBusMessage, length) == 268,
              "request head fields");
#endif

#endif /* MLSV_BUS_MESSAGE_BUS_H */
