// The restart helper's command line.
#pragma once

#include <string>
#include <vector>

struct RelaunchOptions {
    std::string program;     // executable name to end and start again
    std::string configPath;  // handed on to the restarted program
    bool showVersion = false;
};

// Options are compared ignoring case; "-program" and "-config" take the next
// argument, whatever it looks like; other arguments are ignored.
RelaunchOptions ParseRelaunchOptions(const std::vector<std::string>& arguments);
