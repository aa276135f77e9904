// Where the user-video stand-ins (clipcore.dll, ClipSender.dll) keep their
// files, for the stand-ins and for the tests that script and read them:
// a folder per stand-in under the test root, $VXT_ROOT/standins/<name>/
// (or the folder named by $VXT_<NAME>_DIR, upper-case name; without either,
// under the platform's per-user temp folder, never the current folder),
// holding
//
//   script            what the stand-in does (read at each start)
//   log               one line per call or message, appended
//   uploads-<user>    clipcore.dll's upload list of a user
//
// Script lines, one command each; '#' starts a comment line.
//
// clipcore.dll ("orvclipcore"):
//   user NAME             the user whose upload list is kept (default "user")
//   server URL            the user-video server, http://127.0.0.1:PORT
//   rate BYTES            bytes sent per second (default 4194304)
//   chunk BYTES           bytes per request (default 65536)
//   initialize-delay MS   "initialize" takes this long
//   no-reply TYPE         sends of TYPE get no reply
//   delay TYPE MS         wait before answering a message of TYPE
//   refuse-add            a type-1 add is answered by a type-2 result 3 at once
//   fail                  uploads stop after their first chunk with a failed
//                         progress and a type-2 result 9
//   code TYPE N           result code of the type-2 result (default 8) or
//                         of the replies to type 3 (default 0)
//   value KEY V           the value a type-16 poll of KEY answers
//   complete KEY          progress replies report upload KEY finished
//
// A line of uploads-<user>: id|size|sent|url key|title|path[|status bits].
//
// ClipSender.dll ("clipsender"), on each ShowUploadDialog:
//   choose PATH|TITLE     post a type 0 dialog record for the file
//   state KEY|STATE|TEXT  post a type 1 state
#pragma once

#include <cctype>
#include <cstdlib>
#include <string>

#include "platform/folders.h"

namespace uservideo_standin {

inline std::string StandinFolder(const std::string& name) {
    std::string variable = "VXT_";
    for (char c : name) {
        variable.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    variable += "_DIR";
    if (const char* folder = std::getenv(variable.c_str()); folder != nullptr && *folder != 0) {
        return folder;
    }
    const char* root = std::getenv("VXT_ROOT");
    const std::string base =
        root != nullptr && *root != 0 ? std::string(root) : plat::NativeTempFolder();
    return base + "/standins/" + name;
}

}  // namespace uservideo_standin
