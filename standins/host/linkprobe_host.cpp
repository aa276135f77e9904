// Stand-in for the media center's use of Linkprobe.dll: loads the library
// (beside this program unless --library names it), resolves the address
// given on the command line against the hosts its settings name, and prints
// the answer. A sohu-style answer that asks for a second call gets one, for
// the chosen definition.
//
//   linkprobe_host [--library PATH] [--type N] [--category TEXT]
//                  [--definition nd|hd|sd] [--version N] [--log LEVEL] URL
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "linkprobe/linkprobe.h"

namespace {

// Defaults when the flags are absent: definition hd, type 0, version 2, log level 6; an empty
// library means the file beside the executable.
struct Options {
    std::string library;
    std::string url;
    std::string category;
    std::string definition = "hd";
    int type = 0;
    int version = 2;
    int logLevel = 6;
};

void PrintLog(const char* message) {
    std::fprintf(stderr, "linkprobe: %s\n", message);
}

std::string OwnFolder() {
    char path[4096];
    // readlink adds no terminating NUL, so one byte is kept for it; on failure the current
    // directory is used.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return ".";
    path[length] = '\0';
    std::string text = path;
    return text.substr(0, text.rfind('/'));
}

bool ParseOptions(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Consumes the next argument as the flag's value, or yields null when there is none; the
        // flag then falls to the final branch and parsing fails.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (arg == "--library" && (v = value())) {
            options->library = v;
        } else if (arg == "--type" && (v = value())) {
            options->type = std::atoi(v);
        } else if (arg == "--category" && (v = value())) {
            options->category = v;
        } else if (arg == "--definition" && (v = value())) {
            options->definition = v;
        } else if (arg == "--version" && (v = value())) {
            options->version = std::atoi(v);
        } else if (arg == "--log" && (v = value())) {
            options->logLevel = std::atoi(v);
        } else if (!arg.empty() && arg[0] != '-' && options->url.empty()) {
            options->url = arg;
        } else {
            return false;
        }
    }
    if (options->library.empty())
        options->library = OwnFolder() + "/Linkprobe.dll";
    // Without a URL the caller prints the usage message.
    return !options->url.empty();
}

template <typename Fn>
Fn Bind(void* library, const char* name) {
    // A missing symbol yields null and a message naming it, so every absent export is reported
    // before main returns 2.
    Fn fn = reinterpret_cast<Fn>(dlsym(library, name));
    if (fn == nullptr)
        std::fprintf(stderr, "linkprobe_host: missing export %s\n", name);
    return fn;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        std::fprintf(stderr,
                     "usage: linkprobe_host [--library PATH] [--type N] [--category TEXT] "
                     "[--definition nd|hd|sd] [--version N] [--log LEVEL] URL\n");
        return 2;
    }
    void* library = dlopen(options.library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "linkprobe_host: %s\n", dlerror());
        return 2;
    }
    auto registerLog = Bind<decltype(&RegistCallBackFun)>(library, "RegistCallBackFun");
    auto setLogLevel = Bind<decltype(&URLTSetLogLevel)>(library, "URLTSetLogLevel");
    auto setVersion = Bind<decltype(&SetVxversion)>(library, "SetVxversion");
    auto resolve =
        Bind<decltype(&AnalysisRealUrlForVextora2)>(library, "AnalysisRealUrlForVextora2");
    auto items = Bind<decltype(&AnalysisRealUrlItems2)>(library, "AnalysisRealUrlItems2");
    auto errorText = Bind<decltype(&OutputErrorMsg)>(library, "OutputErrorMsg");
    if (!registerLog || !setLogLevel || !setVersion || !resolve || !items || !errorText)
        return 2;

    // The log callback, level and version are set before any resolve call.
    registerLog(&PrintLog);
    setLogLevel(options.logLevel);
    setVersion(options.version);

    // A zeroed 1 MiB buffer, so whatever the library writes can be printed as a C string.
    std::vector<char> out(1 << 20, '\0');
    const std::string extra2 = "<setDefinition>" + options.definition + "</setDefinition>";
    int code = resolve(options.type, options.url.c_str(), out.data(), static_cast<int>(out.size()),
                       "", options.category.c_str(), "", extra2.c_str());
    std::printf("%s\n", out.data());
    // When the first answer contains "callback":1, a second call goes through the items export for
    // the chosen definition. It overwrites the buffer, but the first answer has already been
    // printed.
    if (std::strstr(out.data(), "\"callback\":1") != nullptr) {
        code = items(options.type, options.url.c_str(), out.data(), static_cast<int>(out.size()), 0,
                     options.definition.c_str(), "", "");
        std::printf("%s\n", out.data());
    }
    std::fprintf(stderr, "linkprobe_host: result %d %s\n", code, errorText());
    dlclose(library);
    // The exit code reflects only the last call's result.
    return code == 0 ? 0 : 1;
}
