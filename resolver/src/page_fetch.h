// Page fetching over libcurl's easy interface: one transfer per attempt,
// three attempts per address, bodies joined as a list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace linkprobe {

// A body larger than this ends the transfer as an error.
inline constexpr size_t kMaxBodyBytes = 64u * 1024u * 1024u;

// Fetches one address into the document buffer: 1 when fetched (or the
// address was malformed), 0 when no transfer handle could be made, -1 on a
// transfer error, -2 on a time-out.
int GetDocumentByUrls(const std::string& address);

// Fetches every address of the list; the bodies in list order, each followed
// by the list separator; empty when an address fails three times.
std::string RequestHttp(std::string_view addressList);

// The time-out in milliseconds handed to libcurl for a time-out in seconds.
long TimeoutMilliseconds(int32_t seconds);

}  // namespace linkprobe
