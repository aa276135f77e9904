// End-to-end cases of the helper programs: a temporary application folder
// copied from the installed tree, runs of the installed programs in it, the
// "-version" box they show, and the registry of the test's own root (the
// programs share it: they inherit VXT_ROOT).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "platform/process.h"
#include "platform/registry.h"

namespace helpers {

namespace fs = std::filesystem;

class HelperApp : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Copies the installed application folder to <root>/<name> (UTF-8).
    void MakeApp(const std::string& name = "app");
    // Moves the application folder made by MakeApp to <root>/<name> (UTF-8).
    void RenameApp(const std::string& name);
    // The application folder as the programs' path service gives it: Windows
    // form with "/" separators, UTF-8.
    std::string AppFolder() const;
    // AppFolder(), "/" and `relative`, with backslashes: how the programs
    // write a file of the application folder.
    std::string AppFile(const std::string& relative) const;

    // Starts a program of the application folder there, with `parameters`
    // split by Windows rules.
    plat::ProcessId Start(const std::string& program, const std::string& parameters = "");
    // Its exit code; nullopt when it did not end in time (it is ended then).
    std::optional<int> Wait(plat::ProcessId pid);
    std::optional<int> Run(const std::string& program, const std::string& parameters = "");

    // Waits for the message box of `pid`, expects its caption and text, saves
    // its picture as <root>/pictures/<name>.png and answers OK.
    void AnswerMessageBox(plat::ProcessId pid, const std::string& caption, const std::string& text,
                          const std::string& name);

    fs::path root_;
    fs::path app_;
};

// A value as stored, read through the narrow call: its type and exact bytes
// (in the local charset for text).
struct StoredValue {
    uint32_t type = 0;
    std::string bytes;
    friend bool operator==(const StoredValue&, const StoredValue&) = default;
};
void PrintTo(const StoredValue& value, std::ostream* out);
std::optional<StoredValue> ReadValue(plat::HKey root, const std::string& key,
                                     const std::string& name);
// Sets a value through the narrow call; key and name in UTF-8, data as given.
void WriteValue(plat::HKey root, const std::string& key, const std::string& name, uint32_t type,
                const std::string& bytes);

// A UTF-8 text in the local charset.
std::string Local(const std::string& utf8);

// A text value read through the wide call: its type and exact UTF-16 units.
struct StoredText {
    uint32_t type = 0;
    std::u16string text;
    friend bool operator==(const StoredText&, const StoredText&) = default;
};
void PrintTo(const StoredText& value, std::ostream* out);
std::optional<StoredText> ReadTextW(plat::HKey root, const std::string& key,
                                    const std::string& name);
// Sets a text value through the wide call, without a terminator.
void WriteTextW(plat::HKey root, const std::string& key, const std::string& name, uint32_t type,
                const std::u16string& text);

// Application folder names at the edge of the ANSI code page (936): inside
// GB2312, only in GBK, é (which 936 holds), and ç, Hangul (followed by a
// backslash) and an emoji, which it lacks.
struct FolderRow {
    const char* name;
    const char* folder;  // UTF-8, below the test's root
    bool inAnsiCodePage;
};
inline constexpr FolderRow kFolderRows[] = {
    {"GB2312", "Vextora电视", true},   {"GBK only", "Vextora喆", true},
    {"e acute", "café", true},         {"c cedilla", "françois/Vextora", false},
    {"Hangul", "한국/Vextora", false}, {"emoji", "Vextora😀", false},
};

}  // namespace helpers
