/* What the stand-in bus library (deroz.dll) exports beside DllGetOrvObject,
 * for tests: counters of its calls and blocks, injected allocation
 * failures, a wait for its delivery thread and a line log of what it
 * refuses. Test equipment only; the real bus has none of it. */
#ifndef BUS_STANDIN_DEROZ_STANDIN_H
#define BUS_STANDIN_DEROZ_STANDIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct DerozStandinCounters {
    int64_t busCalls;    /* every call through the bus's table */
    int64_t allocations; /* blocks given out */
    int64_t frees;       /* blocks taken back */
    int64_t liveBlocks;  /* given out and not yet freed */
    int64_t badFrees;    /* a block freed twice, or one the bus never gave */
    int64_t sends;
    int64_t posts;
    int64_t refusedPosts; /* posts to a module nobody registered */
} DerozStandinCounters;

/* Copies the counters. */
#define DEROZ_STANDIN_GET_COUNTERS "DerozStandinGetCounters"
typedef void (*DerozStandinGetCountersFunc)(DerozStandinCounters* counters);

/* The next `count` allocations fail. */
#define DEROZ_STANDIN_FAIL_ALLOCATIONS "DerozStandinFailAllocations"
typedef void (*DerozStandinFailAllocationsFunc)(int32_t count);

/* Waits until every message posted so far within this process has been
 * delivered (or dropped). */
#define DEROZ_STANDIN_WAIT_IDLE "DerozStandinWaitIdle"
typedef void (*DerozStandinWaitIdleFunc)(void);

/* The size of a block the bus gave out and has not taken back; 0 for any
 * other pointer. */
#define DEROZ_STANDIN_BLOCK_SIZE "DerozStandinBlockSize"
typedef uint32_t (*DerozStandinBlockSizeFunc)(const void* block);

/* Lines about refused connections and replies go to `sink` (NULL: none). */
#define DEROZ_STANDIN_SET_EVENT_SINK "DerozStandinSetEventSink"
typedef void (*DerozStandinEventSink)(const char* line);
typedef void (*DerozStandinSetEventSinkFunc)(DerozStandinEventSink sink);

#ifdef __cplusplus
}
#endif

#endif /* BUS_STANDIN_DEROZ_STANDIN_H */
