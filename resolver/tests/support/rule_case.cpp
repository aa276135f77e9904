/*
 * Reads case files line by line. Lines of the form "key: value" fill fields until the first "---
 * target" line. After that, every line, including blank ones and ones starting with '#', belongs
 * to the body of the latest page. "{host}" is expanded in targets, bodies and field values but not
 * in keys. ListRuleCases gives the sorted stems.
 */
#include "rule_case.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace linkprobe_test {
namespace {

std::string Expand(std::string text, const std::string& host) {
    for (size_t at = text.find("{host}"); at != std::string::npos; at = text.find("{host}", at)) {
        text.replace(at, 6, host);
        at += host.size();
    }
    return text;
}

}  // namespace

RuleCase ReadRuleCase(const std::string& path, const std::string& host) {
    RuleCase result;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::string* body = nullptr;
    // Lines are joined with '\n' between them, so a body has no trailing newline, and a page with
    // no lines has an empty body.
    bool firstBodyLine = false;
    while (std::getline(in, line)) {
        if (line.rfind("--- ", 0) == 0) {
            result.pages.emplace_back(Expand(line.substr(4), host), std::string());
            body = &result.pages.back().second;
            firstBodyLine = true;
            continue;
        }
        if (body != nullptr) {
            if (!firstBodyLine)
                body->push_back('\n');
            body->append(Expand(line, host));
            firstBodyLine = false;
            continue;
        }
        if (line.empty() || line[0] == '#')
            continue;
        const size_t colon = line.find(": ");
        // A bare "key:" sets an empty field; other lines without ": " are ignored.
        if (colon == std::string::npos) {
            if (!line.empty() && line.back() == ':')
                result.fields[line.substr(0, line.size() - 1)] = "";
            continue;
        }
        result.fields[line.substr(0, colon)] = Expand(line.substr(colon + 2), host);
    }
    return result;
}

std::vector<std::string> ListRuleCases(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // The error code makes a missing folder give an empty list instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().extension() == ".case")
            names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace linkprobe_test
