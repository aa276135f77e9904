/*
 * Turns one <action> element of an update descriptor into a PlanStep: an action object, nothing,
 * or a stop that ends plan building. Each builder walks the children it expects under <params>. A
 * missing required element logs a line and returns Stop. An empty entry list logs a line and
 * builds nothing. Entries come either inline from a <fileslist> or from a <files> element whose
 * ref names a list reached through the ListLookup, using its changed or removed items. Path texts
 * pass through ExpandPathMacros, except process names and download file entries.
 */
#include "action_plan_builders.h"

#include <tinyxml.h>

#include "common/log.h"
#include "path_macros.h"
#include "updater/action_cache_copy.h"
#include "updater/action_copy_file.h"
#include "updater/action_delete_file.h"
#include "updater/action_download.h"
#include "updater/action_end_process.h"
#include "updater/action_reg_com.h"
#include "updater/action_run_program.h"
#include "xml_file.h"

namespace {

// This prefix joins each log literal by string-literal concatenation.
#define PLAN_LOG "CUpdateXMLCompare::GenerateActions - "

enum class ListKind { FilesList, Files, Other };

ListKind KindOf(const TiXmlElement* list) {
    // Only the element name decides the kind; any other element becomes Other, which each builder
    // logs and leaves empty.
    if (IsNamedNoCase(list, "fileslist")) {
        return ListKind::FilesList;
    }
    if (IsNamedNoCase(list, "files")) {
        return ListKind::Files;
    }
    return ListKind::Other;
}

// The list a <files> element names by its "ref" (absent: the empty text).
const UpdateList* Referenced(const TiXmlElement* files, const ListLookup& lists) {
    const char* ref = files->Attribute("ref");
    // The lookup can return null for an unknown ref; callers then add no entries.
    return lists(CTextString(ref != nullptr ? ref : ""));
}

CTextString Expanded(const char* text) {
    return ExpandPathMacros(CTextString(text));
}

// Texts of the children named `entryName`, macros expanded.
std::vector<CTextString> ExpandedTexts(const TiXmlElement* list, const char* entryName) {
    std::vector<CTextString> texts;
    for (const TiXmlElement* entry = list->FirstChildElement(entryName); entry != nullptr;
         entry = entry->NextSiblingElement(entryName)) {
        texts.push_back(Expanded(ElementText(entry)));
    }
    return texts;
}

// The first child element named `name`; logs `missingLine` when there is none.
const TiXmlElement* Required(const TiXmlElement* parent, const char* name,
                             const char* missingLine) {
    const TiXmlElement* element = parent->FirstChildElement(name);
    if (element == nullptr) {
        // This only logs; the caller decides whether the plan stops.
        WriteLog(LOG_DEBUG, "%s", missingLine);
    }
    return element;
}

PlanStep Stop() {
    PlanStep step;
    // A stop step carries no action; GenerateActions returns false when it sees one.
    step.stop = true;
    return step;
}

// Logs `nothingLine` and builds nothing when there are no entries.
template <typename Action, typename... Args>
PlanStep Built(bool empty, const char* nothingLine, Args&&... args) {
    PlanStep step;
    // An empty list is not an error: the step has neither an action nor a stop, so the plan goes
    // on.
    if (empty) {
        WriteLog(LOG_DEBUG, "%s", nothingLine);
    } else {
        // The arguments reach the Action constructor in the order given.
        step.action = std::make_unique<Action>(std::forward<Args>(args)...);
    }
    return step;
}

// The lines of an action whose file list is the first child of <params>.
struct ListLines {
    // Logged when <params> is missing.
    const char* noParams;
    // Logged when <params> has no child element.
    const char* noList;
    // Logged when the first child is neither a <fileslist> nor a <files>.
    const char* otherList;
    // Logged when no entries result.
    const char* nothing;
};

// Reads the path entries of a delete, register or run-program action: from
// a <fileslist> (its `entryName` texts) or a <files> reference (`fromItem`
// of each item of the referenced list's `items`). False when the plan stops.
template <typename FromList>
bool ReadPathEntries(const TiXmlElement* action, const ListLines& lines, const char* entryName,
                     FromList fromList, std::vector<CTextString>& paths) {
    const TiXmlElement* params = Required(action, "params", lines.noParams);
    if (params == nullptr) {
        return false;
    }
    // Only the first child of <params> is read; a list element after it is ignored.
    const TiXmlElement* list = params->FirstChildElement();
    if (list == nullptr) {
        WriteLog(LOG_DEBUG, "%s", lines.noList);
        return false;
    }
    switch (KindOf(list)) {
        case ListKind::FilesList:
            paths = ExpandedTexts(list, entryName);
            break;
        case ListKind::Files:
            fromList(list, paths);
            break;
        case ListKind::Other:
            // An unknown list kind leaves paths empty and still returns true, so the builder
            // builds nothing instead of stopping.
            WriteLog(LOG_DEBUG, "%s", lines.otherList);
            break;
    }
    return true;
}

// Changed items' ids, macros expanded (register and run-program references).
auto ChangedIds(const ListLookup& lists) {
    // lists is captured by reference, so the returned lambda is only used inside the builder call
    // that made it.
    return [&lists](const TiXmlElement* files, std::vector<CTextString>& paths) {
        if (const UpdateList* source = Referenced(files, lists)) {
            for (const UpdateItem& item : source->changed) {
                paths.push_back(ExpandPathMacros(item.id));
            }
        }
    };
}

}  // namespace

PlanStep BuildDownload(const TiXmlElement* action, const ListLookup& lists) {
    const TiXmlElement* params = Required(
        action, "params", PLAN_LOG "There is no Params of the ChildElement in DownloadAction.");
    if (params == nullptr) {
        return Stop();
    }
    const TiXmlElement* root =
        Required(params, "downloadroot",
                 PLAN_LOG "There is no downloadrootElement of the ChildElement in DownloadAction.");
    if (root == nullptr) {
        return Stop();
    }
    const TiXmlElement* saveDir =
        Required(params, "savedir",
                 PLAN_LOG "There is no savedirElement of the ChildElement in DownloadAction.");
    if (saveDir == nullptr) {
        return Stop();
    }
    // The file list is whatever element follows <savedir>.
    const TiXmlElement* list = saveDir->NextSiblingElement();
    if (list == nullptr) {
        WriteLog(LOG_DEBUG,
                 PLAN_LOG "There is no fileslistElement of the ChildElement in DownloadAction.");
        return Stop();
    }
    std::vector<FilePair> files;
    switch (KindOf(list)) {
        case ListKind::FilesList: {
            const TiXmlElement* entry = list->FirstChildElement("downloadfile");
            // A <fileslist> without any <downloadfile> stops the plan, unlike the other builders,
            // where an empty list only builds nothing.
            if (entry == nullptr) {
                return Stop();
            }
            for (; entry != nullptr; entry = entry->NextSiblingElement("downloadfile")) {
                const TiXmlElement* filePath = entry->FirstChildElement("filepath");
                if (filePath == nullptr) {
                    // An entry without <filepath> is skipped with a log line, and the rest still
                    // count.
                    WriteLog(LOG_ERROR, PLAN_LOG "do not contain filepath");
                    continue;
                }
                // <mode> is looked for only after <filepath>. The pair is (mode, path), read by
                // CActionDownLoad as first = mode and second = relative path.
                const TiXmlElement* mode = filePath->NextSiblingElement("mode");
                files.push_back(
                    {CTextString(ElementText(mode)), CTextString(ElementText(filePath))});
            }
            break;
        }
        case ListKind::Files:
            if (const UpdateList* source = Referenced(list, lists)) {
                for (const UpdateItem& item : source->changed) {
                    // Referenced items give mode and id unexpanded, because the download appends
                    // the id to its root as a relative path.
                    files.push_back({item.mode, item.id});
                }
            }
            break;
        case ListKind::Other:
            WriteLog(LOG_DEBUG,
                     PLAN_LOG "There is no savedirElement's NextSiblingElement in DownloadAction.");
            break;
    }
    // Only the root and the save folder are expanded. A list of kind Other logs two lines, its own
    // and "no DownloadAction".
    return Built<CActionDownLoad>(
        files.empty(), PLAN_LOG "There is no DownloadAction to generates.",
        Expanded(ElementText(root)), Expanded(ElementText(saveDir)), std::move(files));
}

PlanStep BuildDeleteFile(const TiXmlElement* action, const ListLookup& lists) {
    static const ListLines lines = {
        PLAN_LOG "There is no paramsElement of the ChildElement in DeleteAction.",
        PLAN_LOG "There is no fileslistElement of the ChildElement in DeleteAction.",
        PLAN_LOG "There is no files or fileslist element in deleteAction.",
        PLAN_LOG "There is no deleteAction to generates."};
    // A referenced list gives its removed items, below the application folder.
    auto removedItems = [&lists](const TiXmlElement* files, std::vector<CTextString>& paths) {
        if (const UpdateList* source = Referenced(files, lists)) {
            for (const UpdateItem& item : source->removed) {
                // Removed ids get "${app}/" before expansion, so "bin/old.dll" becomes the
                // expanded application folder plus "/bin/old.dll".
                paths.push_back(ExpandPathMacros("${app}/" + item.id));
            }
        }
    };
    std::vector<CTextString> paths;
    if (!ReadPathEntries(action, lines, "deletefile", removedItems, paths)) {
        return Stop();
    }
    return Built<CActionDeleteFile>(paths.empty(), lines.nothing, std::move(paths));
}

// The lookup is unused: the cache copy takes its roots and exclusions from <params> alone.
PlanStep BuildCacheCopy(const TiXmlElement* action, const ListLookup&) {
    const TiXmlElement* params =
        Required(action, "params",
                 PLAN_LOG "There is no paramsElement of the ChildElement in CacheCopyAction.");
    if (params == nullptr) {
        return Stop();
    }
    const TiXmlElement* cacheRoot =
        Required(params, "cacheroot",
                 PLAN_LOG "There is no cacherootElement of the ChildElement in CacheCopyAction.");
    if (cacheRoot == nullptr) {
        return Stop();
    }
    const TiXmlElement* destRoot =
        Required(params, "destroot",
                 PLAN_LOG "There is no destrootElement of the ChildElement in CacheCopyAction.");
    if (destRoot == nullptr) {
        return Stop();
    }
    // <excluded> is required. With no <path> children nothing is built, so a cache copy exists
    // only when at least one exclusion is listed.
    const TiXmlElement* excluded =
        Required(params, "excluded",
                 PLAN_LOG "There is no excluedElement of the ChildElement in CacheCopyAction.");
    if (excluded == nullptr) {
        return Stop();
    }
    std::vector<CTextString> excludedPaths = ExpandedTexts(excluded, "path");
    return Built<CActionCacheCopy>(excludedPaths.empty(),
                                   PLAN_LOG "There is no CacheCopyAction to generates.",
                                   Expanded(ElementText(cacheRoot)),
                                   Expanded(ElementText(destRoot)), std::move(excludedPaths));
}

PlanStep BuildCopyFile(const TiXmlElement* action, const ListLookup& lists) {
    const TiXmlElement* params =
        Required(action, "params",
                 PLAN_LOG "There is no paramsElement of the ChildElement in CopyFileAction.");
    if (params == nullptr) {
        return Stop();
    }
    const TiXmlElement* list = params->FirstChildElement();
    if (list == nullptr) {
        WriteLog(LOG_DEBUG,
                 PLAN_LOG "There is no fileslistElement of the ChildElement in CopyFileAction.");
        return Stop();
    }
    std::vector<FilePair> pairs;
    switch (KindOf(list)) {
        case ListKind::FilesList:
            for (const TiXmlElement* entry = list->FirstChildElement("copyfile"); entry != nullptr;
                 entry = entry->NextSiblingElement("copyfile")) {
                // <destfile> counts only after its <srcfile>.
                const TiXmlElement* source = entry->FirstChildElement("srcfile");
                const TiXmlElement* destination =
                    source != nullptr ? source->NextSiblingElement("destfile") : nullptr;
                // A <copyfile> without both <srcfile> and <destfile>, in that order, is skipped
                // without a log line.
                if (destination != nullptr) {
                    pairs.push_back(
                        {Expanded(ElementText(source)), Expanded(ElementText(destination))});
                }
            }
            break;
        case ListKind::Files:
            if (const UpdateList* source = Referenced(list, lists)) {
                for (const UpdateItem& item : source->changed) {
                    // An item with an empty id also drops every item after it.
                    if (item.id.empty()) {
                        break;  // the walk ends at the first item without an id
                    }
                    auto text = [&item](const char* name) {
                        // srcdir and destdir are looked up among the item's child texts; a missing
                        // one gives empty text.
                        auto found = item.children.find(CTextString(name));
                        return found != item.children.end() ? found->second : CTextString();
                    };
                    pairs.push_back(
                        {ExpandPathMacros(text("srcdir")), ExpandPathMacros(text("destdir"))});
                }
            }
            break;
        case ListKind::Other:
            WriteLog(LOG_DEBUG,
                     PLAN_LOG "There is no files or fileslist element in CopyFileAction.");
            break;
    }
    return Built<CActionCopyFile>(
        pairs.empty(), PLAN_LOG "There is no CopyFileAction to generates.", std::move(pairs));
}

PlanStep BuildEndProcess(const TiXmlElement* action, const ListLookup&) {
    const TiXmlElement* params =
        Required(action, "params",
                 PLAN_LOG "There is no paramsElement of the ChildElement in EndProcessAction.");
    if (params == nullptr) {
        return Stop();
    }
    const TiXmlElement* processes =
        Required(params, "processes",
                 PLAN_LOG "There is no processesElement of the ChildElement in EndProcessAction.");
    if (processes == nullptr) {
        return Stop();
    }
    std::vector<CTextString> names;  // executable names: no macros
    for (const TiXmlElement* name = processes->FirstChildElement("name"); name != nullptr;
         name = name->NextSiblingElement("name")) {
        // Names are taken as written; CActionEndProcess trims spaces before its lookup.
        names.emplace_back(ElementText(name));
    }
    return Built<CActionEndProcess>(
        names.empty(), PLAN_LOG "There is no ProcessesCopyAction to generates.", std::move(names));
}

PlanStep BuildRegCom(const TiXmlElement* action, const ListLookup& lists) {
    static const ListLines lines = {
        PLAN_LOG "There is no paramsElement of the ChildElement in RegisterAction.",
        PLAN_LOG "There is no fileslistElement of the ChildElement in RegisterAction.",
        PLAN_LOG "There is no files or fileslist element in RegisterAction.",
        PLAN_LOG "There is no RegisterActionList to generates."};
    std::vector<CTextString> paths;
    // Register and run-program share ReadPathEntries and ChangedIds and differ only in the entry
    // element name and log lines.
    if (!ReadPathEntries(action, lines, "registercom", ChangedIds(lists), paths)) {
        return Stop();
    }
    return Built<CActionRegCom>(paths.empty(), lines.nothing, std::move(paths));
}

PlanStep BuildRunProgram(const TiXmlElement* action, const ListLookup& lists) {
    static const ListLines lines = {
        PLAN_LOG "There is no paramsElement of the ChildElement in RunProgramAction.",
        PLAN_LOG "There is no fileslistElement of the ChildElement in RunProgramAction.",
        PLAN_LOG "There is no files or fileslist element in RunProgramAction.",
        PLAN_LOG "There is no RunProgramAction to generates."};
    std::vector<CTextString> paths;
    if (!ReadPathEntries(action, lines, "runprogram", ChangedIds(lists), paths)) {
        return Stop();
    }
    return Built<CActionRunProgram>(paths.empty(), lines.nothing, std::move(paths));
}
