// The site knowledge: which script runs for a page address, for the main
// resolve calls and for the parameter variant.
#pragma once

#include "rule_frame.h"

namespace linkprobe {

// Rule choice of the main resolve call. Runs inside the frame: it may set
// the referer, the encoding header value or the input address.
RuleChoice ChooseSiteRule(const RuleRequest& request);

// Rule choice of the parameter variant.
RuleChoice ChooseParamRule(const RuleRequest& request);

}  // namespace linkprobe
