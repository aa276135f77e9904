// The resolve calls behind the exports: the main rule tables, the item-list
// variant, the parse service, the parameter variant and the product variants.
#pragma once

#include <string>

#include "rule_frame.h"

namespace linkprobe {

int AnalyseMain(const RuleRequest& request, CallOutput output, int timeoutSec);
int AnalyseItems(int type, const std::string& url, CallOutput output, int timeoutSec,
                 const std::string& definition);
int AnalyseFromParseService(int type, const std::string& url, CallOutput output, int timeoutSec,
                            const std::string& definition, const std::string& extra1);
int AnalyseParam(const RuleRequest& request, CallOutput output, int timeoutSec);

struct ProductRequest {
    RuleRequest rule;
    std::string userAgent;
};
// AnalysisRealUrlForVextora2 and its plain form.
int AnalyseForProduct2(const ProductRequest& request, CallOutput output);
int AnalyseForProduct(const ProductRequest& request, CallOutput output);

// Playback hints.
int SeekOption(const std::string& listType, int position, const std::string& mediaUrl,
               CallOutput output);
bool ReadsDemuxForDuration(const std::string& listType);
int64_t TotalTimeInMsec(const std::string& listType, int64_t seconds, int64_t milliseconds);
int DemuxOpenSeekType(int type, const std::string& mediaUrl);

}  // namespace linkprobe
