// CXmlDoc's model: construction, copy, the paged element table and the
// sibling links.
#include "mls/xml/xml_doc.h"

#include <algorithm>
#include <stdexcept>

#include "xml_doc_saved_pos.h"

namespace {

// Lowest capacity a copy allocates, so even an empty source gets a table with room to grow.
constexpr int32_t kMinimumCapacity = 8;

}  // namespace

CXmlDoc::CXmlDoc() {
    SetDocument(nullptr);
}

CXmlDoc::CXmlDoc(const char16_t* text) {
    SetDocument(text);
}

CXmlDoc::CXmlDoc(const plat::WString& text) {
    SetDocument(text);
}

CXmlDoc::CXmlDoc(const CXmlDoc& other) {
    *this = other;
}

CXmlDoc::~CXmlDoc() = default;

CXmlDoc& CXmlDoc::operator=(const CXmlDoc& other) {
    if (this == &other) {
        return *this;
    }
    // Build everything first, so a failed allocation leaves this document as it was.
    const int32_t capacity = std::max(other.m_inUse, kMinimumCapacity);
    // Only the last page may be short: it holds capacity - lastPage * kPageSize records, which is
    // the layout GrowTable keeps. Page slots are over-provisioned as in GrowTable.
    const int32_t lastPage = (capacity - 1) >> kPageShift;
    const int32_t pageSlots = 2 * lastPage + 4;
    auto pages = std::make_unique<Page[]>(static_cast<size_t>(pageSlots));
    for (int32_t page = 0; page <= lastPage; ++page) {
        const int32_t records = page < lastPage ? kPageSize : capacity - page * kPageSize;
        pages[page] = std::make_unique<tagXmlElement[]>(static_cast<size_t>(records));
        // Only the source's records in use that fall on this page are copied; the rest stay
        // value-initialized.
        const int32_t used = std::clamp(other.m_inUse - page * kPageSize, 0, records);
        std::copy_n(other.m_pages[page].get(), used, pages[page].get());
    }
    std::vector<std::unique_ptr<SavedPosMap>> maps;
    for (const auto& map : other.m_savedPosMaps) {
        maps.push_back(std::make_unique<SavedPosMap>(*map));
    }
    plat::WString document = other.m_document;
    plat::WString result = other.m_result;

    // Everything above may throw; from here on there are only moves and plain copies, so the
    // assignment either completes or changes nothing.
    m_document = std::move(document);
    m_result = std::move(result);
    m_pages = std::move(pages);
    m_pageSlots = pageSlots;
    m_capacity = capacity;
    m_savedPosMaps = std::move(maps);
    m_parent = other.m_parent;
    m_current = other.m_current;
    m_child = other.m_child;
    m_inUse = other.m_inUse;
    m_released = other.m_released;
    m_nodeKind = other.m_nodeKind;
    m_nodeOffset = other.m_nodeOffset;
    m_nodeLength = other.m_nodeLength;
    m_docFlags = other.m_docFlags;
    return *this;
}

bool CXmlDoc::SetDocument(const char16_t* text) {
    m_document.assign(text != nullptr ? text : u"");
    m_result.clear();
    ParseDocument();
    return IsWellFormed();
}

bool CXmlDoc::SetDocument(const plat::WString& text) {
    return SetDocument(text.c_str());
}

// Record 0 is the document: no error flag and exactly one top-level element (a first child with no
// next sibling).
bool CXmlDoc::IsWellFormed() const {
    if (m_pages == nullptr) {
        return false;
    }
    const tagXmlElement& document = El(0);
    return (document.flags & XML_EL_DOC_ERROR) == 0 && document.firstChild != 0 &&
           El(document.firstChild).next == 0;
}

// Grows to `capacity` records (0: by half), at most to the end of the page
// after the current last one. Full pages never move; only the last page is
// reallocated.
void CXmlDoc::GrowTable(int32_t capacity) {
    // With 0, grows by half of the records in use: 8 in use asks for 12.
    if (capacity == 0) {
        capacity = m_inUse + m_inUse / 2;
    }
    if (m_capacity >= capacity) {
        return;
    }
    const int32_t oldLastPage = m_capacity == 0 ? -1 : (m_capacity - 1) >> kPageShift;
    int32_t newLastPage = (capacity - 1) >> kPageShift;
    // At most one new page per call; the capacity is then rounded up to fill that page.
    if (newLastPage > oldLastPage + 1) {
        newLastPage = oldLastPage + 1;
        capacity = (newLastPage + 1) * kPageSize;
    }
    // Only page pointers move to the larger slot array; the records stay where they are.
    if (newLastPage + 1 > m_pageSlots) {
        const int32_t slots = 2 * newLastPage + 4;
        auto pages = std::make_unique<Page[]>(static_cast<size_t>(slots));
        std::move(m_pages.get(), m_pages.get() + m_pageSlots, pages.get());
        m_pages = std::move(pages);
        m_pageSlots = slots;
    }
    const int32_t oldLastRecords = m_capacity - std::max(oldLastPage, 0) * kPageSize;
    // A short last page that is no longer last is widened to a full page, so only the final page
    // is ever partial.
    if (newLastPage > oldLastPage && oldLastPage >= 0 && oldLastRecords < kPageSize) {
        auto full = std::make_unique<tagXmlElement[]>(kPageSize);
        std::copy_n(m_pages[oldLastPage].get(), oldLastRecords, full.get());
        m_pages[oldLastPage] = std::move(full);
    }
    const int32_t newLastRecords = capacity - newLastPage * kPageSize;
    auto last = std::make_unique<tagXmlElement[]>(static_cast<size_t>(newLastRecords));
    // Growth within the same page copies its records into a larger array, so references into that
    // page taken through El stop being valid.
    if (newLastPage == oldLastPage) {
        std::copy_n(m_pages[oldLastPage].get(), oldLastRecords, last.get());
    }
    m_pages[newLastPage] = std::move(last);
    m_capacity = capacity;
}

int32_t CXmlDoc::NewElement() {
    if (m_inUse == m_capacity) {
        // m_inUse++ would overflow past INT32_MAX.
        if (m_inUse == INT32_MAX) {
            throw std::length_error("CXmlDoc: too many elements");
        }
        GrowTable(0);
    }
    El(m_inUse) = tagXmlElement{};
    return m_inUse++;
}

// Siblings form a ring through prev: the first child's prev is the last child, and the last
// child's next is 0.
int32_t CXmlDoc::LastChild(int32_t parent) const {
    const int32_t first = El(parent).firstChild;
    return first != 0 ? El(first).prev : 0;
}

// With `after` 0 the element becomes the parent's first child; otherwise it is inserted after
// sibling `after`.
void CXmlDoc::LinkElement(int32_t element, int32_t parent, int32_t after) {
    tagXmlElement& e = El(element);
    tagXmlElement& p = El(parent);
    e.parent = parent;
    if (after != 0) {
        tagXmlElement& s = El(after);
        e.flags &= ~XML_EL_FIRST_CHILD;
        e.next = s.next;
        // When `after` was the last child, the first child's prev must now point to the new last.
        El(s.next != 0 ? s.next : p.firstChild).prev = element;
        s.next = element;
        e.prev = after;
    } else {
        e.flags |= XML_EL_FIRST_CHILD;
        if (p.firstChild != 0) {
            tagXmlElement& f = El(p.firstChild);
            e.next = p.firstChild;
            e.prev = f.prev;
            f.prev = element;
            f.flags &= ~XML_EL_FIRST_CHILD;
        } else {
            e.next = 0;
            // A lone child's prev points to itself, keeping the ring.
            e.prev = element;
        }
        p.firstChild = element;
    }
    // Record 0, the document, sets no level for its top-level children.
    if (parent != 0) {
        e.level = p.level + 1;
    }
}

// Returns the previous sibling, or 0 when the element was the first child; the element's own links
// stay as they were.
int32_t CXmlDoc::UnlinkElement(int32_t element) {
    tagXmlElement& e = El(element);
    tagXmlElement& p = El(e.parent);
    if ((e.flags & XML_EL_FIRST_CHILD) != 0) {
        p.firstChild = e.next;
        if (e.next != 0) {
            tagXmlElement& n = El(e.next);
            n.prev = e.prev;
            n.flags |= XML_EL_FIRST_CHILD;
        }
        return 0;
    }
    El(e.prev).next = e.next;
    El(e.next != 0 ? e.next : p.firstChild).prev = e.prev;
    return e.prev;
}

// Post-order: every record of the subtree is marked and chained onto the
// released list.
void CXmlDoc::ReleaseSubtree(int32_t element) {
    // Starts at the deepest first child; after each node it goes to the next sibling's deepest
    // first child, or up to the parent once the siblings are done, so a parent is released after
    // all its children.
    int32_t node = element;
    while (El(node).firstChild != 0) {
        node = El(node).firstChild;
    }
    for (;;) {
        tagXmlElement& e = El(node);
        // Saved before `next` is overwritten to chain the record onto the released list.
        const int32_t next = e.next;
        const int32_t parent = e.parent;
        e.flags |= XML_EL_RELEASED;
        e.next = m_released;
        m_released = node;
        if (node == element) {
            return;
        }
        if (next != 0) {
            node = next;
            while (El(node).firstChild != 0) {
                node = El(node).firstChild;
            }
        } else {
            node = parent;
        }
    }
}

// Resets only the navigation state; the element table and the saved positions are untouched.
void CXmlDoc::ClearPosition() {
    m_parent = 0;
    m_current = 0;
    m_child = 0;
    m_nodeKind = 0;
    m_nodeOffset = 0;
    m_nodeLength = 0;
}
