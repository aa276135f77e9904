// The registry: exact lengths, the "more data" rule, narrow and wide text,
// key rules, two processes writing at once, and damaged hive files.
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/folders.h"
#include "platform/process.h"
#include "saved_environment.h"

namespace fs = std::filesystem;
using namespace plat;

namespace {

// The path is rebuilt on every call from NativeSystemRoot, so after VXT_ROOT changes it points
// into the new root, as the check after setenv expects.
fs::path MachineHive() {
    return fs::path(NativeSystemRoot()) / "Windows/system32/config/machine.hive";
}

// Binary mode keeps every byte, so the result compares exactly with what ReplaceFile wrote,
// including damaged or empty contents.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Replaces the file, as writers of hives do (never edited in place).
void ReplaceFile(const fs::path& file, const std::string& bytes) {
    // The new bytes go to a sibling file first and are renamed over the hive, so the hive path
    // switches to the new contents in one step.
    const fs::path temporary = file.string() + ".new";
    // The unnamed ofstream is destroyed at the end of this statement, which flushes and closes it
    // before the rename below.
    std::ofstream(temporary, std::ios::binary | std::ios::trunc) << bytes;
    fs::rename(temporary, file);
}

// A key of its own under HKCU for each test, closed at the end.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(
            RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Vextora\\Test", KEY_ALL_ACCESS, &key_),
            ERROR_SUCCESS);
    }
    // Only the handle is closed; the key and its values are not deleted here.
    void TearDown() override { RegCloseKey(key_); }

    // Wide bytes of a UTF-16 text, optionally with its terminator.
    static std::string WideBytes(std::u16string_view text, bool terminated) {
        // Each UTF-16 unit becomes two raw bytes in host byte order: "abc" gives 6 bytes, 8 with
        // the terminator.
        std::string bytes(reinterpret_cast<const char*>(text.data()), text.size() * 2);
        if (terminated) {
            bytes.append(2, '\0');
        }
        return bytes;
    }

    // Opened with KEY_ALL_ACCESS in SetUp; every fixture test writes its values and subkeys
    // beneath it.
    HKey key_;
};

TEST_F(RegistryTest, ValuesKeepTheirExactLengthWithOrWithoutTerminator) {
    struct Case {
        const char* name;
        bool narrow;
        uint32_t type;
        std::string data;         // as set
        uint32_t storedWideSize;  // bytes kept (UTF-16 for text)
        uint32_t readSize;        // size a query of the same kind reports
    };
    // Stored sizes are UTF-16 bytes: "abc" set narrow keeps 6 bytes but reads back narrow as 3, so
    // no terminator is added to what is kept; the already terminated form keeps 8 and reads 4.
    // Binary data is not converted, so 3 stays 3.
    const Case cases[] = {
        {"a-bare", true, REG_SZ, "abc", 6, 3},
        {"a-terminated", true, REG_SZ, std::string("abc\0", 4), 8, 4},
        {"a-expand", true, REG_EXPAND_SZ, "%x%", 6, 3},
        {"a-empty", true, REG_SZ, "", 0, 0},
        {"w-bare", false, REG_SZ, WideBytes(u"abc", false), 6, 6},
        {"w-terminated", false, REG_SZ, WideBytes(u"abc", true), 8, 8},
        {"binary", true, REG_BINARY, std::string("\0\1\0", 3), 3, 3},
    };
    // Each row uses its own value name, so no row overwrites another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LStatus set = c.narrow
                                ? RegSetValueExA(key_, c.name, c.type, c.data.data(),
                                                 static_cast<uint32_t>(c.data.size()))
                                : RegSetValueExW(key_, Utf8ToUtf16(c.name), c.type, c.data.data(),
                                                 static_cast<uint32_t>(c.data.size()));
        ASSERT_EQ(set, ERROR_SUCCESS);

        uint32_t type = 0;
        char wide[64];
        // Filling with 'x' makes any byte the query writes, or fails to write, visible.
        std::memset(wide, 'x', sizeof(wide));
        uint32_t size = sizeof(wide);
        // The wide query shows what is actually stored, whatever kind of call set it.
        ASSERT_EQ(RegQueryValueExW(key_, Utf8ToUtf16(c.name), &type, wide, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(size, c.storedWideSize);

        char buffer[64];
        std::memset(buffer, 'x', sizeof(buffer));
        size = sizeof(buffer);
        const LStatus read =
            c.narrow ? RegQueryValueExA(key_, c.name, nullptr, buffer, &size)
                     : RegQueryValueExW(key_, Utf8ToUtf16(c.name), nullptr, buffer, &size);
        ASSERT_EQ(read, ERROR_SUCCESS);
        EXPECT_EQ(size, c.readSize);
        EXPECT_EQ(std::string(buffer, size), c.data);
        if (c.type != REG_BINARY) {
            // Text comes back terminated, whether it was stored so or not.
            const size_t unit = c.narrow ? 1 : 2;
            // If the data already ends in a whole NUL unit, that NUL is the terminator; otherwise
            // the query must have put one just past the reported size. "a-bare": size 3 ends in
            // 'c', so end is 3 and buffer[3] must be NUL; "a-terminated": size 4 ends in NUL, so
            // end is 3; "a-empty": size 0 is under one unit, so buffer[0] must be NUL.
            const size_t end =
                size % unit == 0 && size >= unit &&
                        std::string(buffer + size - unit, unit) == std::string(unit, '\0')
                    ? size - unit
                    : size;
            EXPECT_EQ(std::string(buffer + end, unit), std::string(unit, '\0'));
        } else {
            // For raw data the reported size is also the last byte written: buffer[3] still holds
            // the fill.
            EXPECT_EQ(buffer[size], 'x');  // nothing written past raw data
        }
    }
}

TEST_F(RegistryTest, TextAndTerminatorMustFitOrTheAnswerIsMoreData) {
    struct Case {
        const char* name;
        bool narrow;
        uint32_t type;
        std::string data;
        uint32_t needed;  // what a null-buffer query and ERROR_MORE_DATA report
    };
    // Text set without a terminator needs one more unit: "abcd" needs 5, 1024 bytes need 1025, and
    // two wide units need 6. Already terminated text and raw data need exactly their size. An odd
    // byte count set through the wide call is also expected to need 6.
    const Case cases[] = {
        {"bare", true, REG_SZ, "abcd", 5},
        {"terminated", true, REG_SZ, std::string("abc\0", 4), 4},
        {"wide-bare", false, REG_SZ, WideBytes(u"ab", false), 6},
        {"wide-odd", false, REG_SZ, std::string("abc", 3), 6},
        {"raw", true, REG_BINARY, "abcd", 4},
        {"kilo", true, REG_SZ, std::string(1024, 'k'), 1025},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WString wideName = Utf8ToUtf16(c.name);
        ASSERT_EQ(c.narrow ? RegSetValueExA(key_, c.name, c.type, c.data.data(),
                                            static_cast<uint32_t>(c.data.size()))
                           : RegSetValueExW(key_, wideName, c.type, c.data.data(),
                                            static_cast<uint32_t>(c.data.size())),
                  ERROR_SUCCESS);
        // One lambda runs the same checks through the narrow or the wide query, as the row says.
        auto query = [&](void* data, uint32_t* size) {
            return c.narrow ? RegQueryValueExA(key_, c.name, nullptr, data, size)
                            : RegQueryValueExW(key_, wideName, nullptr, data, size);
        };
        uint32_t size = 0;
        // A null buffer answers success, not ERROR_MORE_DATA, and reports the size a read needs.
        ASSERT_EQ(query(nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(size, c.needed);

        std::string buffer(c.needed + 8, 'x');
        // One byte short: "bare" gets room for "abcd" but not its terminator, so the answer is
        // still ERROR_MORE_DATA with size set to 5.
        size = c.needed - 1;
        EXPECT_EQ(query(buffer.data(), &size), ERROR_MORE_DATA);
        EXPECT_EQ(size, c.needed);
        // The short read writes nothing at all, not even a partial copy.
        EXPECT_EQ(buffer, std::string(c.needed + 8, 'x'));  // untouched

        size = c.needed;
        EXPECT_EQ(query(buffer.data(), &size), ERROR_SUCCESS);
        // With exactly the needed room the reported size excludes the added terminator: "bare"
        // reports 4 after needing 5.
        EXPECT_EQ(size, c.data.size());
        EXPECT_EQ(buffer.compare(0, c.data.size(), c.data), 0);
        // buffer[needed] is the first byte outside the room given; the 8 spare fill bytes guard
        // it.
        EXPECT_EQ(buffer[c.needed], 'x');  // nothing past the buffer
    }
    // A data pointer without a size pointer is rejected; the test expects the call to fail before
    // using the pointer.
    EXPECT_EQ(RegQueryValueExA(key_, "bare", nullptr, reinterpret_cast<void*>(8), nullptr),
              ERROR_INVALID_PARAMETER);
    // A missing value is reported as not found even with every out-pointer null.
    EXPECT_EQ(RegQueryValueExA(key_, "missing", nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, NarrowCallsSpeakTheAnsiCodePageAndWideOnesUtf16) {
    const std::string ansiKey = Utf8ToAnsi("媒体中心");
    const std::string ansiText = Utf8ToAnsi("C:\\程序\\Vextora媒体中心");
    // If the ANSI code page were UTF-8 the conversion would change nothing and the test would
    // prove nothing, so it stops here.
    ASSERT_NE(ansiText, "C:\\程序\\Vextora媒体中心");  // really a narrow code page here
    HKey sub;
    ASSERT_EQ(RegCreateKeyExA(key_, ansiKey, KEY_ALL_ACCESS, &sub), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(sub, ansiKey, REG_SZ, ansiText.data(),
                             static_cast<uint32_t>(ansiText.size())),
              ERROR_SUCCESS);

    // Stored and read back as UTF-16, without a terminator, under UTF-16 names.
    HKey wide;
    // The key made through ANSI bytes is found by its UTF-16 name, so names are converted on the
    // way in.
    ASSERT_EQ(RegOpenKeyExW(key_, u"媒体中心", KEY_READ, &wide), ERROR_SUCCESS);
    char16_t units[64] = {};
    uint32_t size = sizeof(units);
    ASSERT_EQ(RegQueryValueExW(wide, u"媒体中心", nullptr, units, &size), ERROR_SUCCESS);
    // size counts bytes, so halving gives UTF-16 units; the reported size does not include a
    // terminator.
    EXPECT_EQ(WString(units, size / 2), u"C:\\程序\\Vextora媒体中心");

    // And back to the same narrow bytes.
    char narrow[64];
    size = sizeof(narrow);
    // Read back through the narrow call, the value converts to the same ANSI bytes that were set.
    ASSERT_EQ(RegQueryValueExA(sub, ansiKey, nullptr, narrow, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::string(narrow, size), ansiText);

    // A wide value read through a narrow call.
    const std::u16string text = u"数据";
    // The handle opened with KEY_READ refuses writes; the same key through the KEY_ALL_ACCESS
    // handle accepts them. Four bytes are two units, with no terminator.
    ASSERT_EQ(RegSetValueExW(wide, u"w", REG_SZ, text.data(), 4), ERROR_ACCESS_DENIED);
    ASSERT_EQ(RegSetValueExW(sub, u"w", REG_SZ, text.data(), 4), ERROR_SUCCESS);
    size = sizeof(narrow);
    // A value written wide comes out of a narrow query converted to the ANSI code page.
    ASSERT_EQ(RegQueryValueExA(sub, "w", nullptr, narrow, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::string(narrow, size), Utf8ToAnsi("数据"));
    // Both handles refer to the same key and each is closed on its own.
    RegCloseKey(wide);
    RegCloseKey(sub);
}

TEST_F(RegistryTest, KeysAndValueNamesIgnoreCaseAndTheEmptyNameIsTheDefault) {
    HKey created;
    uint32_t disposition = 0;
    // The intermediate "Alpha" is created along the way, and the disposition reports a new key.
    ASSERT_EQ(RegCreateKeyExA(key_, "Alpha\\Beta", KEY_ALL_ACCESS, &created, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    // The empty name addresses the key's default value.
    ASSERT_EQ(RegSetValueExA(created, "", REG_SZ, "default", 7), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(created, "Name", REG_SZ, "one", 3), ERROR_SUCCESS);
    // "NAME" matches "Name" ignoring case, so this replaces the data of the same value.
    ASSERT_EQ(RegSetValueExA(created, "NAME", REG_SZ, "two", 3), ERROR_SUCCESS);

    HKey again;
    // Case is ignored but accents are not, so this creates a sibling "béta"; the trailing
    // backslash is accepted.
    ASSERT_EQ(RegCreateKeyExW(key_, u"ALPHA\\béta\\", KEY_ALL_ACCESS, &again, &disposition),
              ERROR_SUCCESS);  // a new key "béta": é is not e
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegCloseKey(again);
    // This finds the original "Beta" key, so the lookup of "name" gives "two".
    ASSERT_EQ(RegOpenKeyExW(key_, u"alpha\\BETA\\", KEY_READ, &again), ERROR_SUCCESS);
    char text[16];
    uint32_t size = sizeof(text);
    ASSERT_EQ(RegQueryValueExA(again, "name", nullptr, text, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::string(text, size), "two");
    size = sizeof(text);
    ASSERT_EQ(RegQueryValueExA(again, "", nullptr, text, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::string(text, size), "default");
    std::string name;
    // Index 1 is "Name" and index 2 is past the end, so the key holds exactly two values: the
    // default and "Name".
    ASSERT_EQ(RegEnumValueA(again, 1, &name, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(name, "Name");  // the first spelling stays
    EXPECT_EQ(RegEnumValueA(again, 2, &name, nullptr), ERROR_NO_MORE_ITEMS);

    // Case folding reaches beyond ASCII: "BÉTA" opens "béta".
    EXPECT_EQ(RegOpenKeyExW(key_, u"Alpha\\BÉTA", KEY_READ, &again), ERROR_SUCCESS);
    std::vector<std::string> names;
    HKey alpha;
    ASSERT_EQ(RegOpenKeyExA(key_, "alpha", KEY_READ, &alpha), ERROR_SUCCESS);
    for (uint32_t i = 0; RegEnumKeyExA(alpha, i, &name) == ERROR_SUCCESS; ++i) {
        // Enumeration gives ANSI bytes, converted to UTF-8 to compare with the literals.
        names.push_back(AnsiToUtf8(name));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Beta", "béta"}));

    struct BadPath {
        const char* path;
        LStatus status;
    };
    // A leading separator and an empty component are malformed paths, unlike a well-formed path
    // that does not exist.
    const BadPath bad[] = {{"\\Alpha", ERROR_BAD_PATHNAME},
                           {"Alpha\\\\Beta", ERROR_BAD_PATHNAME},
                           {"Gamma", ERROR_FILE_NOT_FOUND}};
    for (const BadPath& b : bad) {
        EXPECT_EQ(RegOpenKeyExA(key_, b.path, KEY_READ, &again), b.status) << b.path;
    }
    // A single key name of 256 units is rejected as a parameter error.
    EXPECT_EQ(RegCreateKeyExW(key_, WString(256, u'k'), KEY_READ, &again), ERROR_INVALID_PARAMETER);
    RegCloseKey(alpha);
    RegCloseKey(created);
}

TEST_F(RegistryTest, HandlesRightsAndDeletion) {
    HKey child;
    ASSERT_EQ(RegCreateKeyExA(key_, "Parent\\Child", KEY_ALL_ACCESS, &child), ERROR_SUCCESS);
    HKey readOnly;
    // A KEY_READ handle can neither set values nor create subkeys.
    ASSERT_EQ(RegOpenKeyExA(key_, "Parent", KEY_READ, &readOnly), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(readOnly, "v", REG_SZ, "x", 1), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCreateKeyExA(readOnly, "New", KEY_READ, &child), ERROR_ACCESS_DENIED);
    HKey writeOnly;
    // KEY_SET_VALUE alone lets a handle write values but not query them.
    ASSERT_EQ(RegOpenKeyExA(key_, "Parent", KEY_SET_VALUE, &writeOnly), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(writeOnly, "v", REG_SZ, "x", 1), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExA(writeOnly, "v", nullptr, nullptr, nullptr), ERROR_ACCESS_DENIED);

    // A key with subkeys stays; the tree call takes it all.
    EXPECT_EQ(RegDeleteKeyA(key_, "Parent"), ERROR_ACCESS_DENIED);
    // The leaf deletes; deleting it again finds nothing.
    EXPECT_EQ(RegDeleteKeyA(key_, "Parent\\Child"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(key_, "Parent\\Child"), ERROR_FILE_NOT_FOUND);
    // The handle still open on the deleted key answers ERROR_KEY_DELETED rather than working on
    // stale data.
    EXPECT_EQ(RegQueryValueExA(child, "", nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    ASSERT_EQ(RegCreateKeyExA(key_, "Parent\\A\\B", KEY_ALL_ACCESS, &child), ERROR_SUCCESS);
    // The tree call removes "Parent" with "A" and "B" under it.
    EXPECT_EQ(RegDeleteTreeA(key_, "Parent"), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExA(key_, "Parent", KEY_READ, &child), ERROR_FILE_NOT_FOUND);
    // The write-only handle on "Parent" now also reports a deleted key.
    EXPECT_EQ(RegSetValueExA(writeOnly, "v", REG_SZ, "x", 1), ERROR_KEY_DELETED);

    // Closed handles are refused; roots cannot be deleted.
    EXPECT_EQ(RegCloseKey(readOnly), ERROR_SUCCESS);
    // A second close and any later use of a closed handle give ERROR_INVALID_HANDLE.
    EXPECT_EQ(RegCloseKey(readOnly), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExA(readOnly, "v", nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
    // An empty subkey names the root itself, and neither delete call may remove a root.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, ""), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);
}

TEST(Registry, ClassesRootIsTheMachinesSoftwareClasses) {
    HKey missing;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "Glintreg", KEY_READ, &missing),
              ERROR_FILE_NOT_FOUND);
    // A failed lookup creates no hive file.
    EXPECT_FALSE(fs::exists(MachineHive()));  // reading made no file

    // The root key of the classes view takes a default value like any other key.
    ASSERT_EQ(RegSetValueExA(HKEY_CLASSES_ROOT, "", REG_SZ, "root", 4), ERROR_SUCCESS);
    HKey key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "Zorbiant.QMX", KEY_WRITE, &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "", REG_EXPAND_SZ, "C:\\q.dll", 8), ERROR_SUCCESS);
    RegCloseKey(key);

    HKey machine;
    // The key created through HKEY_CLASSES_ROOT is found under HKEY_LOCAL_MACHINE, with different
    // letter case in both path parts.
    ASSERT_EQ(
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Classes\\zorbiant.qmx", KEY_READ, &machine),
        ERROR_SUCCESS);
    char text[16];
    uint32_t size = sizeof(text);
    uint32_t type = 0;
    ASSERT_EQ(RegQueryValueExA(machine, "", &type, text, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_EXPAND_SZ);
    EXPECT_EQ(std::string(text, size), "C:\\q.dll");
    std::string name;
    ASSERT_EQ(RegEnumKeyExA(HKEY_LOCAL_MACHINE, 0, &name), ERROR_SUCCESS);
    // The spellings "SOFTWARE" and "Classes" come from the registry itself, not from the caller,
    // who wrote "Software" above.
    EXPECT_EQ(name, "SOFTWARE");
    HKey software;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", KEY_READ, &software), ERROR_SUCCESS);
    ASSERT_EQ(RegEnumKeyExA(software, 0, &name), ERROR_SUCCESS);
    EXPECT_EQ(name, "Classes");
    RegCloseKey(software);
    RegCloseKey(machine);
}

TEST(Registry, TwoProcessesSettingValuesAtOnceLoseNone) {
    constexpr int kPerWriter = 40;
    HKey key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Race", KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    uint32_t dummy = 0;
    // "mine" exists before the writers start and is the +1 in the count below.
    ASSERT_EQ(RegSetValueExA(key, "mine", REG_DWORD, &dummy, 4), ERROR_SUCCESS);

    const fs::path writer =
        fs::read_symlink("/proc/self/exe").parent_path() / "vxt_registry_writer";
    std::vector<ProcessId> writers;
    for (const char* prefix : {"a", "b"}) {
        StartOptions options;
        options.program = writer.string();
        // Parameters are the key path, a prefix and a count; the check below expects each writer
        // to leave names prefix0 to prefix39.
        options.parameters =
            std::string("Software\\Race ") + prefix + " " + std::to_string(kPerWriter);
        const StartResult started = StartProcess(options);
        ASSERT_TRUE(started) << "errno " << started.error;
        writers.push_back(started.pid);
    }
    // This process writes meanwhile too.
    for (int i = 0; i < kPerWriter; ++i) {
        const uint32_t data = static_cast<uint32_t>(i);
        ASSERT_EQ(RegSetValueExA(key, "c" + std::to_string(i), REG_DWORD, &data, 4), ERROR_SUCCESS);
    }
    for (ProcessId pid : writers) {
        // Each writer must exit with code 0 within the time-out.
        EXPECT_EQ(WaitForProcessExit(pid, 60000), std::optional<int>(0));
    }

    std::set<std::string> names;
    std::string name;
    for (uint32_t i = 0; RegEnumValueA(key, i, &name, nullptr) == ERROR_SUCCESS; ++i) {
        names.insert(name);
    }
    // The set holds names once each, so 3 * 40 + 1 = 121 means no write was lost.
    EXPECT_EQ(names.size(), 3u * kPerWriter + 1);
    for (const char* prefix : {"a", "b", "c"}) {
        for (int i = 0; i < kPerWriter; ++i) {
            EXPECT_EQ(names.count(prefix + std::to_string(i)), 1u) << prefix << i;
        }
    }
    RegCloseKey(key);
}

TEST(Registry, EachSystemRootHasItsOwnHives) {
    const vxt_test::SavedEnvironment environment{"VXT_ROOT"};
    const std::string first = std::getenv("VXT_ROOT");
    const std::string second = first + "/other-root";
    fs::create_directories(second);
    // Any failure reads as "(none)"; 8 bytes hold the longest value, "second", with room to spare.
    auto read = [](HKey root) {
        char text[8];
        uint32_t size = sizeof(text);
        return RegQueryValueExA(root, "root", nullptr, text, &size) == ERROR_SUCCESS
                   ? std::string(text, size)
                   : std::string("(none)");
    };
    for (HKey root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        // Both the machine and the user hive of the first root get a value.
        ASSERT_EQ(RegSetValueExA(root, "root", REG_SZ, "first", 5), ERROR_SUCCESS);
    }

    setenv("VXT_ROOT", second.c_str(), 1);
    // rfind at position 0 returning 0 means the hive path now starts with the second root.
    EXPECT_EQ(MachineHive().string().rfind(second, 0), 0u);
    for (HKey root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        // The second root starts with empty hives, so neither value is visible.
        EXPECT_EQ(read(root), "(none)");
        ASSERT_EQ(RegSetValueExA(root, "root", REG_SZ, "second", 6), ERROR_SUCCESS);
    }
    // The first write under the second root creates its machine hive file.
    EXPECT_TRUE(fs::exists(MachineHive()));

    setenv("VXT_ROOT", first.c_str(), 1);
    for (HKey root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        // Back in the first root, its values are untouched by the writes under the second.
        EXPECT_EQ(read(root), "first");
    }
}

TEST(Registry, ADamagedHiveFailsCleanlyAndIsNeverOverwritten) {
    HKey key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kept", KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "v", REG_SZ, "value", 5), ERROR_SUCCESS);
    RegCloseKey(key);
    const std::string good = ReadBytes(MachineHive());
    // The good hive must be large enough for the damages below, which index near its start and
    // end.
    ASSERT_GT(good.size(), 24u);

    std::string flipped = good;
    // Flipping one bit three bytes from the end changes the stored value's data, per the comment.
    flipped[flipped.size() - 3] ^= 0x20;  // inside the value's data
    std::string badMagic = good;
    badMagic[0] = 'X';
    const struct {
        const char* name;
        std::string bytes;
    } damages[] = {
        {"truncated", good.substr(0, good.size() - 1)},
        {"flipped", flipped},
        {"bad magic", badMagic},
        {"empty", ""},
        {"trailing", good + "x"},
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.name);
        // Each damage is put in place the same way a writer would put a hive in place.
        ReplaceFile(MachineHive(), damage.bytes);
        EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kept", KEY_READ, &key), ERROR_BADDB);
        // HKEY_CLASSES_ROOT reads the machine hive too, so it fails the same way.
        EXPECT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "New", KEY_ALL_ACCESS, &key), ERROR_BADDB);
        EXPECT_EQ(RegSetValueExA(HKEY_LOCAL_MACHINE, "v", REG_SZ, "x", 1), ERROR_BADDB);
        // The failed write left the damaged bytes exactly as they were.
        EXPECT_EQ(ReadBytes(MachineHive()), damage.bytes);
        // The user's hive is another file and still works.
        EXPECT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "v", REG_SZ, "x", 1), ERROR_SUCCESS);
    }
    // A FIFO in the hive's place (no writer) is refused at once, not waited on.
    fs::remove(MachineHive());
    // Opening a FIFO with no writer could block; the lookup must give ERROR_BADDB at once instead.
    ASSERT_EQ(mkfifo(MachineHive().c_str(), 0600), 0);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kept", KEY_READ, &key), ERROR_BADDB);
    fs::remove(MachineHive());
    // Mended, it is read again.
    ReplaceFile(MachineHive(), good);
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kept", KEY_READ, &key), ERROR_SUCCESS);
    char text[8];
    uint32_t size = sizeof(text);
    EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, text, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::string(text, size), "value");
    RegCloseKey(key);
}

}  // namespace
