// Until the window kit and the control's platform pieces are merged in.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include "platform/codepage.h"
std::string FormatFileSize(int64_t bytes);
namespace plat {
bool GetDiskFreeSpaceExW(WStringView root, uint64_t* freeForCaller, uint64_t* total,
                         uint64_t* free);
void SetDriveFreeSpaceForTest(char letter, int64_t bytes);
}  // namespace plat
