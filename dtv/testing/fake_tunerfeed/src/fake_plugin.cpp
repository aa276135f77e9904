// A fake Tunerfeed.dll. Built once per variant:
//   FAKE_VARIANT_GOOD        binds and serves the configured stream
//   FAKE_VARIANT_NO_EXPORT   has no GetDllDescriptor
//   FAKE_VARIANT_EMPTY_LIST  its DLL descriptor lists no module
//   FAKE_VARIANT_NO_TUNER    its module finds no tuner
// The configuration comes from fake_tunerfeed.cfg beside the library, one
// "key=value" a line:
//   names=Tuner A|  Tuner B     tuner names, split at "|", blanks kept
//   type=1                      device type
//   open=1  ca=1                whether OpenDevice and SendCACmd succeed
//   stream=seed=7 packets=6000  generator options (ts_generator.h)
//   reads=1000,3760             the most each read returns, in turn
//   gate=1                      the stream waits for FakeTunerfeedStart
//   loop=1  rate=BYTES          served again and again; bytes per second
//   log=calls.log               the call log, beside the library
#include <dlfcn.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "dtv_testing/ts_generator.h"
#include "fake_tunerfeed/control.h"
#include "fake_tunerfeed/fake_feed.h"

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string Folder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&Folder), &info) == 0 || info.dli_fname == nullptr) {
        return ".";
    }
    const std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::u16string Utf16(const std::string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += c;
            i += 1;
        } else if ((c >> 5) == 6 && i + 1 < text.size()) {
            out += static_cast<char16_t>((c & 0x1F) << 6 | (text[i + 1] & 0x3F));
            i += 2;
        } else if ((c >> 4) == 14 && i + 2 < text.size()) {
            out += static_cast<char16_t>((c & 0x0F) << 12 | (text[i + 1] & 0x3F) << 6 |
                                         (text[i + 2] & 0x3F));
            i += 3;
        } else {
            out += u'?';
            i += 1;
        }
    }
    return out;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator)) {
        parts.push_back(part);
    }
    return parts;
}

std::shared_ptr<fake_tunerfeed::FakeFeedConfig> LoadConfig() {
    auto config = std::make_shared<fake_tunerfeed::FakeFeedConfig>();
    const std::string folder = Folder();
    std::ifstream file(folder + "/" FAKE_TUNERFEED_CONFIG_FILE);
    std::string line;
    std::string logPath = folder + "/fake_tunerfeed.log";
    while (std::getline(file, line)) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "names") {
            config->names.clear();
            for (const std::string& name : Split(value, '|')) {
                config->names.push_back(Utf16(name));
            }
        } else if (key == "type") {
            config->deviceType = std::stoi(value);
        } else if (key == "open") {
            config->openSucceeds = value == "1";
        } else if (key == "ca") {
            config->caDelivered = value == "1";
        } else if (key == "stream") {
            if (const auto options = dtv_testing::TsStreamOptions::FromText(value)) {
                config->stream = dtv_testing::GenerateTs(*options);
            }
        } else if (key == "reads") {
            for (const std::string& size : Split(value, ',')) {
                config->readSizes.push_back(std::stoi(size));
            }
        } else if (key == "gate") {
            config->gated = value == "1";
        } else if (key == "loop") {
            config->loop = value == "1";
        } else if (key == "rate") {
            config->bytesPerSecond = std::stoull(value);
        } else if (key == "log") {
            logPath = folder + "/" + value;
        }
    }
#if defined(FAKE_VARIANT_EMPTY_LIST)
    config->emptyModuleList = true;
#endif
#if defined(FAKE_VARIANT_NO_TUNER)
    config->names.clear();
#endif
    config->log = [logPath, mutex = std::make_shared<std::mutex>()](const std::string& call) {
        std::lock_guard<std::mutex> lock(*mutex);
        if (FILE* out = std::fopen(logPath.c_str(), "a")) {
            std::fprintf(out, "%s\n", call.c_str());
            std::fclose(out);
        }
    };
    return config;
}

void EnsureConfig() {
    static std::once_flag once;
    std::call_once(once, [] { fake_tunerfeed::SetConfig(LoadConfig()); });
}

}  // namespace

#if !defined(FAKE_VARIANT_NO_EXPORT)
FAKE_EXPORT int32_t GetDllDescriptor(CKqzDllDecriptor** descriptor) {
    EnsureConfig();
    return fake_tunerfeed::GetDllDescriptor(descriptor);
}
#endif

FAKE_EXPORT void FakeTunerfeedStart() {
    EnsureConfig();
    fake_tunerfeed::Start();
}

FAKE_EXPORT uint64_t FakeTunerfeedServed() {
    EnsureConfig();
    return fake_tunerfeed::Served();
}

FAKE_EXPORT void FakeTunerfeedUnplug(int unplugged) {
    fake_tunerfeed::SetUnplugged(unplugged != 0);
}
