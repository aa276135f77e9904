// Builders of the action plan: one per <action type="...">. Each reads the
// action's <params>, logs what it lacks and either builds the action, builds
// nothing (no entries) or stops the whole plan (a required element is missing).
#pragma once

#include <functional>
#include <memory>

#include "common/text_string.h"
#include "updater/action_base.h"
#include "updater/update_xml_compare.h"

class TiXmlElement;

struct PlanStep {
    bool stop = false;
    std::unique_ptr<CActionBase> action;  // none: nothing to do for this element
};

// The compared list a <files ref="..."> names, or none.
using ListLookup = std::function<const UpdateList*(const CTextString& ref)>;

PlanStep BuildDownload(const TiXmlElement* action, const ListLookup& lists);
PlanStep BuildDeleteFile(const TiXmlElement* action, const ListLookup& lists);
PlanStep BuildCacheCopy(const TiXmlElement* action, const ListLookup& lists);
PlanStep BuildCopyFile(const TiXmlElement* action, const ListLookup& lists);
PlanStep BuildEndProcess(const TiXmlElement* action, const ListLookup& lists);
PlanStep BuildRegCom(const TiXmlElement* action, const ListLookup& lists);
PlanStep BuildRunProgram(const TiXmlElement* action, const ListLookup& lists);
