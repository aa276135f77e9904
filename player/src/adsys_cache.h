// The vendor player's advertising cache under the user's application-data
// folder, removed before each view so no stale advertisement plays.
#pragma once

#include <string>

// The cache folder for an application-data folder; empty for an empty one.
std::string AdsysFolderOf(const std::string& appData);
// Removes the cache silently; nothing when the application-data folder is
// unknown (never a path from an empty base).
void ClearAdsysCache();
