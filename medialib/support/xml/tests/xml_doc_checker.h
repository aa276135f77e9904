// Test-only view of a CXmlDoc's element table: an invariant checker that
// holds the table against its own text, and a dump of the live tree for
// goldens and for comparing two documents.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "mls/xml/xml_doc.h"

// Reads a CXmlDoc's table of element records, and its position, straight from the document's
// members. Holds only a reference, so the document must outlive it; each call sees the table as it
// stands at that moment.
class CXmlDocInspector {
public:
    explicit CXmlDocInspector(const CXmlDoc& doc) : doc_(doc) {}

    int32_t Capacity() const { return doc_.m_capacity; }
    int32_t InUse() const { return doc_.m_inUse; }
    // Head of the list of released records; 0 ends the list.
    int32_t ReleasedHead() const { return doc_.m_released; }
    const tagXmlElement& Record(int32_t index) const { return doc_.El(index); }

    // Live elements in document order.
    std::vector<int32_t> LiveElements() const {
        // Preorder walk over an explicit stack, starting from the children of record 0, which is
        // not itself listed. Push stacks each chain of children in reverse, so the first child is
        // popped first. Example: r with children a (holding b) and c gives r, a, b, c.
        std::vector<int32_t> order;
        std::vector<int32_t> pending;
        Push(pending, doc_.El(0).firstChild);
        while (!pending.empty()) {
            const int32_t e = pending.back();
            pending.pop_back();
            order.push_back(e);
            Push(pending, doc_.El(e).firstChild);
        }
        return order;
    }

    // One line per live element, in document order:
    // "index start length startTag/endTag level flags parent firstChild next prev".
    std::string Dump() const {
        // Each line is written into a 160-byte buffer, and snprintf cuts a longer one short.
        std::string out;
        for (int32_t e : LiveElements()) {
            const tagXmlElement& r = doc_.El(e);
            char line[160];
            std::snprintf(line, sizeof(line), "%d: %d+%d t%d/%d v%d f%x p%d c%d n%d r%d\n", e,
                          r.start, r.length, r.startTagLength, r.endTagLength, r.level, r.flags,
                          r.parent, r.firstChild, r.next, r.prev);
            out += line;
        }
        return out;
    }

    // The tree without its record numbers: what a fresh parse of the same
    // text must give.
    std::string Shape() const {
        // Each parent is given by its ordinal in document order instead of its record number. Two
        // tables with differently numbered records, one edited and one freshly parsed, then give
        // equal text.
        std::string out;
        const std::vector<int32_t> order = LiveElements();
        std::unordered_map<int32_t, int32_t> ordinals;
        for (size_t i = 0; i < order.size(); ++i) {
            ordinals[order[i]] = static_cast<int32_t>(i);
        }
        for (int32_t e : order) {
            const tagXmlElement& r = doc_.El(e);
            const auto parent = ordinals.find(r.parent);
            // Record 0, the document, is not in the walk, so top-level elements show "under -1".
            const int32_t parentOrdinal = parent != ordinals.end() ? parent->second : -1;
            char line[160];
            std::snprintf(line, sizeof(line), "%d+%d t%d/%d v%d f%x under %d\n", r.start, r.length,
                          r.startTagLength, r.endTagLength, r.level, r.flags, parentOrdinal);
            out += line;
        }
        return out;
    }

    // Every disagreement of the table with its text and its own links;
    // empty when there is none.
    std::vector<std::string> Check() const {
        // The walk down the chains stops taking new parents once 20 problems are found. The
        // released-list and position checks still run after it.
        std::vector<std::string> problems;
        auto fail = [&](int32_t e, const std::string& what) {
            problems.push_back("element " + std::to_string(e) + ": " + what);
        };
        // Without a table nothing else is checked.
        if (doc_.m_pages == nullptr) {
            problems.push_back("no table");
            return problems;
        }
        const auto& text = doc_.m_document;
        const int32_t length = static_cast<int32_t>(text.size());
        const int32_t inUse = doc_.m_inUse;
        // Record 0 is the document record, so at least one must be in use. inUse is checked before
        // it sizes the vectors below.
        if (inUse < 1 || inUse > doc_.m_capacity) {
            problems.push_back("records in use outside the table");
            return problems;
        }
        const tagXmlElement& root = doc_.El(0);
        // The document record starts at 0 and spans the whole text, with no tags, no links and
        // level 0.
        if (root.start != 0 || (root.length != length && !(length == 0 && root.length == 0)) ||
            root.startTagLength != 0 || root.endTagLength != 0 || root.parent != 0 ||
            root.next != 0 || root.prev != 0 || root.level != 0) {
            fail(0, "document record does not cover the text");
        }
        // Marks every record reached down the child chains from the document record.
        std::vector<char> live(static_cast<size_t>(inUse), 0);
        live[0] = 1;
        std::vector<int32_t> pending{0};
        while (!pending.empty() && problems.size() < 20) {
            const int32_t parent = pending.back();
            pending.pop_back();
            const tagXmlElement& p = doc_.El(parent);
            // The span between a parent's start tag and end tag. For record 0 both tag lengths are
            // 0, so it is the whole text.
            const int32_t contentStart = p.start + p.startTagLength;
            const int32_t contentEnd = p.start + p.length - p.endTagLength;
            int32_t previous = 0;
            // Starting at the content start means the first child may not begin inside the
            // parent's start tag.
            int32_t previousEnd = contentStart;
            for (int32_t e = p.firstChild; e != 0; e = doc_.El(e).next) {
                // A record that is already marked means a cycle, or a record on two chains.
                // Breaking stops following that chain, so the walk still ends.
                if (e < 0 || e >= inUse || live[static_cast<size_t>(e)]) {
                    fail(parent, "child link outside the table or in a cycle");
                    break;
                }
                live[static_cast<size_t>(e)] = 1;
                pending.push_back(e);
                const tagXmlElement& r = doc_.El(e);
                if ((r.flags & XML_EL_RELEASED) != 0) {
                    fail(e, "released record on a live chain");
                }
                if (r.parent != parent) {
                    fail(e, "parent link");
                }
                const bool first = e == p.firstChild;
                // The first-child flag must be set on the head of the chain and on no other child.
                if (first != ((r.flags & XML_EL_FIRST_CHILD) != 0)) {
                    fail(e, "first-child flag");
                }
                // The first child's previous link is checked below instead: it names the last
                // child. Example with children a, b, c: a.prev is c, b.prev is a, c.prev is b, and
                // c.next is 0.
                if (!first && r.prev != previous) {
                    fail(e, "previous link");
                }
                if (r.next == 0 && doc_.El(p.firstChild).prev != e) {
                    fail(e, "the first child's previous link does not name the last child");
                }
                // Elements directly under the document are level 0; each deeper element is one
                // level more than its parent.
                if (r.level != (parent == 0 ? 0 : p.level + 1)) {
                    fail(e, "level");
                }
                CheckGeometry(e, r, text, fail);
                // Children lie in text order without overlapping, inside the parent's content.
                // Example: for "<r><a/></r>", r's content is 3..7 and a spans 3+4, which fits.
                if (r.start < previousEnd || r.start + r.length > contentEnd) {
                    fail(e, "outside its parent's content or overlapping its sibling");
                }
                previous = e;
                previousEnd = r.start + r.length;
            }
        }
        // Every other record is released, and only those are on the released list.
        std::vector<char> onList(static_cast<size_t>(inUse), 0);
        // The released list is threaded through the `next` links.
        for (int32_t e = doc_.m_released; e != 0; e = doc_.El(e).next) {
            if (e < 0 || e >= inUse || onList[static_cast<size_t>(e)]) {
                fail(e, "released list outside the table or in a cycle");
                break;
            }
            onList[static_cast<size_t>(e)] = 1;
        }
        // Every record past 0 is either live and unflagged, or flagged released and on the list.
        // Being both or neither is reported.
        for (int32_t e = 1; e < inUse; ++e) {
            const bool released = (doc_.El(e).flags & XML_EL_RELEASED) != 0;
            if (live[static_cast<size_t>(e)] == released ||
                onList[static_cast<size_t>(e)] != released) {
                fail(e, "neither live nor properly released");
            }
        }
        // Position problems are added last.
        CheckPosition(live, length, problems);
        return problems;
    }

private:
    void Push(std::vector<int32_t>& pending, int32_t first) const {
        std::vector<int32_t> children;
        for (int32_t e = first; e != 0; e = doc_.El(e).next) {
            children.push_back(e);
        }
        // Reversed, so the first child is popped before its siblings.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }

    // The offsets are checked before any character is read, so a bad record is reported without
    // reading outside the text.
    template <typename Fail>
    static void CheckGeometry(int32_t e, const tagXmlElement& r, const plat::WString& text,
                              Fail& fail) {
        const int32_t length = static_cast<int32_t>(text.size());
        // The shortest start tag is "<a>", 3 characters.
        if (r.start < 0 || r.startTagLength < 3 || r.endTagLength < 0 ||
            r.length < r.startTagLength + r.endTagLength || r.start + r.length > length) {
            fail(e, "offsets outside the text");
            return;
        }
        if (text[r.start] != u'<' || text[r.start + r.startTagLength - 1] != u'>') {
            fail(e, "start tag does not match the text");
        }
        // Without an end tag the element is its start tag alone, as with "<a/>": length 4, start
        // tag 4, end tag 0.
        if (r.endTagLength == 0) {
            if (r.length != r.startTagLength) {
                fail(e, "content without an end tag");
            }
        } else {
            // The end tag must begin with "</" and end with ">".
            const int32_t endTag = r.start + r.length - r.endTagLength;
            if (r.endTagLength < 3 || text[endTag] != u'<' || text[endTag + 1] != u'/' ||
                text[r.start + r.length - 1] != u'>') {
                fail(e, "end tag does not match the text");
            }
            // The not-ended flag may not appear on an element that has an end tag.
            if ((r.flags & XML_EL_NOT_ENDED) != 0) {
                fail(e, "not ended but has an end tag");
            }
        }
    }

    // m_parent, m_current and m_child must each be 0 or a live record. A child's parent must be
    // the current element, and the current element's parent must be m_parent.
    void CheckPosition(const std::vector<char>& live, int32_t length,
                       std::vector<std::string>& problems) const {
        auto isLive = [&](int32_t e) {
            return e > 0 && e < static_cast<int32_t>(live.size()) && live[static_cast<size_t>(e)];
        };
        const int32_t parent = doc_.m_parent;
        const int32_t current = doc_.m_current;
        const int32_t child = doc_.m_child;
        if ((parent != 0 && !isLive(parent)) || (current != 0 && !isLive(current)) ||
            (child != 0 && !isLive(child))) {
            problems.push_back("position names a record that is not live");
            return;
        }
        if ((child != 0 && doc_.El(child).parent != current) ||
            (current != 0 && doc_.El(current).parent != parent)) {
            problems.push_back("position links disagree");
        }
        const uint32_t kind = doc_.m_nodeKind;
        // Kinds up to XML_NODE_ELEMENT mean the position is on an element or on nothing. The node
        // fields are then 0, and the kind is XML_NODE_ELEMENT exactly when an element is current.
        if (kind <= XML_NODE_ELEMENT) {
            if (doc_.m_nodeOffset != 0 || doc_.m_nodeLength != 0 ||
                (kind == XML_NODE_ELEMENT) != (current != 0)) {
                problems.push_back("element position with node fields");
            }
        } else if (doc_.m_nodeOffset < 0 || doc_.m_nodeLength <= 0 ||
                   doc_.m_nodeOffset + doc_.m_nodeLength > length || child != 0) {
            // Any other kind names a node span, which must lie inside the text and be non-empty,
            // with no child element selected.
            problems.push_back("current node outside the text");
        }
    }

    const CXmlDoc& doc_;
};

// Checks the table after an operation; the message lists what is wrong.
inline std::string TableProblems(const CXmlDoc& doc) {
    // Every problem is followed by a line break, and the result is empty when none is found, so
    // tests can compare it to "".
    std::string all;
    for (const std::string& p : CXmlDocInspector(doc).Check()) {
        all += p + "\n";
    }
    return all;
}

// Where a document's records differ from a fresh parse of its own text (same
// flags); empty when they agree.
inline std::string DifferenceFromFreshParse(const CXmlDoc& doc) {
    // The fresh parse uses the same document flags. Shapes, not dumps, are compared, because
    // released records make the record numbers differ.
    CXmlDoc fresh;
    fresh.SetDocFlags(doc.GetDocFlags());
    fresh.SetDocument(doc.GetDocument());
    const std::string edited = CXmlDocInspector(doc).Shape();
    const std::string parsed = CXmlDocInspector(fresh).Shape();
    // On a mismatch both shapes are returned, one after the other, for the failure message.
    return edited == parsed ? std::string() : "edited:\n" + edited + "parsed:\n" + parsed;
}

// For fuzz targets: stops the run when the table disagrees with its text.
inline void AbortOnTableProblems(const CXmlDoc& doc, const char* after) {
    const std::string problems = TableProblems(doc);
    if (!problems.empty()) {
        std::fprintf(stderr, "table broken after %s:\n%s", after, problems.c_str());
        // Aborting stops the fuzz run and reports it; `after` names the step in the message.
        std::abort();
    }
}
