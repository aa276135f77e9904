// Relative library names: the program's folder, then the system folder,
// never the current folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/library.h"

namespace fs = std::filesystem;

namespace {

using MarkFunction = int (*)();

// Looks up the exported mark function and calls it. A result of -1 means the library lacks it, and
// the mark tells which copy was loaded.
int MarkOf(plat::LibraryHandle library) {
    auto mark = reinterpret_cast<MarkFunction>(plat::GetProcAddress(library, "TinyLibraryMark"));
    return mark != nullptr ? mark() : -1;
}

TEST(LibrarySearch, ARelativeNameIsFoundInTheSystemFolderAndNeverInTheCurrentOne) {
    const fs::path built = fs::path(plat::fs::Native(plat::GetModuleFileNameA())).parent_path();
    const fs::path root = std::getenv("VXT_ROOT");
    const fs::path planted = root / "cwd";
    fs::create_directories(planted / "sub");
    // Planted copies sit in the current folder and its subfolder, where the search must never
    // look.
    fs::copy_file(built / "TinyPlanted.dll", planted / "Tiny.dll");
    fs::copy_file(built / "TinyPlanted.dll", planted / "sub" / "Tiny.dll");
    ASSERT_EQ(chdir(planted.c_str()), 0);

    // Plain, dot-relative and subfolder names, with either separator, all fail with the same error
    // naming where the search did look.
    for (const char* name : {"Tiny.dll", ".\\Tiny.dll", "sub\\Tiny.dll", "sub/Tiny.dll"}) {
        EXPECT_EQ(plat::LoadLibrary(name), nullptr) << name;
        EXPECT_NE(plat::LastLibraryError().find("not in the program's or the system folder"),
                  std::string::npos);
    }
    // An empty name loads nothing.
    EXPECT_EQ(plat::LoadLibrary(""), nullptr);

    const fs::path system = plat::fs::Native(plat::GetSystemDirectoryA());
    fs::create_directories(system / "sub");
    // The system folder's copy under the same relative name is found with mark 2, while the
    // planted copies stay ignored.
    fs::copy_file(built / "TinySystem.dll", system / "sub" / "Tiny.dll");
    plat::LibraryHandle library = plat::LoadLibrary("sub\\Tiny.dll");
    ASSERT_NE(library, nullptr) << plat::LastLibraryError();
    EXPECT_EQ(MarkOf(library), 2) << "the system folder's copy";
    plat::FreeLibrary(library);

    // A full path is taken as it stands.
    library = plat::LoadLibrary((planted / "Tiny.dll").string());
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(MarkOf(library), 1);
    plat::FreeLibrary(library);
}

TEST(LibrarySearch, TheProgramsFolderComesFirst) {
    const fs::path built = fs::path(plat::fs::Native(plat::GetModuleFileNameA())).parent_path();
    const fs::path system = plat::fs::Native(plat::GetSystemDirectoryA());
    fs::create_directories(system);
    // The planted build goes into the system folder under the other library's name, so the marks
    // tell the two copies apart.
    fs::copy_file(built / "TinyPlanted.dll", system / "TinySystem.dll");
    // TinySystem.dll lies beside the test program (mark 2) and in the system
    // folder (mark 1): the program's own wins.
    plat::LibraryHandle library = plat::LoadLibrary("TinySystem.dll");
    ASSERT_NE(library, nullptr) << plat::LastLibraryError();
    EXPECT_EQ(MarkOf(library), 2);
    plat::FreeLibrary(library);
}

}  // namespace
