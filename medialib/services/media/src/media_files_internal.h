// The parts of the supported-file test and of the record a walk uses
// separately, so that it looks at each file on disk once.
#pragma once

#include "mlr/store_records.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace mlsv::media {

// True when the extension is one of the media extensions, in any case.
bool HasMediaExtension(const plat::WString& path);

// CreateLocalMediaItem with the file's attributes read already.
tagLocalMedia* CreateLocalMediaItem(const plat::WString& path, const plat::fs::FileInfo& info,
                                    const plat::WString& dataFolder);

}  // namespace mlsv::media
