/*
 * Compares the installed and downloaded update descriptors and builds the action plan from the
 * downloaded one's <actions>. Start runs Run on a detached thread; a shared RunState event lets
 * WaitForRun block until that run ends, and every outcome is reported once as a
 * MSG_EVE_SELF_XML_COMPARE_COMPLETED queue event. Compare reads each descriptor's <compare> lists
 * into records with ReadLists, pairs lists by id, lets MergeList fill each downloaded list's
 * changed and removed items, and then hands <actions> to GenerateActions. The merged lists stay in
 * m_lists for FindList, and m_actions owns the planned actions that GetActions exposes as raw
 * pointers.
 */
#include "updater/update_xml_compare.h"

#include <algorithm>
#include <exception>
#include <numeric>
#include <thread>

#include <tinyxml.h>

#include "platform/sync.h"
#include "queue_events.h"
#include "updater/action_base.h"
#include "updater/update_events.h"
#include "xml_file.h"

namespace {

// A missing attribute yields an empty string instead of null, so records can be built and compared
// without null checks; an item with no id attribute gets the empty id.
const char* AttributeText(const TiXmlElement* element, const char* name) {
    const char* value = element->Attribute(name);
    return value != nullptr ? value : "";
}

// <update><compare> of a descriptor, or none.
TiXmlElement* CompareElement(TiXmlDocument& document) {
    // Only the first <update> and its first <compare> are looked at; any later siblings of either
    // are ignored.
    TiXmlElement* update = document.FirstChildElement("update");
    return update != nullptr ? update->FirstChildElement("compare") : nullptr;
}

}  // namespace

// Shared between Start's thread and WaitForRun through shared_ptr, so the event stays valid even
// after a later Start replaces m_thread.
struct CUpdateXMLCompare::RunState {
    plat::Event done;
};

CUpdateXMLCompare& CUpdateXMLCompare::GetInstance() {
    static CUpdateXMLCompare instance;
    return instance;
}

CUpdateXMLCompare::~CUpdateXMLCompare() {
    // The comparison thread uses this object; it ends quickly on its own.
    WaitForRun();
}

// Only stores the paths; Compare reads them when it loads the files, so they must be set before
// Start or Compare.
void CUpdateXMLCompare::SetXmlPaths(const CTextString& oldXmlPath, const CTextString& newXmlPath) {
    m_oldXmlPath = oldXmlPath;
    m_newXmlPath = newXmlPath;
}

// Copies the pointer under the lock and waits outside it, so Start can swap m_thread without
// blocking behind a waiter; before any run has started it returns at once, and otherwise it waits
// without a timeout.
void CUpdateXMLCompare::WaitForRun() {
    std::shared_ptr<RunState> run;
    {
        std::lock_guard<std::mutex> lock(m_threadLock);
        run = m_thread;
    }
    if (run) {
        run->done.Wait(plat::kInfinite);
    }
}

void CUpdateXMLCompare::Start() {
    // Two runs at once would share the lists; the earlier one ends first.
    WaitForRun();
    // A fresh state per run; the lambda keeps its own reference, so the event outlives m_thread
    // being pointed at a newer run.
    auto run = std::make_shared<RunState>();
    {
        std::lock_guard<std::mutex> lock(m_threadLock);
        m_thread = run;
    }
    try {
        // Detached, so completion can only be seen through the event and the queue event; the
        // captured this relies on the singleton outliving the thread, which the destructor's wait
        // provides.
        std::thread([this, run] {
            Run();
            run->done.Set();
        }).detach();
    } catch (const std::exception&) {
        // If the thread cannot be created, waiters are still released and the same completion
        // event reports an error, exactly as a failed run would.
        run->done.Set();
        SendQueueEvent(MSG_EVE_SELF_XML_COMPARE_COMPLETED, EVENT_VALUE_ERROR, EVENT_KIND_OTHER);
    }
}

void CUpdateXMLCompare::Run() {
    bool compared = false;
    try {
        // Any std::exception counts as failure, so each run sends exactly one completion event, OK
        // or ERROR.
        compared = Compare();
    } catch (const std::exception&) {
        compared = false;
    }
    SendQueueEvent(MSG_EVE_SELF_XML_COMPARE_COMPLETED,
                   compared ? EVENT_VALUE_OK : EVENT_VALUE_ERROR, EVENT_KIND_OTHER);
}

// The pointers stay owned by m_actions; a later Compare moves them into m_earlierActions, so they
// stay alive after a new plan is made.
std::vector<CActionBase*> CUpdateXMLCompare::GetActions() const {
    std::vector<CActionBase*> actions;
    actions.reserve(m_actions.size());
    for (const auto& action : m_actions) {
        actions.push_back(action.get());
    }
    return actions;
}

bool CUpdateXMLCompare::Compare() {
    // Each run plans only its own actions; those of an earlier run stay alive.
    for (auto& action : m_actions) {
        m_earlierActions.push_back(std::move(action));
    }
    m_actions.clear();
    // FindList only sees the lists of this run.
    m_lists.clear();

    // One tree at a time: each descriptor is read into records and its items'
    // tree is freed before the other is parsed.
    std::vector<UpdateList> installedLists;
    {
        TiXmlDocument installed;
        // A load or structure failure returns false before anything is planned, leaving m_actions
        // empty.
        if (!LoadXmlFile(installed, m_oldXmlPath, TIXML_ENCODING_UNKNOWN)) {
            return false;
        }
        const TiXmlElement* compare = CompareElement(installed);
        if (compare == nullptr) {
            return false;
        }
        installedLists = ReadLists(compare);
    }
    TiXmlDocument downloaded;
    if (!LoadXmlFile(downloaded, m_newXmlPath, TIXML_ENCODING_UNKNOWN)) {
        return false;
    }
    TiXmlElement* downloadedUpdate = downloaded.FirstChildElement("update");
    // Found through the same first <update>, so when this is non-null downloadedUpdate is non-null
    // too.
    TiXmlElement* downloadedCompare = CompareElement(downloaded);
    if (downloadedCompare == nullptr) {
        return false;
    }
    std::vector<UpdateList> downloadedLists = ReadLists(downloadedCompare);
    downloadedUpdate->RemoveChild(downloadedCompare);  // only <actions> is still needed
    // Lists are paired by id, and only the first installed list with that id matches. An installed
    // list with no downloaded counterpart is dropped and contributes no removed items.
    for (UpdateList& list : downloadedLists) {
        auto match = std::find_if(installedLists.begin(), installedLists.end(),
                                  [&](const UpdateList& other) { return other.id == list.id; });
        if (match != installedLists.end()) {
            MergeList(*match, list);
        } else {
            list.changed = list.items;  // a new list: every item is new
        }
        m_lists.push_back(std::move(list));
    }
    installedLists.clear();
    // A missing <actions> fails the run even though m_lists is already filled.
    const TiXmlElement* actions = downloadedUpdate->FirstChildElement("actions");
    if (actions == nullptr) {
        return false;
    }
    return GenerateActions(actions);
}

// Builds one record per <list> in document order. Counting first makes the reserve exact. position
// numbers the items 0, 1, 2… so MergeList can restore document order after sorting by id. Every
// child element of an item is stored under its name; when a name repeats, the last text wins.
std::vector<UpdateList> CUpdateXMLCompare::ReadLists(const TiXmlElement* compare) {
    std::vector<UpdateList> lists;
    for (const TiXmlElement* listElement = compare->FirstChildElement("list");
         listElement != nullptr; listElement = listElement->NextSiblingElement("list")) {
        UpdateList list;
        list.id = AttributeText(listElement, "id");
        size_t count = 0;
        for (const TiXmlElement* item = listElement->FirstChildElement("item"); item != nullptr;
             item = item->NextSiblingElement("item")) {
            ++count;
        }
        list.items.reserve(count);
        int32_t position = 0;
        for (const TiXmlElement* itemElement = listElement->FirstChildElement("item");
             itemElement != nullptr; itemElement = itemElement->NextSiblingElement("item")) {
            UpdateItem item;
            item.id = AttributeText(itemElement, "id");
            item.version = AttributeText(itemElement, "version");
            item.mode = AttributeText(itemElement, "mode");
            item.position = position++;
            for (const TiXmlElement* child = itemElement->FirstChildElement(); child != nullptr;
                 child = child->NextSiblingElement()) {
                item.children[CTextString(child->ValueStr())] = ElementText(child);
            }
            list.items.push_back(std::move(item));
        }
        lists.push_back(std::move(list));
    }
    return lists;
}

// A merge walk over both id orders: an id only installed goes to removed, an id only downloaded
// goes to changed, and an id in both goes to changed only when the version text differs. Duplicate
// ids pair one to one, and any surplus falls to changed or removed. The function returns true on
// every path.
bool CUpdateXMLCompare::MergeList(UpdateList& installed, UpdateList& downloaded) {
    // The items stay where they are; only their indices are sorted, by id
    // (stably, so of equal ids the first in document order pairs first; ids
    // compare byte by byte as unsigned bytes).
    auto byId = [](const std::vector<UpdateItem>& items) {
        std::vector<size_t> order(items.size());
        std::iota(order.begin(), order.end(), size_t{0});
        std::stable_sort(order.begin(), order.end(),
                         [&items](size_t a, size_t b) { return items[a].id < items[b].id; });
        return order;
    };
    const std::vector<size_t> oldOrder = byId(installed.items);
    const std::vector<size_t> newOrder = byId(downloaded.items);
    std::vector<size_t> changed;
    std::vector<size_t> removed;
    size_t o = 0;
    size_t n = 0;
    // With the test lists, the downloaded order is "", bin/a.dll, bin/b.dll, new.txt and the
    // installed order is bin/a.dll, bin/b.dll, old.txt. The empty id is new, so it goes to
    // changed; bin/a.dll moves from version 1 to 2, so it goes to changed; bin/b.dll matches and
    // is skipped; new.txt sorts before old.txt, so it goes to changed; old.txt is left over and
    // goes to removed.
    while (o < oldOrder.size() || n < newOrder.size()) {
        if (n == newOrder.size() || (o < oldOrder.size() && installed.items[oldOrder[o]].id <
                                                                downloaded.items[newOrder[n]].id)) {
            removed.push_back(oldOrder[o++]);
        } else if (o == oldOrder.size() ||
                   downloaded.items[newOrder[n]].id < installed.items[oldOrder[o]].id) {
            changed.push_back(newOrder[n++]);
        } else {
            if (installed.items[oldOrder[o]].version != downloaded.items[newOrder[n]].version) {
                changed.push_back(newOrder[n]);
            }
            ++o;
            ++n;
        }
    }
    // Back to document order: changed in the downloaded list's, removed in the installed one's.
    auto inDocumentOrder = [](std::vector<size_t>& indices, const std::vector<UpdateItem>& items,
                              std::vector<UpdateItem>& out) {
        // Positions are unique within one list, so this sort simply reproduces document order, for
        // example bin/a.dll, "", new.txt. The items are appended as copies after whatever out
        // already holds.
        std::stable_sort(indices.begin(), indices.end(), [&items](size_t a, size_t b) {
            return items[a].position < items[b].position;
        });
        out.reserve(out.size() + indices.size());
        for (size_t index : indices) {
            out.push_back(items[index]);
        }
    };
    inDocumentOrder(changed, downloaded.items, downloaded.changed);
    inDocumentOrder(removed, installed.items, downloaded.removed);
    return true;
}

// A linear search by exact id, where the first of any duplicate ids wins. The pointer points into
// m_lists and holds only until the next Compare clears that vector.
const UpdateList* CUpdateXMLCompare::FindList(const CTextString& ref) const {
    for (const UpdateList& list : m_lists) {
        if (list.id == ref) {
            return &list;
        }
    }
    return nullptr;
}
