// One end-to-end case of the site rules, read from a case file:
//
//   url: http://{host}/tudou_domain/playlist/i123.html
//   type: 0                      (and category, extra1, extra2, clientid,
//   version: 2                    version, code, referer, accept_encoding)
//   setting.<key>: value         (a settings override)
//   expect: {"hd":[...]}         (the answer, golden)
//   fetched: /a | /b             (the requests the server saw, in order)
//   --- /target?query            (a page the stand-in serves, until the next
//   body lines                    "--- " line; {host} is 127.0.0.1:PORT)
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace linkprobe_test {

struct RuleCase {
    std::map<std::string, std::string> fields;
    std::vector<std::pair<std::string, std::string>> pages;

    std::string Field(const std::string& key, const std::string& fallback = "") const {
        const auto it = fields.find(key);
        return it == fields.end() ? fallback : it->second;
    }
};

RuleCase ReadRuleCase(const std::string& path, const std::string& host);

// The names of the case files in a fixture folder (without ".case").
std::vector<std::string> ListRuleCases(const std::string& folder);

}  // namespace linkprobe_test
