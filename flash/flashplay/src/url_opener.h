// Opening a clicked movie's address outside the movie: the preferred
// browser of the vendor's player package, else a game link for the game
// client, else Internet Explorer in a new window, else the ".htm" handler,
// else the shell.
//
// Only web addresses are opened (web_address.h: http:// and https://, and a
// bare host name as http://); anything else (a local path, a program,
// "file:") is refused before any program is asked. Each address reaches its
// program as exactly one argument.
#pragma once

#include <cstdint>
#include <string>

#include "platform/process.h"

namespace glintcast {

class CUrlOpener {
public:
    virtual ~CUrlOpener() = default;
    // Opens the stored address (always empty here): the preferred browser,
    // then the link chain.
    virtual void Open();
    // The link chain: game link, then Internet Explorer, then the ".htm"
    // handler, then the shell.
    virtual void OpenLink(const char* clicked);

    // True when the preferred browser ("ph" of [config] in "qorstane.ini")
    // was started for the address.
    bool OpenWithPreferredBrowser(const char* clicked, plat::ShowCommand show);

private:
    std::string m_address;
    int32_t m_value = 0;
};

// A game link carries "&gargv=" or "?gargv=" with a value: the game client
// gets "rozaruz://<value>". True when the client was started; no client
// path configured or found means no start.
bool OpenGameLink(const char* address);
// "<InstallLocation>\rozaruz.exe" of the game's uninstall entry, or empty.
std::string GetGameClientPath();

bool IsIEDefaultBrowser();
bool IsIEInstalled();
bool OpenWithHtmHandler(const char* address, plat::ShowCommand show);

}  // namespace glintcast
