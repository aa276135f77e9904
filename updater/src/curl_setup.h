// libcurl set-up shared by the version queries and the downloads.
#pragma once

#include <curl/curl.h>

#include <string>
#include <string_view>

// Initialises libcurl once per process; false when that failed.
bool EnsureCurlReady();
// Options every transfer gets: http and https only, certificate checks on
// (with the configured CA file), a connect time-out, no signals.
void ApplyCommonOptions(CURL* curl);
// Percent-encodes everything but letters, digits and "-._~", for a value
// placed in a query.
std::string EncodeQueryValue(std::string_view value);
