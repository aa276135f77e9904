// The file list of a drag from another program: a text/uri-list (RFC 2483)
// of file: addresses, turned into local paths.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat::ui::x11 {

struct UriListFiles {
    std::vector<std::string> paths;    // local paths, UTF-8, in list order
    std::vector<std::string> refused;  // entries that name no local file as UTF-8
};

// Lines end in CR LF (a bare LF is taken too); '#' lines are comments.
// "file:///path" and "file://localhost/path" are local; %XX escapes are
// decoded. An entry of another scheme or host, or whose path is not UTF-8
// or holds a NUL, is refused, never passed on altered.
UriListFiles FilesOfUriList(std::string_view list);

}  // namespace plat::ui::x11
