// Update descriptors come from the update server: the lists, their merge and
// the action plan must cope with any document.
#include <tinyxml.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "action_plan_builders.h"
#include "common/log.h"
#include "updater/update_xml_compare.h"
#include "xml_file.h"

namespace {

using Builder = PlanStep (*)(const TiXmlElement*, const ListLookup&);

// Seven type words map to builders by exact strcmp; a missing type attribute or an unknown word
// gives nullptr, and the caller skips that action.
Builder BuilderFor(const char* type) {
    static const struct {
        const char* word;
        Builder build;
    } kBuilders[] = {{"download", BuildDownload},     {"deletefile", BuildDeleteFile},
                     {"cachecopy", BuildCacheCopy},   {"copyfile", BuildCopyFile},
                     {"endprocess", BuildEndProcess}, {"regcom", BuildRegCom},
                     {"runprogram", BuildRunProgram}};
    for (const auto& builder : kBuilders) {
        if (type != nullptr && std::strcmp(type, builder.word) == 0) {
            return builder.build;
        }
    }
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_logThreshold = LOG_NONE + 1;
    TiXmlDocument doc;
    if (!ParseXmlText(doc, std::string_view(reinterpret_cast<const char*>(data), size),
                      TIXML_ENCODING_UNKNOWN)) {
        return 0;
    }
    // Only the first update element is read.
    const TiXmlElement* update = doc.FirstChildElement("update");
    if (update == nullptr) {
        return 0;
    }
    std::vector<UpdateList> lists;
    // Lists are merged in pairs (0 with 1, 2 with 3): five lists merge twice, and the fifth stays
    // unmerged.
    if (const TiXmlElement* compare = update->FirstChildElement("compare")) {
        lists = CUpdateXMLCompare::ReadLists(compare);
        // Each list against its neighbour, as an installed and a downloaded one.
        for (size_t i = 0; i + 1 < lists.size(); i += 2) {
            CUpdateXMLCompare::MergeList(lists[i], lists[i + 1]);
        }
    }
    // The first list with a matching id wins when ids repeat. The pointer stays valid because
    // lists is not changed after this point.
    const ListLookup lookup = [&lists](const CTextString& ref) -> const UpdateList* {
        for (const UpdateList& list : lists) {
            if (list.id == ref) {
                return &list;
            }
        }
        return nullptr;
    };
    if (const TiXmlElement* actions = update->FirstChildElement("actions")) {
        for (const TiXmlElement* action = actions->FirstChildElement("action"); action != nullptr;
             action = action->NextSiblingElement("action")) {
            if (Builder build = BuilderFor(action->Attribute("type"))) {
                // The built step is discarded, so only building has to cope with the document.
                build(action, lookup);  // built, never started
            }
        }
    }
    return 0;
}
