// CXmlDoc: the XML document of the media library. Every store file, the
// upload settings, the music catalogue and the user-video lists are read and
// written through it, the last two straight from HTTP replies.
//
// The document is one UTF-16 text plus a paged table of element records that
// point into it; there is no node tree. Offsets and lengths count UTF-16
// units. Parsing is lenient: every element that can be found is indexed, the
// first error goes into the result note, and IsWellFormed() tells whether the
// text was clean. Reads never rescan the text beyond the few characters a
// record points at.
//
// One object is used by one thread at a time. Nothing is thrown except
// std::bad_alloc and, for a text longer than a record can address,
// std::length_error.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/codepage.h"

// Kinds of the nodes of the text. Elements are indexed; the others are found
// by scanning.
inline constexpr uint32_t XML_NODE_ELEMENT = 1;
inline constexpr uint32_t XML_NODE_TEXT = 2;  // character data, possibly after white space
inline constexpr uint32_t XML_NODE_WHITESPACE = 4;
inline constexpr uint32_t XML_NODE_CDATA = 8;
inline constexpr uint32_t XML_NODE_PI = 16;  // "<?...?>", the declaration included
inline constexpr uint32_t XML_NODE_COMMENT = 32;
inline constexpr uint32_t XML_NODE_DOCTYPE = 64;  // "<!DOCTYPE", "<!ELEMENT", "<!ATTLIST", ...
inline constexpr uint32_t XML_NODE_LONE_END_TAG = 128;
inline constexpr uint32_t XML_NODE_ERROR = 0x8000;

// Document flags: how the file is encoded, and transient open modes.
inline constexpr uint32_t XML_DOC_UTF16LE = 1;
inline constexpr uint32_t XML_DOC_UTF8_MARK = 4;
inline constexpr uint32_t XML_DOC_IGNORE_CASE = 8;  // names compared without ASCII case
inline constexpr uint32_t XML_DOC_READ = 16;
inline constexpr uint32_t XML_DOC_WRITE = 32;
inline constexpr uint32_t XML_DOC_APPEND = 64;
inline constexpr uint32_t XML_DOC_UTF16BE = 128;

// Flags of the adding and setting operations.
inline constexpr uint32_t XML_ADD_CDATA = 1;        // text as a CDATA section
inline constexpr uint32_t XML_ADD_NO_LINES = 2;     // no line breaks around the markup
inline constexpr uint32_t XML_ADD_SPACE_SLASH = 4;  // "<name />" for an element without text
inline constexpr uint32_t XML_ADD_KEEP_REFS = 8;    // references in the text stay as they are
inline constexpr uint32_t XML_ADD_START_ONLY = 16;  // a start tag alone, marked not ended
inline constexpr uint32_t XML_ESCAPE_QUOTES = 0x100;
inline constexpr uint32_t XML_ADD_REPLACE = 0x1000;  // the text replaces the whole content
inline constexpr uint32_t XML_ADD_BEFORE = 0x2000;   // before the reference instead of after
inline constexpr uint32_t XML_ADD_CHILD = 0x4000;    // under the current element

// Flags of an element record.
inline constexpr uint32_t XML_EL_RELEASED = 0x20000;     // freed, on the released list
inline constexpr uint32_t XML_EL_FIRST_CHILD = 0x80000;  // first child of its parent
inline constexpr uint32_t XML_EL_NOT_ENDED = 0x100000;   // start tag without end tag
inline constexpr uint32_t XML_EL_HAS_ERROR = 0x200000;   // a parse error directly inside
inline constexpr uint32_t XML_EL_DOC_ERROR = 0x800000;   // document record: the parse failed

// One element of the text. Index 0 is the document record (the whole text);
// elements are numbered from 1 in the order they were made. A link of 0
// means none. Every field is wide enough for any text the class can hold.
struct tagXmlElement {
    int32_t start = 0;           // offset of the element's "<"
    int32_t length = 0;          // through its end tag, or its start tag when it has none
    int32_t startTagLength = 0;  // 0 only for the document record
    int32_t endTagLength = 0;    // 0 when there is no end tag
    int32_t level = 0;           // the root element is 0, its children 1, ...
    uint32_t flags = 0;          // XML_EL_...
    int32_t parent = 0;
    int32_t firstChild = 0;
    int32_t next = 0;
    // The previous sibling; the first child's names the last child (itself
    // when it is the only one).
    int32_t prev = 0;
};

class CXmlDocInspector;  // test-only view of the table
struct tagXmlToken;

class CXmlDoc {
public:
    // An empty document ("Empty document", not well formed).
    CXmlDoc();
    // A document parsed from `text` (null counts as empty).
    explicit CXmlDoc(const char16_t* text);
    explicit CXmlDoc(const plat::WString& text);
    CXmlDoc(const CXmlDoc& other);
    CXmlDoc& operator=(const CXmlDoc& other);
    ~CXmlDoc();

    // Replaces the text and parses it; the position goes to the top level,
    // before the first element. A text stops at its first NUL. Returns
    // IsWellFormed().
    bool SetDocument(const char16_t* text);
    bool SetDocument(const plat::WString& text);
    // One root element and no parse error.
    bool IsWellFormed() const;

    const plat::WString& GetDocument() const { return m_document; }
    // What the last load, parse or save found: file notes, then the first
    // parse error.
    const plat::WString& GetResult() const { return m_result; }
    uint32_t GetDocFlags() const { return m_docFlags; }
    // Byte-order flags to write with (XML_DOC_UTF16LE, XML_DOC_UTF8_MARK,
    // XML_DOC_UTF16BE) and XML_DOC_IGNORE_CASE.
    void SetDocFlags(uint32_t flags) { m_docFlags = flags; }

    // The position: a parent, the current element among its children, and a
    // chosen child of the current element (element indexes, 0 for none);
    // FindNode() can make a non-element node current instead.
    int32_t GetParentElement() const { return m_parent; }
    int32_t GetCurrentElement() const { return m_current; }
    int32_t GetChildElement() const { return m_child; }
    // 0 none, XML_NODE_ELEMENT, or the kind of the current non-element node.
    uint32_t GetNodeKind() const { return m_nodeKind; }
    int32_t GetNodeOffset() const { return m_nodeOffset; }
    int32_t GetNodeLength() const { return m_nodeLength; }

    // Element position. A null or empty name takes the next element
    // whatever its name. A search that finds nothing leaves the position.
    void ResetPos();
    bool FindElement(const char16_t* name = nullptr);
    bool FindChildElement(const char16_t* name = nullptr);
    // The current element becomes the parent; its chosen child (usually
    // none) becomes current.
    bool EnterElement();
    bool LeaveElement();

    // Reading. Empty strings stand for "none".
    plat::WString GetTagName(int32_t element) const;
    // The value with its references decoded; an attribute written without a
    // value reads as its own name. Applies to the current element, or to
    // the current processing instruction when `element` is current.
    plat::WString GetAttributeAt(int32_t element, const char16_t* name) const;
    plat::WString GetAttribute(const char16_t* name) const;
    // Name of the attribute `number` (from 0) of the current element.
    plat::WString GetAttributeName(int number) const;
    // Text of an element without child elements (text and CDATA joined,
    // references decoded), or of the current non-element node.
    plat::WString GetDataAt(int32_t element) const;
    plat::WString GetData() const;
    // Raw markup between the start and end tag.
    plat::WString GetElementContent(int32_t element) const;
    // Raw markup of the whole element, with the white space after it when
    // that runs up to the next tag or the end.
    plat::WString GetSubDocument(int32_t element) const;
    // "/Root/Medias/LM[3]".
    plat::WString GetElementPath(int32_t element) const;

    // Moves to the next node whose kind is in `kinds` (0: any) and returns
    // its kind, or 0 at the end of the parent's content.
    uint32_t FindNode(uint32_t kinds = 0);
    // "#text", "#cdata-section", "#comment", a target or a name, or the
    // current element's tag name.
    plat::WString GetNodeName() const;

    // Named positions, kept in numbered maps until the next parse.
    bool SavePos(const char16_t* name, int map = 0);
    bool RestorePos(const char16_t* name, int map = 0);

    // Editing. Each edit writes markup into the text, corrects the table
    // and moves the position; the store's files get one element per line
    // with CR LF between them. Edits that do not apply return false and
    // change nothing.

    // Adds an element after the current element or node (before it with
    // XML_ADD_BEFORE; at the end of the parent's content when nothing is
    // current), or with XML_ADD_CHILD under the current element, relative
    // to the child. The new element becomes current (or the child).
    bool AddElement(const char16_t* name, const char16_t* text = nullptr, uint32_t flags = 0);
    bool AddElement(const char16_t* name, int value, uint32_t flags = 0);
    // Sets an attribute where GetAttributeAt() reads: an existing value is
    // replaced in place, a new attribute goes after the last one.
    bool SetAttributeAt(int32_t element, const char16_t* name, const char16_t* value,
                        uint32_t flags = 0);
    bool SetAttributeAt(int32_t element, const char16_t* name, int value, uint32_t flags = 0);
    // Replaces the content of an element without child elements, or the
    // current node's text.
    bool SetDataAt(int32_t element, const char16_t* text, uint32_t flags = 0);
    bool SetDataAt(int32_t element, int value);
    // Removes the current element (or the child) with its line break; its
    // previous sibling takes its place in the position.
    bool RemoveElement();
    bool RemoveChildElement();
    // Adds a node of `kind` beside the current node or element; it becomes
    // the current node.
    bool AddNode(uint32_t kind, const char16_t* text, uint32_t flags = 0);
    // Removes the current node, or the current element when no node is.
    bool RemoveNode();
    // Replaces the current element's content by markup; false when the
    // markup did not parse cleanly (it is applied all the same).
    bool SetElementContent(const char16_t* text);
    // Inserts the elements of a markup text as AddElement() inserts one;
    // false when it did not parse cleanly or held more than one element.
    bool AddSubDocument(const char16_t* text, uint32_t flags = 0);

    // Files. Load reads a file (byte-order mark, declared encoding, or UTF-8
    // detection), converts it to UTF-16 and parses it; on failure the
    // document is empty and the note tells why. Save writes the text in the
    // encoding its declaration names (with the mark its flags ask for),
    // replacing the file through a new file beside it.
    bool Load(const char16_t* path);
    bool Save(const char16_t* path);
    // The file functions behind them. `note`, `flags` (in: the marks to
    // write, XML_DOC_APPEND; out: the marks found) and `encoding` (forces
    // an encoding over the one found) may be null.
    static bool ReadTextFile(const char16_t* path, plat::WString& text, plat::WString* note,
                             uint32_t* flags, const char16_t* encoding = nullptr);
    static bool WriteTextFile(const char16_t* path, const plat::WString& text, plat::WString* note,
                              uint32_t* flags, const char16_t* encoding = nullptr);

private:
    friend class CXmlDocInspector;
    class Parser;  // the element and document parse
    struct Insertion;
    struct SavedPosMap;
    using Page = std::unique_ptr<tagXmlElement[]>;

    // Element table: pages of 65,536 records, the last one sized to fit.
    static constexpr int32_t kPageShift = 16;
    static constexpr int32_t kPageSize = 1 << kPageShift;
    tagXmlElement& El(int32_t index) {
        return m_pages[index >> kPageShift][index & (kPageSize - 1)];
    }
    const tagXmlElement& El(int32_t index) const {
        return m_pages[index >> kPageShift][index & (kPageSize - 1)];
    }
    void GrowTable(int32_t capacity);
    int32_t NewElement();
    void LinkElement(int32_t element, int32_t parent, int32_t after);
    int32_t UnlinkElement(int32_t element);
    void ReleaseSubtree(int32_t element);
    int32_t LastChild(int32_t parent) const;

    void ParseDocument();
    void ClearPosition();
    void MoveToCurrent(int32_t element);
    void DropSavedPositionsOfReleased();
    bool IsNodeCurrent() const { return m_nodeKind > XML_NODE_ELEMENT; }
    bool IsLive(int32_t element) const;
    int32_t TextLength() const { return static_cast<int32_t>(m_document.size()); }

    // Reading in place.
    tagXmlToken StartTagCursor(int32_t element) const;
    tagXmlToken NodeCursor(int32_t skip) const;
    tagXmlToken InstructionCursor() const;
    plat::WString Range(int32_t from, int32_t to) const;
    int32_t SpaceUpToTag(int32_t offset) const;
    bool NameMatches(int32_t element, const char16_t* name) const;
    plat::WString FindAttribute(int32_t element, const char16_t* name, int number) const;
    plat::WString NodeData() const;

    // Editing in place.
    void ReplaceRange(int32_t offset, int32_t replaced, plat::WStringView text);
    bool PrepareInsertion(bool child, uint32_t flags, Insertion& insertion) const;
    void InsertMarkup(Insertion& insertion, plat::WString markup);
    int32_t NewInsertedElement(const Insertion& insertion, int32_t length, int32_t startTagLength);
    void ShiftSubtree(int32_t element, int32_t delta);
    void CorrectAfter(int32_t element, int32_t delta);
    void CorrectInside(int32_t parent, int32_t delta);
    void CorrectAfterNode(int32_t delta);
    int32_t RemoveAndRelease(int32_t element);
    void ClearErrorWhenContentIsClean(int32_t parent);
    int32_t NewTemporaryRecord(int32_t level);
    void ReleaseRecord(int32_t element);
    std::vector<int32_t> TakeChildren(int32_t parent);

    plat::WString m_document;
    plat::WString m_result;
    int32_t m_parent = 0;
    int32_t m_current = 0;
    int32_t m_child = 0;
    int32_t m_inUse = 0;
    int32_t m_released = 0;
    uint32_t m_nodeKind = 0;
    int32_t m_nodeOffset = 0;
    int32_t m_nodeLength = 0;
    uint32_t m_docFlags = 0;
    std::vector<std::unique_ptr<SavedPosMap>> m_savedPosMaps;
    std::unique_ptr<Page[]> m_pages;
    int32_t m_capacity = 0;   // records the pages hold
    int32_t m_pageSlots = 0;  // entries of m_pages
};
