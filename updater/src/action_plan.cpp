// The action plan: one action object per <action> element of a descriptor.
#include <tinyxml.h>

#include <cstring>

#include "action_plan_builders.h"
#include "common/log.h"
#include "updater/update_xml_compare.h"

namespace {

struct ActionType {
    const char* word;  // compared exactly
    PlanStep (*build)(const TiXmlElement*, const ListLookup&);
};

constexpr ActionType kActionTypes[] = {
    {"download", BuildDownload},     {"deletefile", BuildDeleteFile}, {"cachecopy", BuildCacheCopy},
    {"copyfile", BuildCopyFile},     {"endprocess", BuildEndProcess}, {"regcom", BuildRegCom},
    {"runprogram", BuildRunProgram},
};

}  // namespace

bool CUpdateXMLCompare::GenerateActions(const TiXmlElement* actions) {
    const ListLookup lists = [this](const CTextString& ref) { return FindList(ref); };
    for (const TiXmlElement* action = actions->FirstChildElement("action"); action != nullptr;
         action = action->NextSiblingElement("action")) {
        const char* type = action->Attribute("type");
        for (const ActionType& known : kActionTypes) {
            if (type == nullptr || std::strcmp(type, known.word) != 0) {
                continue;  // an unknown type is skipped without a line
            }
            PlanStep step = known.build(action, lists);
            if (step.stop) {
                return false;  // what was built before stays in the plan
            }
            if (step.action) {
                m_actions.push_back(std::move(step.action));
            }
        }
    }
    WriteLog(LOG_INFO,
             "CUpdateXMLCompare::GenerateActions - GenerateActions in UpdateXMLCompare completely "
             "done.");
    return true;
}
