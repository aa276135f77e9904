// A generated media-store document for the XML benchmarks: 100,000 records
// with attributes and Chinese text, about 10 MB as UTF-8 with a declaration
// and CRLF line ends, as the store writes its files.
// Each record: <LM Id Name Path Size>text</LM>.
#pragma once

#include <cstdio>
#include <string>

#include "platform/codepage.h"

namespace xml_bench {

inline constexpr int kStoreRecords = 100000;
inline constexpr const char16_t* kStoreAttributes[] = {u"Id", u"Name", u"Path", u"Size"};

inline const std::string& StoreUtf8() {
    static const std::string text = [] {
        std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Root>\r\n<Medias>\r\n";
        char line[512];
        for (int i = 0; i < kStoreRecords; ++i) {
            std::snprintf(line, sizeof(line),
                          "<LM Id=\"%d\" Name=\"\xE7\x94\xB5\xE5\xBD\xB1 %d &amp; %d\" "
                          "Path=\"D:\\\xE8\xA7\x86\xE9\xA2\x91\\%08d.rmvb\" Size=\"%d\">"
                          "\xE4\xB8\x80\xE9\x83\xA8\xE7\x94\xB5\xE5\xBD\xB1 %d</LM>\r\n",
                          i, i, i % 40 + 1, i, 100000 + i * 37, i);
            out += line;
        }
        out += "</Medias>\r\n</Root>\r\n";
        return out;
    }();
    return text;
}

inline const plat::WString& StoreUtf16() {
    static const plat::WString text = plat::Utf8ToUtf16(StoreUtf8());
    return text;
}

}  // namespace xml_bench
