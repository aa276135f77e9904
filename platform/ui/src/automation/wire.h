// Little-endian packing of plain values for the socket packets; the reader
// checks every length against what is there.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace plat::ui::detail {

// Appends each value's raw bytes in memory order. WireReader must read them back with the same
// widths in the same order.
class WireWriter {
public:
    void U32(uint32_t v) { Put(&v, sizeof v); }
    void I32(int32_t v) { Put(&v, sizeof v); }
    void U64(uint64_t v) { Put(&v, sizeof v); }
    void I64(int64_t v) { Put(&v, sizeof v); }
    // Length-prefixed bytes.
    void Bytes(const std::string& s) {
        U32(static_cast<uint32_t>(s.size()));
        out_.append(s);
    }
    // Moves the buffer out, so one writer yields one packet.
    std::string Take() { return std::move(out_); }

private:
    void Put(const void* p, size_t n) { out_.append(static_cast<const char*>(p), n); }
    std::string out_;
};

class WireReader {
public:
    explicit WireReader(const std::string& in) : in_(in) {}
    bool U32(uint32_t* v) { return Get(v, sizeof *v); }
    bool I32(int32_t* v) { return Get(v, sizeof *v); }
    bool U64(uint64_t* v) { return Get(v, sizeof *v); }
    bool I64(int64_t* v) { return Get(v, sizeof *v); }
    bool Bytes(std::string* s) {
        uint32_t n = 0;
        // pos_ never passes the size, so the subtraction cannot wrap. With 10 bytes left, a length
        // prefix of 12 fails.
        if (!U32(&n) || n > in_.size() - pos_) {
            return false;
        }
        s->assign(in_, pos_, n);
        pos_ += n;
        return true;
    }
    // Takes every remaining byte and moves to the end, so AtEnd is true afterwards.
    std::string Rest() {
        std::string rest = in_.substr(pos_);
        pos_ = in_.size();
        return rest;
    }
    bool AtEnd() const { return pos_ == in_.size(); }

private:
    bool Get(void* p, size_t n) {
        if (n > in_.size() - pos_) {
            return false;
        }
        std::memcpy(p, in_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    // Only a reference is kept, so the string must outlive the reader.
    const std::string& in_;
    size_t pos_ = 0;
};

}  // namespace plat::ui::detail
