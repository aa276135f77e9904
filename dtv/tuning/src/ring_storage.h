// Storage for one filter's ring: address space reserved when the filter is
// made, memory only once bytes are written. The library makes 34 filters of
// 7.52 MB each; a ring the host never uses stays untouched address space.
#pragma once

#include <cstddef>
#include <cstdint>

namespace airtuner {

class RingStorage {
public:
    explicit RingStorage(size_t size);
    ~RingStorage();
    RingStorage(const RingStorage&) = delete;
    RingStorage& operator=(const RingStorage&) = delete;

    // Null when the system refused the address space.
    uint8_t* Data() const { return m_data; }
    size_t Size() const { return m_data != nullptr ? m_size : 0; }

private:
    uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

}  // namespace airtuner
