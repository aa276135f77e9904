// The built Linkprobe.dll, loaded with dlopen as the host loads it, and the
// settings file that points every host slot at the loopback server.
#pragma once

#include <map>
#include <string>

#include "linkprobe/linkprobe.h"

namespace linkprobe_test {

struct Linkprobe {
    void* handle = nullptr;
#define LINKPROBE_EXPORT(name) decltype(&::name) name = nullptr;
#include "export_list.inc"
#undef LINKPROBE_EXPORT
};

// dlopens the built library (once per test: it is unloaded when the test
// ends) and binds all 28 exports; a missing export fails the current test.
Linkprobe& LoadLinkprobe();

// Absolute path of the built library.
std::string LibraryPath();

// Folder of the resolver's test fixtures.
std::string FixturesDir();
std::string ReadFixture(const std::string& relativePath);

// Writes `values` as a key=value settings file in the test's temporary root
// and names it in LINKPROBE_SETTINGS until the test ends (the library reads
// it on its next resolve call).
std::string WriteSettingsFile(const std::map<std::string, std::string>& values);

}  // namespace linkprobe_test
