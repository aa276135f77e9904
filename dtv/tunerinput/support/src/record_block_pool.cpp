// The pool of record blocks.
#include <algorithm>
#include <new>

#include "tunerinput/record_thread.h"

// A growth of 0 becomes 1, so Acquire adds at least one block when the free list is empty.
CRecordBlockPool::CRecordBlockPool(uint32_t growth) : m_growth(std::max<uint32_t>(growth, 1)) {}

CRecordBlockPool::~CRecordBlockPool() = default;

RecordBlock* CRecordBlockPool::Acquire() {
    plat::CriticalSectionLock lock(&m_Lock);
    if (m_free.empty()) {
        try {
            // Each batch stays in m_arrays until the pool is destroyed, so handed-out pointers
            // stay valid across later growth.
            auto blocks = std::make_unique<RecordBlock[]>(m_growth);
            for (uint32_t i = 0; i < m_growth; ++i) {
                // Left uninitialised: pages are touched only when filled.
                blocks[i].data.reset(new uint8_t[kRecordBlockBytes]);
            }
            m_free.reserve(m_free.size() + m_growth);
            // Reserving here, inside the try, keeps the push_back on m_busy below from
            // reallocating outside it.
            m_busy.reserve(m_busy.size() + m_growth);
            for (uint32_t i = 0; i < m_growth; ++i) {
                m_free.push_back(&blocks[i]);
            }
            m_arrays.push_back(std::move(blocks));
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    // Blocks are handed out last-in first-out from the free list.
    RecordBlock* block = m_free.back();
    m_free.pop_back();
    m_busy.push_back(block);
    return block;
}

void CRecordBlockPool::Release(RecordBlock* block) {
    if (block == nullptr) {
        return;
    }
    plat::CriticalSectionLock lock(&m_Lock);
    const auto it = std::find(m_busy.begin(), m_busy.end(), block);
    if (it != m_busy.end()) {
        *it = m_busy.back();
        m_busy.pop_back();
    }
    m_free.push_back(block);
}

size_t CRecordBlockPool::GetArrayCount() const {
    plat::CriticalSectionLock lock(&m_Lock);
    return m_arrays.size();
}
