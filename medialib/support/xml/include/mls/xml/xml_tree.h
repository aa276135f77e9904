// The object XML tree: a document held as objects (elements, text values,
// comments, declarations), parsed from narrow text and written back as
// indented text with CR LF line ends and one tab per level. Bytes throughout:
// no encoding handling, no file access, and no entity is decoded or written
// (EscapeText and UnescapeText in xml_tree_escape.h do that on request).
//
// Blanks are CR, LF, tab and space. A parse that fails leaves the objects it
// made in the tree, each with its error code (XMLError). Nesting deeper than
// kXMLMaxDepth elements fails with XML_ERR_CONTENT; freeing and writing a
// tree of any depth uses no recursion. Parsing and writing report running out
// of memory as a failure.
//
// A tree owns its top-level objects and an element owns its children; the
// pointers the Add and Create functions return stay valid until the object's
// owner is cleared or destroyed. Not safe for concurrent use of one tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum XMLObjectType : int32_t {
    XML_DECLARE = 1,
    XML_NODE = 5,
    XML_NODE_VALUE = 6,
    XML_COMMENT = 7,
};

enum XMLError : int32_t {
    XML_OK = 0,
    XML_ERR_NO_ELEMENT = 1,    // no "<" at the start, "<?", "<!" or "</" there, or no "<...>"
    XML_ERR_NAME = 2,          // empty name, or one that begins with a digit or "/"
    XML_ERR_BLANK_TAG = 3,     // the start tag holds only blanks
    XML_ERR_ATTRIBUTE = 4,     // malformed attribute in a start tag
    XML_ERR_CONTENT = 5,       // malformed content, wrong or missing end tag, failed child
    XML_ERR_DECLARE = 6,       // no "<?...?>" with text between
    XML_ERR_DECLARE_ATTR = 7,  // malformed attribute in a declaration
    XML_ERR_COMMENT = 8,       // no "<!--...-->" with text between, or "<!--" inside
};

// Deepest element nesting a parse accepts.
inline constexpr int kXMLMaxDepth = 1000;

class CXMLObjectBase {
public:
    explicit CXMLObjectBase(int32_t type) : m_type(type) {}
    virtual ~CXMLObjectBase() = default;
    CXMLObjectBase(const CXMLObjectBase&) = delete;
    CXMLObjectBase& operator=(const CXMLObjectBase&) = delete;

    int32_t GetType() const { return m_type; }
    // Where in the parsed text parsing of this object started; -1 when it
    // was not parsed. For a text value: the "<" that ends it.
    int32_t GetPosition() const { return m_position; }
    int32_t GetError() const { return m_error; }

protected:
    int32_t m_type;
    int32_t m_position = -1;
    int32_t m_error = XML_OK;
};

using CXMLObjectList = std::vector<std::unique_ptr<CXMLObjectBase>>;

// Attributes of an element or declaration: one value per name, and the names
// in the order they were added (a name added twice is listed, and written,
// twice).
class CXMLAttributes {
public:
    // Keeps an existing value of the name; the name is listed again.
    void Add(std::string_view name, std::string_view value);
    // Replaces the value of an existing name, else adds it.
    void Set(std::string_view name, std::string_view value);
    // The value, or an empty string.
    std::string Get(std::string_view name) const;
    // Removes the value and every listing of the name; false when absent.
    bool Remove(std::string_view name);
    void Clear();

    const std::map<std::string, std::string, std::less<>>& GetValues() const { return m_values; }
    const std::vector<std::string>& GetOrder() const { return m_order; }

    // ` name="value"` for each listed name, values as stored.
    void Write(std::string& out) const;

private:
    std::map<std::string, std::string, std::less<>> m_values;
    std::vector<std::string> m_order;
};

class CXMLNodeValue : public CXMLObjectBase {
public:
    explicit CXMLNodeValue(std::string_view text = {});
    const std::string& GetText() const { return m_text; }

private:
    friend class CXMLNode;
    std::string m_text;
};

class CXMLComment : public CXMLObjectBase {
public:
    explicit CXMLComment(std::string_view text = {});

    // Takes the text between the first "<!--" at or after `start` and the next
    // "-->"; `end` is then the index after "-->". False with XML_ERR_COMMENT
    // when the pair is missing, nothing lies between or the text holds "<!--".
    bool Parse(std::string_view text, int32_t start, int32_t& end);

    const std::string& GetText() const { return m_text; }

private:
    std::string m_text;
};

// "<?name attributes?>".
class CXMLDeclare : public CXMLObjectBase {
public:
    explicit CXMLDeclare(std::string_view name = {});

    // Reads the first "<?...?>" at or after `start`; `end` is then the index
    // after "?>". False with XML_ERR_DECLARE or XML_ERR_DECLARE_ATTR.
    bool Parse(std::string_view text, int32_t start, int32_t& end);

    void AddAttribute(std::string_view name, std::string_view value) {
        m_attributes.Add(name, value);
    }
    std::string GetAttribute(std::string_view name) const { return m_attributes.Get(name); }
    bool RemoveAttribute(std::string_view name) { return m_attributes.Remove(name); }

    const std::string& GetName() const { return m_name; }
    const CXMLAttributes& GetAttributes() const { return m_attributes; }

private:
    std::string m_name;
    CXMLAttributes m_attributes;
};

class CXMLNode : public CXMLObjectBase {
public:
    explicit CXMLNode(std::string_view name = {});
    ~CXMLNode() override;

    // Parses the element that starts at the first non-blank at or after
    // `start`; on success `end` is the index after its end. On failure the
    // error code tells why (XMLError), and the children read so far stay.
    bool Parse(std::string_view text, int32_t start, int32_t& end);

    // Replaces `out` with the element's text, each line prefixed with
    // `indentation` plus one tab per level. False, with `out` unchanged, when
    // the element or any object below it has a non-zero error code.
    bool ToString(std::string& out, std::string_view indentation) const;

    // Back to a new node: no name, attributes or children, position -1.
    void Clear();

    // Adding a child element or a text value clears the empty-element flag;
    // adding a comment does not.
    CXMLNode* AddChild(std::string_view name);
    CXMLNodeValue* AddValue(std::string_view text);
    CXMLComment* AddComment(std::string_view text);

    void AddAttribute(std::string_view name, std::string_view value) {
        m_attributes.Add(name, value);
    }
    void SetAttribute(std::string_view name, std::string_view value) {
        m_attributes.Set(name, value);
    }
    std::string GetAttribute(std::string_view name) const { return m_attributes.Get(name); }
    bool RemoveAttribute(std::string_view name) { return m_attributes.Remove(name); }

    // The last child element with exactly this name, or null.
    CXMLNode* FindChild(std::string_view name) const;

    // From this element down through last children while there are any: the
    // object where that stops (this element when it has no children).
    CXMLObjectBase* GetLastDescendant();

    // Gives this element's name, empty-element flag, attributes and children
    // to `target`, whose former children are freed; this element is left
    // with none of them. False, changing nothing, when `target` is null, this
    // element, inside this element, or holds this element below it (the move
    // would make a cycle or free this element).
    bool MoveTo(CXMLNode* target);

    const std::string& GetName() const { return m_name; }
    bool IsEmptyElement() const { return m_emptyElement != 0; }
    const CXMLAttributes& GetAttributes() const { return m_attributes; }
    const CXMLObjectList& GetChildren() const { return m_children; }

private:
    friend class CXMLTree;

    // Frees the objects and everything below them, depth first, without
    // recursion.
    static void FreeObjects(CXMLObjectList objects);
    bool ParseElement(std::string_view text, int32_t start, int32_t& end);
    bool ParseStartTag(std::string_view text, size_t start, size_t& after);
    bool WriteElement(std::string& out, std::string_view indentation) const;
    bool Contains(const CXMLObjectBase* object) const;

    std::string m_name;
    uint8_t m_emptyElement = 0;
    CXMLAttributes m_attributes;
    CXMLObjectList m_children;
};

class CXMLTree {
public:
    CXMLTree() = default;
    ~CXMLTree();
    CXMLTree(const CXMLTree&) = delete;
    CXMLTree& operator=(const CXMLTree&) = delete;

    // Replaces the contents with the parsed text. A null text gives false, an
    // empty one true; otherwise true when the text holds at least one element
    // (more than one only with `severalRoots`) or ends right after a
    // declaration, comment or doctype, and nothing malformed. A declaration
    // after an element fails; a "<!" doctype is skipped, before any element.
    bool Parse(const char* text, bool severalRoots);
    bool Parse(std::string_view text, bool severalRoots);

    // Appends the text of every top-level object in order; false at the
    // first object with a non-zero error code (what came before stays).
    bool ToString(std::string& out) const;

    // Frees every top-level object and everything below it.
    void Clear();

    // A new root element; null when the tree has a root already.
    CXMLNode* CreateRoot(std::string_view name);
    CXMLDeclare* AddDeclare(std::string_view name);
    CXMLComment* AddComment(std::string_view text);

    // The first element parsed or created at the top level, or null.
    CXMLNode* GetRoot() const { return m_root; }
    const CXMLObjectList& GetObjects() const { return m_objects; }

private:
    bool ParseObjects(std::string_view text, bool severalRoots);
    bool WriteObjects(std::string& out) const;

    CXMLNode* m_root = nullptr;
    CXMLObjectList m_objects;
};
