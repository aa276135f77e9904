// Compares the installed and the downloaded update descriptor list by list,
// and turns the downloaded descriptor's <actions> into the action plan.
//
// Descriptor format: <update><compare><list id=".."><item id version mode>
// (child elements of an item are named texts)</item></list></compare>
// <actions><action type="..."><params>...</params></action></actions></update>
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "common/text_string.h"

class CActionBase;
class TiXmlElement;

struct UpdateItem {
    CTextString id;
    CTextString version;
    CTextString mode;
    int32_t position = 0;  // index among the items of its list, document order
    std::map<CTextString, CTextString> children;
};

struct UpdateList {
    CTextString id;
    std::vector<UpdateItem> items;
    std::vector<UpdateItem> changed;  // new or changed items, document order
    std::vector<UpdateItem> removed;  // items gone from the list, document order
};

class CUpdateXMLCompare {
public:
    static CUpdateXMLCompare& GetInstance();
    ~CUpdateXMLCompare();

    // Paths of the installed and the downloaded descriptor, in the local charset.
    void SetXmlPaths(const CTextString& oldXmlPath, const CTextString& newXmlPath);
    // Runs Compare on a thread of its own, which then sends event 5 with 0
    // (compared) or -1. A run still going on is waited for first.
    void Start();
    // Compares and plans; false when a descriptor or one of its <update>,
    // <compare>, <actions> elements is missing, or the plan stopped. Every
    // run starts from an empty plan and empty lists.
    bool Compare();

    // The plan and the lists of the last run. The object owns the actions.
    std::vector<CActionBase*> GetActions() const;
    const std::vector<UpdateList>& GetLists() const { return m_lists; }

    // The lists of one <compare> element, in document order.
    static std::vector<UpdateList> ReadLists(const TiXmlElement* compare);
    // Fills the downloaded list's changed and removed items; true.
    static bool MergeList(UpdateList& installed, UpdateList& downloaded);
    // Appends one action per <action> element to the plan; false when a
    // required element is missing (the actions built before stay).
    bool GenerateActions(const TiXmlElement* actions);

private:
    CUpdateXMLCompare() = default;
    CUpdateXMLCompare(const CUpdateXMLCompare&) = delete;
    CUpdateXMLCompare& operator=(const CUpdateXMLCompare&) = delete;

    struct RunState;
    void Run();
    void WaitForRun();
    // The list of m_lists whose id equals `ref`, or none.
    const UpdateList* FindList(const CTextString& ref) const;

    CTextString m_oldXmlPath;
    CTextString m_newXmlPath;
    std::vector<UpdateList> m_lists;
    std::vector<std::unique_ptr<CActionBase>> m_actions;
    // Actions of earlier runs: kept alive, since the manager may still hold them.
    std::vector<std::unique_ptr<CActionBase>> m_earlierActions;
    std::mutex m_threadLock;
    std::shared_ptr<RunState> m_thread;
};
