#include "ring_storage.h"

#include <sys/mman.h>

namespace airtuner {

// An anonymous private mapping reads as zeros and takes a page only when it
// is first written; the heap might hand back pages that are in use already.
RingStorage::RingStorage(size_t size) : m_size(size) {
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    m_data = data == MAP_FAILED ? nullptr : static_cast<uint8_t*>(data);
}

RingStorage::~RingStorage() {
    if (m_data != nullptr) {
        munmap(m_data, m_size);
    }
}

}  // namespace airtuner
