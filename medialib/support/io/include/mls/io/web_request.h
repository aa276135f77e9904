// The request the media library sends to its web hosts (the play
// statistics, the music catalogue): the internet session's agent name and
// the four header lines the hosts have always received, with tabs after the
// colons and three blanks between the agent's words.
#pragma once

#include "platform/codepage.h"
#include "platform/http_request.h"

// Host and path go out in the ANSI code page, as given (callers encode).
plat::http::RequestOptions MakeWebRequest(plat::http::Method method, const plat::WString& host,
                                          const plat::WString& path);
