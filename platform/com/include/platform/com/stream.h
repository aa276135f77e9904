// Byte streams as component interfaces (ISequentialStream, IStream), and a
// stream over a global memory block that grows as it is written and can
// free the block when its last reference goes.
#pragma once

#include <cstdint>

#include "platform/com/unknown.h"
#include "platform/global_memory.h"

namespace plat::com {

inline constexpr uint32_t STREAM_SEEK_SET = 0;
inline constexpr uint32_t STREAM_SEEK_CUR = 1;
inline constexpr uint32_t STREAM_SEEK_END = 2;
inline constexpr HResult STG_E_INVALIDFUNCTION = static_cast<HResult>(0x80030001u);
inline constexpr HResult STG_E_MEDIUMFULL = static_cast<HResult>(0x80030070u);
inline constexpr HResult STG_E_READFAULT = static_cast<HResult>(0x8003001Eu);

struct STATSTG {
    uint64_t cbSize = 0;
};
inline constexpr uint32_t STATFLAG_NONAME = 1;

class ISequentialStream : public IUnknown {
public:
    static constexpr Iid kIid = MakeGuid("0C733A30-2A1C-11CE-ADE5-00AA0044773A");
    using Base = IUnknown;
    // S_OK, or S_FALSE when fewer bytes than asked were there.
    virtual HResult Read(void* out, uint32_t bytes, uint32_t* read) = 0;
    virtual HResult Write(const void* data, uint32_t bytes, uint32_t* written) = 0;

protected:
    ~ISequentialStream() = default;
};

class IStream : public ISequentialStream {
public:
    static constexpr Iid kIid = MakeGuid("0000000C-0000-0000-C000-000000000046");
    using Base = ISequentialStream;
    virtual HResult Seek(int64_t move, uint32_t origin, uint64_t* position) = 0;
    virtual HResult SetSize(uint64_t size) = 0;
    virtual HResult Stat(STATSTG* stat, uint32_t flags) = 0;
    virtual HResult Commit(uint32_t flags) = 0;

protected:
    ~IStream() = default;
};

// A stream over `block` (null: a new movable block). With `freeOnRelease`
// the block is freed when the stream's last reference goes.
HResult CreateStreamOnHGlobal(HGLOBAL block, bool freeOnRelease, IStream** stream);
// The block under a stream made by CreateStreamOnHGlobal.
HResult GetHGlobalFromStream(IStream* stream, HGLOBAL* block);

}  // namespace plat::com
