// What a video site or the parse service sends back, through the resolver's
// HTTP reply handling and the calls that read the pages: a whole raw reply
// (status line, headers, body) for the fetch itself; a page body for the
// parse-service extraction and the product variants, whose site hosts all
// point at the same loopback server.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "analysers.h"
#include "page_fetch.h"
#include "resolver_state.h"
#include "settings.h"
#include "support/fuzz_files.h"
#include "support/raw_reply_server.h"

namespace {

fuzz_support::RawReplyServer& Server() {
    static fuzz_support::RawReplyServer* server = [] {
        auto* s = new fuzz_support::RawReplyServer;
        std::string settings;
        for (int i = 0; i < static_cast<int>(linkprobe::Slot::Count); ++i) {
            const std::string key = linkprobe::SettingKey(static_cast<linkprobe::Slot>(i));
            settings += key + "=" + s->host() + "/" + key + "\n";
        }
        settings += "parse_page=http://" + s->host() + "/parse.php\n";
        linkprobe::LoadSettingsFile(fuzz_support::WriteInput(
            "Linkprobe.cfg", reinterpret_cast<const uint8_t*>(settings.data()), settings.size()));
        return s;
    }();
    return *server;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace linkprobe;
    if (size < 2) {
        return 0;
    }
    fuzz_support::RawReplyServer& server = Server();
    const std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    State() = ResolverState{};
    State().requestTimeout = 5;
    std::vector<char> out(8192, '\0');
    const CallOutput output{out.data(), static_cast<int>(out.size())};
    const int type = (data[1] % 5) * 100;
    switch (data[0] % 4) {
        case 0:
            server.SetReply(rest);
            GetDocumentByUrls("http://" + server.host() + "/page.html");
            break;
        case 1:
            server.SetReply(fuzz_support::RawReplyServer::Ok(rest));
            AnalyseFromParseService(type, "http://site.test/a.html", output, 5,
                                    (data[1] & 1) != 0 ? "sd" : "hd", "");
            break;
        default: {
            // A page of one of the sites the rules know, by slot.
            server.SetReply(fuzz_support::RawReplyServer::Ok(rest));
            const auto slot = static_cast<Slot>(data[1] % static_cast<int>(Slot::ParsePage));
            ProductRequest request;
            request.rule.type = type;
            request.rule.url = "http://" + Setting(slot) + "/v/12345.html";
            if (data[0] % 4 == 2) {
                AnalyseForProduct2(request, output);
            } else {
                AnalyseForProduct(request, output);
            }
            break;
        }
    }
    return 0;
}
