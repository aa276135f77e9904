/*
 * Applies one parsed reply. START and END move the movie count, and a CONFIG that fits is written
 * into the shared header fields. Each word also calls the matching host callback on the calling
 * thread.
 */
#include "reply_dispatch.h"

namespace swfbridge {

void DispatchReply(const Reply& reply, FlashClientCallback& callback,
                   std::atomic<int32_t>& movieCount, FrameHeader* header) {
    switch (reply.word) {
        case ReplyWord::End:
            // Several movies may run: the host hears of the close after the last.
            if (movieCount.fetch_sub(1) - 1 < 1) {
                callback.OnClosed();
            }
            break;
        case ReplyWord::Start:
            movieCount.fetch_add(1);
            callback.OnStarted();
            break;
        case ReplyWord::Paused:
            callback.OnPaused();
            break;
        case ReplyWord::Resumed:
            callback.OnResumed();
            break;
        case ReplyWord::Progress:
            callback.OnProgress(reply.number);
            break;
        case ReplyWord::Time:
            callback.OnTime(reply.number);
            break;
        case ReplyWord::Duration:
            callback.OnDuration(reply.number);
            break;
        case ReplyWord::Config:
            // The check comes before any store, so neither the header nor the host sees a frame
            // larger than the pixel area; 640 x 480 needs 1228800 bytes and passes.
            if (!ConfigFits(reply.number, reply.second)) {
                break;
            }
            if (header != nullptr) {
                StoreField(header->width, reply.number);
                StoreField(header->height, reply.second);
                // ConfigFits already proved that 4 * width fits in 32 bits, so this pitch cannot
                // overflow.
                StoreField(header->pitch, 4 * reply.number);
            }
            callback.OnConfig(reply.number, reply.second);
            break;
        case ReplyWord::ExtOn:
            callback.OnExtOn(reply.number, reply.firstText.c_str(), reply.secondText.c_str());
            break;
        case ReplyWord::ExtOff:
            callback.OnExtOff(reply.number);
            break;
        case ReplyWord::Notify:
            callback.OnNotify(reply.firstText.c_str(), reply.secondText.c_str(), reply.number);
            break;
        case ReplyWord::GetText:
            callback.OnGetText(reply.firstText.c_str(), reply.secondText.c_str());
            break;
        case ReplyWord::CanPause:
            callback.OnCanPause(reply.number != 0);
            break;
        case ReplyWord::CanSkip:
            callback.OnCanSkip(reply.number != 0);
            break;
        case ReplyWord::CanSetVolume:
            callback.OnCanSetVolume(reply.number != 0);
            break;
        case ReplyWord::Mode:
            callback.OnMode(reply.number);
            break;
    }
}

}  // namespace swfbridge
