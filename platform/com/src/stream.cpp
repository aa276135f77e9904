// A stream over a global memory block.
#include "platform/com/stream.h"

#include <algorithm>
#include <cstring>

#include "platform/com/object.h"

namespace plat::com {

namespace {

// Distinguishes our streams for GetHGlobalFromStream.
class IHGlobalStream : public IStream {
public:
    // GetHGlobalFromStream asks for this id to tell these streams apart from others.
    static constexpr Iid kIid = MakeGuid("6D1A4A3E-6F0B-4C49-9F5A-3A1E2C7B1F01");
    using Base = IStream;
    // Returns the handle the stream works on; a stream created with freeOnRelease still frees it
    // when destroyed.
    virtual HGLOBAL Block() const = 0;

protected:
    // Protected so the interface cannot be deleted through a pointer to it.
    ~IHGlobalStream() = default;
};

// Reads and writes one global memory block at a 64-bit position that may lie past the block's end;
// writes there grow the block, and reads there return nothing.
class HGlobalStream final : public ComObject<IHGlobalStream> {
public:
    HGlobalStream(HGLOBAL block, bool freeOnRelease) : block_(block), free_(freeOnRelease) {}
    ~HGlobalStream() override {
        if (free_) {
            GlobalFree(block_);
        }
    }

    // Copies what lies between the position and the block's end. With 10 bytes in the block,
    // position 8 and 5 requested, 2 bytes are copied, the position becomes 10 and the result is
    // S_FALSE.
    HResult Read(void* out, uint32_t bytes, uint32_t* read) override {
        if (out == nullptr && bytes > 0) {
            return E_POINTER;
        }
        const uint64_t size = GlobalSize(block_);
        const uint64_t n = position_ < size ? std::min<uint64_t>(bytes, size - position_) : 0;
        if (n > 0) {
            const auto* p = static_cast<const uint8_t*>(GlobalLock(block_));
            // A failed lock returns before the position or *read change.
            if (p == nullptr) {
                return STG_E_READFAULT;
            }
            std::memcpy(out, p + position_, n);
            GlobalUnlock(block_);
        }
        position_ += n;
        if (read != nullptr) {
            *read = static_cast<uint32_t>(n);
        }
        return n == bytes ? S_OK : S_FALSE;
    }

    // Grows the block to position + bytes when the write ends past it, so a write after seeking
    // beyond the end extends the block over the gap.
    HResult Write(const void* data, uint32_t bytes, uint32_t* written) override {
        if (data == nullptr && bytes > 0) {
            return E_POINTER;
        }
        const uint64_t end = position_ + bytes;
        if (end > kMaxGlobalBlock) {
            return STG_E_MEDIUMFULL;
        }
        if (end > GlobalSize(block_) &&
            GlobalReAlloc(block_, static_cast<size_t>(end), GMEM_MOVEABLE) == nullptr) {
            return STG_E_MEDIUMFULL;
        }
        if (bytes > 0) {
            auto* p = static_cast<uint8_t*>(GlobalLock(block_));
            std::memcpy(p + position_, data, bytes);
            GlobalUnlock(block_);
        }
        position_ = end;
        if (written != nullptr) {
            *written = bytes;
        }
        return S_OK;
    }

    HResult Seek(int64_t move, uint32_t origin, uint64_t* position) override {
        int64_t base;
        switch (origin) {
            case STREAM_SEEK_SET:
                base = 0;
                break;
            case STREAM_SEEK_CUR:
                base = static_cast<int64_t>(position_);
                break;
            case STREAM_SEEK_END:
                base = static_cast<int64_t>(GlobalSize(block_));
                break;
            default:
                return STG_E_INVALIDFUNCTION;
        }
        // Rejects a target before zero or above kMaxGlobalBlock without overflowing: for a
        // positive move, base is compared with the limit minus move instead of adding the two.
        if ((move < 0 && base + move < 0) ||
            (move > 0 && base > static_cast<int64_t>(kMaxGlobalBlock) - move)) {
            return STG_E_INVALIDFUNCTION;
        }
        // The position may lie beyond the block; reading there returns zero bytes, and writing
        // grows the block.
        position_ = static_cast<uint64_t>(base + move);
        if (position != nullptr) {
            *position = position_;
        }
        return S_OK;
    }

    // Resizes the block but leaves the position where it is, even past the new end.
    HResult SetSize(uint64_t size) override {
        if (size > kMaxGlobalBlock ||
            GlobalReAlloc(block_, static_cast<size_t>(size), GMEM_MOVEABLE) == nullptr) {
            return STG_E_MEDIUMFULL;
        }
        return S_OK;
    }

    // Only the size is filled in; other STATSTG fields are left as the caller had them.
    HResult Stat(STATSTG* stat, uint32_t) override {
        if (stat == nullptr) {
            return E_POINTER;
        }
        stat->cbSize = GlobalSize(block_);
        return S_OK;
    }

    HResult Commit(uint32_t) override { return S_OK; }
    HGLOBAL Block() const override { return block_; }

private:
    HGLOBAL block_;
    bool free_;
    uint64_t position_ = 0;
};

}  // namespace

// A null block is replaced by a new empty moveable block; a given block must be a valid handle.
// The stream is returned with the reference added here.
HResult CreateStreamOnHGlobal(HGLOBAL block, bool freeOnRelease, IStream** stream) {
    if (stream == nullptr) {
        return E_POINTER;
    }
    *stream = nullptr;
    if (block == nullptr) {
        block = GlobalAlloc(GMEM_MOVEABLE, 0);
        if (block == nullptr) {
            return E_OUTOFMEMORY;
        }
    } else if ((GlobalFlags(block) & GMEM_INVALID_HANDLE) != 0) {
        return E_INVALIDARG;
    }
    auto* s = new HGlobalStream(block, freeOnRelease);
    s->AddRef();
    *stream = s;
    return S_OK;
}

// A stream that does not answer to the private id gives E_INVALIDARG; the reference the query
// added is released before returning.
HResult GetHGlobalFromStream(IStream* stream, HGLOBAL* block) {
    if (stream == nullptr || block == nullptr) {
        return E_INVALIDARG;
    }
    IHGlobalStream* ours = nullptr;
    if (stream->QueryInterface(IHGlobalStream::kIid, reinterpret_cast<void**>(&ours)) != S_OK) {
        return E_INVALIDARG;
    }
    *block = ours->Block();
    ours->Release();
    return S_OK;
}

}  // namespace plat::com
