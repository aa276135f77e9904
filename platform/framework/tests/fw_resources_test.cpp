// Resources per module: the program and a library each read their own, a
// loaded library and the same file opened as data give the same bytes,
// strings come per module, and bad requests and damaged sections fail
// cleanly.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/library.h"
#include "platform/module_handle.h"
#include "platform/module_resources.h"

using namespace plat;

namespace {

std::vector<uint8_t> Bytes(HMODULE module, const char16_t* name, const char16_t* type) {
    HRSRC r = FindResourceW(module, name, type);
    const auto* p = static_cast<const uint8_t*>(LockResource(LoadResource(module, r)));
    return p == nullptr ? std::vector<uint8_t>()
                        : std::vector<uint8_t>(p, p + SizeofResource(module, r));
}

std::u16string ProbePath() {
    const std::string self = ModulePathOfAddress(reinterpret_cast<const void*>(&ProbePath));
    return Utf8ToUtf16(self.substr(0, self.rfind('/') + 1) + "libfw_resource_probe.so");
}

TEST(ModuleResources, ProgramFindsItsResourcesByNumberAndName) {
    HMODULE self = GetModuleHandleW(nullptr);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(AfxGetInstanceHandle(), self);
    const std::vector<uint8_t> dialog = Bytes(self, MAKEINTRESOURCEW(101), RT_DIALOG);
    ASSERT_EQ(dialog.size(), 64u);
    EXPECT_EQ(dialog[63], 63);
    EXPECT_EQ(Bytes(nullptr, MAKEINTRESOURCEW(101), RT_DIALOG), dialog);  // null: the program
    EXPECT_EQ(Bytes(self, u"#101", RT_DIALOG), dialog);
    // Type names ignore case; the PNG is the file's bytes.
    const std::vector<uint8_t> png = Bytes(self, MAKEINTRESOURCEW(200), u"png");
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');
    EXPECT_EQ(Bytes(self, u"splash", u"IMAGE"), png);

    // Missing type, missing id, null arguments, foreign handles.
    EXPECT_EQ(FindResourceW(self, MAKEINTRESOURCEW(102), RT_DIALOG), nullptr);
    EXPECT_EQ(FindResourceW(self, MAKEINTRESOURCEW(101), RT_BITMAP), nullptr);
    EXPECT_EQ(FindResourceW(self, nullptr, RT_DIALOG), nullptr);
    EXPECT_EQ(FindResourceW(reinterpret_cast<HMODULE>(0x1234567), MAKEINTRESOURCEW(101), RT_DIALOG),
              nullptr);
    EXPECT_EQ(LoadResource(self, reinterpret_cast<HRSRC>(0x7FFF5)), nullptr);
    EXPECT_EQ(SizeofResource(self, nullptr), 0u);
}

TEST(ModuleResources, StringsComePerModule) {
    char16_t buffer[64];
    struct Case {
        uint32_t id;
        const char16_t* text;  // nullptr: missing
    };
    const Case cases[] = {
        {1, u"One"}, {17, u"Seventeen"}, {18, u"Tab\there"}, {2, nullptr}, {999, nullptr}};
    for (const Case& c : cases) {
        const int n = LoadStringW(nullptr, c.id, buffer, 64);
        if (c.text == nullptr) {
            EXPECT_EQ(n, 0) << c.id;
        } else {
            EXPECT_EQ(std::u16string(buffer, static_cast<size_t>(n)), c.text) << c.id;
        }
    }
    // A short buffer truncates; size 0 gives a read-only pointer.
    EXPECT_EQ(LoadStringW(nullptr, 17, buffer, 4), 3);
    EXPECT_EQ(std::u16string(buffer), u"Sev");
    const char16_t* direct = nullptr;
    EXPECT_EQ(LoadStringW(nullptr, 17, reinterpret_cast<char16_t*>(&direct), 0), 9);
    EXPECT_EQ(std::u16string(direct, 9), u"Seventeen");

    HMODULE probe = LoadLibraryW(ProbePath());
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(LoadStringW(probe, 1, buffer, 64), 9);
    EXPECT_EQ(std::u16string(buffer), u"Probe one");
    EXPECT_EQ(LoadStringW(probe, 17, buffer, 64), 0);  // the program's, not the library's
    auto instance =
        reinterpret_cast<HINSTANCE (*)()>(GetProcAddress(probe, "ResourceProbeInstance"));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance(), probe);  // the library's code runs in the library's module
    EXPECT_TRUE(FreeLibrary(probe));
}

TEST(ModuleResources, LoadedLibraryAndDataFileReadTheSame) {
    HMODULE loaded = LoadLibraryW(ProbePath());
    HMODULE data = LoadLibraryExW(ProbePath(), LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(data, nullptr);
    EXPECT_NE(loaded, data);
    const std::vector<uint8_t> a = Bytes(loaded, MAKEINTRESOURCEW(7), u"PNG");
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(Bytes(data, MAKEINTRESOURCEW(7), u"PNG"), a);
    EXPECT_EQ(GetProcAddress(data, "ResourceProbeInstance"), nullptr);  // no code in a data file
    EXPECT_TRUE(FreeLibrary(data));
    EXPECT_TRUE(FreeLibrary(loaded));
    // Freed handles are refused.
    EXPECT_EQ(FindResourceW(data, MAKEINTRESOURCEW(7), u"PNG"), nullptr);
    EXPECT_FALSE(FreeLibrary(data));
    EXPECT_EQ(LoadLibraryExW(u"/no/such/file.dll", LOAD_LIBRARY_AS_DATAFILE), nullptr);
}

TEST(ModuleResources, DamagedSectionsParseToNothing) {
    std::vector<ResourceEntry> entries(2);
    entries[0].typeName = u"Png";
    entries[0].nameId = 3;
    entries[0].data = {1, 2, 3};
    entries[1].typeId = 6;
    entries[1].nameName = u"x";
    const std::vector<uint8_t> good = WriteResourceSection(entries);
    std::vector<ResourceEntry> back;
    ASSERT_TRUE(ParseResourceSection(good, &back));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].typeName, u"PNG");
    EXPECT_EQ(back[0].data, entries[0].data);
    EXPECT_EQ(back[1].nameName, u"X");
    // Every cut of the section, and a count or offset pushed past the end.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        EXPECT_FALSE(ParseResourceSection(std::span(good.data(), cut), &back)) << cut;
        EXPECT_TRUE(back.empty());
    }
    std::vector<uint8_t> bad = good;
    bad[8] = 0xFF;  // count
    EXPECT_FALSE(ParseResourceSection(bad, &back));
    bad = good;
    bad[12 + 8 + 3] = 0x7F;  // first data offset
    EXPECT_FALSE(ParseResourceSection(bad, &back));
    std::vector<uint8_t> section;
    EXPECT_FALSE(ExtractResourceSection(good, &section));  // not an ELF file
}

}  // namespace
