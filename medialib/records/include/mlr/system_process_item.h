// The record of one row of the uploaded videos (item type 25): a plain
// heap record owned by the row's node data. The control makes every such
// record with state 1 (a finished upload of this computer) from an
// upload-complete entity; the fields it never fills stay empty or 0.
#pragma once

#include <cstdint>
#include <string>

struct tagSystemProcessItem {
    int64_t id = 0;  // the upload id
    std::u16string title;
    int64_t fileSize = 0;
    int64_t videoId = 0;  // never filled by the control
    int64_t albumId = 0;
    std::u16string albumName;
    std::u16string fileContent;  // never filled by the control
    std::u16string fileTag;      // never filled by the control
    std::u16string urlKey;       // key of the video's page on the service
    int32_t state = 0;
    std::u16string playAddress;  // never filled by the control
    std::u16string filePath;
    std::u16string extraText1;  // the upload's tags
    std::u16string extraText2;  // its description
    int64_t timestamp = 0;      // seconds since 1970-01-01 UTC
};
