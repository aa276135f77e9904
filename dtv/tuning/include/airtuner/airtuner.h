// Airtuner.dll: the digital-TV tuning library the host loads. Plain C
// exports; integers are 32-bit; an index is 0 to 31 (a larger one does
// nothing and answers 0). Results: 0 for success, -1 or a device code for
// failure, unless said otherwise.
//
// Typical order: vxt_dtv_init, vxt_dtv_is_removed, vxt_dtv_switchchannel (or
// vxt_dtv_settuner), vxt_dtv_filter_create, vxt_dtv_filter_enable, repeated
// vxt_dtv_filter_read, vxt_dtv_filter_close. The switched channel's clear
// packets arrive on the named pipe "\\.\Pipe\vxt_dtv_pipe" (outbound, one
// reader at a time, 188-byte packets back to back) once the host has
// connected to it.
//
// Threads. Every export may be called from any number of the host's threads
// at once, in any mix; none of them can corrupt the library or the plug-in:
// - init, reset, settuner and switchchannel run one at a time, each whole:
//   a switch's tune, CA command and change of the pipe's PIDs never mix
//   with another call's, and the current channel is the one of the switch
//   that ran last. A call that comes meanwhile waits: a tune waits up to
//   about 4 s for the tuner, a switch also for a pipe write in progress
//   (that is, for the host to read the pipe), an init for the tuner to open.
// - reset destroys the tuner only once no call and no thread of the library
//   uses it any more; calls after it answer as without a device.
// - is_removed, the pause and resume calls, the id queries and the filter
//   calls never wait for a tune, an init or a reset.
// - Each filter call acts on one filter under that filter's lock; two
//   filter_create calls never return the same index. The library does not
//   know which thread owns an index: once one thread closes a filter,
//   another may take it with filter_create.
// - Reading the tuner and feeding the pipe take no lock that these calls
//   hold for long: they go on during a tune, a switch or a filter read.
// No export may still be running when the library is unloaded or the
// process exits.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// "VXT-DVB-V0.6.0".
const char* vxt_dtv_version(void);
// Binds PlugIns/Tunerfeed.dll beside the host's executable, opens the first
// tuner and starts the library's threads. 0 also when no tuner (or no
// plug-in) is there; then nothing runs and vxt_dtv_is_removed is true.
int vxt_dtv_init(void);
// Destroys the tuner device (after any init, settuner or switchchannel in
// progress); a later init binds anew. 0.
int vxt_dtv_reset(void);
// True when there is no device, or no tuner is open, or it has gone.
bool vxt_dtv_is_removed(void);
// Pause and resume reading the tuner, and feeding the pipe. 0.
int vxt_dtv_process_pause(void);
int vxt_dtv_process_resume(void);
int vxt_dtv_process_pes_pause(void);
int vxt_dtv_process_pes_resume(void);
// Tunes (hertz; 64-QAM, 6,875 kS/s). -1 without a device.
int vxt_dtv_settuner(int frequency);
// Tunes, sends the channel's CA command and points the pipe at the four
// PIDs; the record becomes the current channel even when the tune failed.
// After a switch whose tune succeeded the pipe carries only what the tuner
// delivers from then on: what waited unread (while reading was paused, say)
// is dropped. Always 0.
int vxt_dtv_switchchannel(int frequency, int serviceId, int caWordA, int caWordB,
                          int transportStreamId, int pid1, int pid2, int pid3, int pid4);
// Takes the first client filter that is not open: its index, or -1 (all 32
// open, or before the first init). Types 0 and 1 keep 2,000 packets, 2 and 3
// keep 40,000; type 3 passes every PID. Mode 0 keeps packets for reading.
// A new filter is not enabled.
int vxt_dtv_filter_create(int type, int mode, int pidCount, const uint16_t* pids);
int vxt_dtv_filter_close(unsigned index);
int vxt_dtv_filter_addpid(unsigned index, int pidCount, const uint16_t* pids);
// Bytes copied (whole packets as they were stored); -1 when the filter is
// not enabled or its mode is not 0.
int vxt_dtv_filter_read(unsigned index, void* buffer, int length);
int vxt_dtv_filter_clear(unsigned index);
int vxt_dtv_filter_enable(unsigned index);
int vxt_dtv_filter_disable(unsigned index);
// The current channel's ids, or -1 (none set, the pipe feed paused or not
// running).
int vxt_dtv_get_current_tsid(void);
int vxt_dtv_get_current_serviceid(void);

#ifdef __cplusplus
}
#endif
