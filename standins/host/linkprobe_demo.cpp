// The resolver's part of the demo: for each named case of the site-rule
// fixtures, serves its pages on a loopback stand-in, points the settings'
// host slots at it, and runs linkprobe_host (the media center's use of
// Linkprobe.dll) on the case's page address. Prints the address, the
// library's answer and whether it is the one the case expects.
//
//   linkprobe_demo CASE...        (names of fixtures/rules/*.case)
// Exit code 0 when every answer is the expected one.
#include <cstdio>
#include <map>
#include <string>

#include "json_check.h"
#include "library_under_test.h"
#include "loopback_settings.h"
#include "page_server.h"
#include "rule_case.h"

using namespace linkprobe_test;

namespace {

std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// The answer linkprobe_host printed on its standard output.
std::string RunHost(const RuleCase& c) {
    std::string command = ShellQuoted(LINKPROBE_HOST) + " --library " + ShellQuoted(LibraryPath()) +
                          " --type " + c.Field("type", "0");
    if (!c.Field("category").empty()) {
        command += " --category " + ShellQuoted(c.Field("category"));
    }
    command += " " + ShellQuoted(c.Field("url")) + " 2>/dev/null";
    std::string answer;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t read = 0;
        while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            answer.append(buffer, read);
        }
        pclose(pipe);
    }
    while (!answer.empty() && answer.back() == '\n') {
        answer.pop_back();
    }
    return answer;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: linkprobe_demo CASE...\n");
        return 2;
    }
    int wrong = 0;
    for (int i = 1; i < argc; ++i) {
        PageServer server;
        const RuleCase c =
            ReadRuleCase(FixturesDir() + "/rules/" + argv[i] + ".case", server.host());
        for (const auto& [target, body] : c.pages) {
            server.Serve(target, body, "text/plain");
        }
        std::map<std::string, std::string> overrides;
        for (const auto& [key, value] : c.fields) {
            if (key.rfind("setting.", 0) == 0) {
                overrides[key.substr(8)] = value;
            }
        }
        UseLoopbackSettings(server, overrides);
        const std::string answer = RunHost(c);
        const bool expected = answer == c.Field("expect") && JsonCheck::IsValid(answer);
        wrong += expected ? 0 : 1;
        std::printf("%s\n  page:   %s\n  answer: %s\n  %s\n\n", argv[i], c.Field("url").c_str(),
                    answer.c_str(), expected ? "as expected" : "NOT the expected answer");
    }
    return wrong == 0 ? 0 : 1;
}
