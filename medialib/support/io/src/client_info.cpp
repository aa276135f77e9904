// Who sends the statistics: the client id the vendor's software keeps in its
// per-user settings file, and the client's fixed name.
#include "mls/io/post_task.h"
#include "mls/settings/profile_read.h"

plat::WString GetClientId() {
    char16_t clientId[260] = {};
    ReadProfileString(u"Network", u"clientid", u"", clientId, 260, u"rvnetwork.ini");
    return clientId;
}

plat::WString GetClientName() {
    return u"Zorbiant";
}
