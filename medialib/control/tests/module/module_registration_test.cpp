// Reelbox.OCX registers itself in a fresh root: the player package's
// settings line, the class and type-library keys, the failure of a type
// library that cannot be registered, and the answer to "can unload".
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "mlc/reelbox_ids.h"
#include "platform/com/activation.h"
#include "platform/com/apartment.h"
#include "platform/com/type_library.h"
#include "platform/com/unknown.h"
#include "platform/folders.h"
#include "platform/library.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/registry.h"

using namespace plat;
using namespace plat::com;

namespace {

// The test binary's folder, up to and including its last backslash, plus Reelbox.OCX; with no
// backslash, npos + 1 is 0 and the result is just the file name.
std::string OcxPath() {
    const std::string self = GetModuleFileNameA();
    return self.substr(0, self.find_last_of('\\') + 1) + "Reelbox.OCX";
}

// Where the module writes its line: the vendor's folder in application data.
std::u16string ModuleInfoFile() {
    return GetAppDataFolderW() + u"\\zorbiant\\" + reelbox::kModuleInfoFile;
}

// Reads the module's key from its section in the settings file, with "" as the default and room
// for 1024 characters.
std::u16string ModuleInfoLine() {
    char16_t line[1024] = {};
    GetPrivateProfileStringW(reelbox::kModuleInfoSection, reelbox::kModuleInfoKey, u"", line, 1024,
                             ModuleInfoFile().c_str());
    return line;
}

// Reads the named value under an HKEY_CLASSES_ROOT key; the empty name reads the key's default
// value. Returns nullopt when either the key or the value is missing.
std::optional<std::string> DefaultText(const std::string& key, const char* name = "") {
    HKey handle;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key, KEY_READ, &handle) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    char16_t buffer[600] = {};
    uint32_t size = sizeof buffer;
    uint32_t type = 0;
    const LStatus status = RegQueryValueExW(handle, Utf8ToUtf16(name), &type, buffer, &size);
    RegCloseKey(handle);
    if (status != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return Utf16ToUtf8(buffer);
}

bool KeyExists(const std::string& key) {
    HKey handle;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key, KEY_READ, &handle) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(handle);
    return true;
}

// The module, loaded once per process however often it is freed, keeps the
// application-data folder it found first, as a real process keeps its one
// folder: the cases share one system root, and each starts without the
// settings line.
class ModuleRegistration : public ::testing::Test {
protected:
    // The temporary root is set in VXT_SYSTEM_ROOT before any case loads the module, so the folder
    // the module keeps lies inside it; TearDownTestSuite removes it and ignores errors.
    static void SetUpTestSuite() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vxt-registration-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        systemRoot_ = pattern;
        setenv("VXT_SYSTEM_ROOT", systemRoot_.c_str(), 1);
    }
    static void TearDownTestSuite() {
        unsetenv("VXT_SYSTEM_ROOT");
        std::error_code ignored;
        std::filesystem::remove_all(systemRoot_, ignored);
    }
    // Removes the settings file before loading the module, so every case starts without the line.
    void SetUp() override {
        if (const auto file = ToNativePathW(ModuleInfoFile())) {
            std::error_code ignored;
            std::filesystem::remove(*file, ignored);
        }
        ASSERT_EQ(CoInitialize(), S_OK);
        library_ = LoadLibrary(OcxPath());
        ASSERT_NE(library_, nullptr) << LastLibraryError();
    }
    // The typelib failure switch is unset so it cannot reach the next case; the library is freed
    // before COM is uninitialized.
    void TearDown() override {
        unsetenv("VXT_TYPELIB_REGISTRATION");
        FreeLibrary(library_);
        CoUninitialize();
    }
    // Casts the named export to F; GetProcAddress yields null for a missing name.
    template <typename F>
    F Export(const char* name) {
        return reinterpret_cast<F>(GetProcAddress(library_, name));
    }

    LibraryHandle library_ = nullptr;
    static inline std::string systemRoot_;
};

// The settings line is the class id, a hyphen and the OCX's full path.
TEST_F(ModuleRegistration, RegisteringWritesTheSettingsLineAndTheKeysAndUnregisteringKeepsTheLine) {
    ASSERT_EQ(Export<DllRegisterServerFunction>("DllRegisterServer")(), S_OK);

    const std::u16string line = ModuleInfoLine();
    const std::u16string expected =
        u"{0C921ABA-8602-4588-9157-1AAAD9396180}-" + Utf8ToUtf16(OcxPath());
    EXPECT_EQ(line, expected);

    const std::string clsid = "CLSID\\{0C921ABA-8602-4588-9157-1AAAD9396180}";
    EXPECT_EQ(DefaultText(clsid), "Reelbox Control");
    EXPECT_EQ(DefaultText(clsid + "\\ProgID"), "REELBOX.ReelboxCtrl.1");
    EXPECT_EQ(DefaultText(clsid + "\\MiscStatus"), "131473");  // 0x20191
    EXPECT_EQ(DefaultText(clsid + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(DefaultText(clsid + "\\TypeLib"), "{39A4D48D-0B87-41CA-A42D-78019F6A3C14}");
    EXPECT_EQ(DefaultText(clsid + "\\Version"), "1.0");
    // The class carries a Control key and no Insertable key.
    EXPECT_TRUE(KeyExists(clsid + "\\Control"));
    EXPECT_FALSE(KeyExists(clsid + "\\Insertable"));
    EXPECT_EQ(DefaultText("REELBOX.ReelboxPropPage.1\\CLSID"),
              "{C368CF95-9886-458A-B3F3-AA15F561C9E2}");
    const std::string typeLib = "TypeLib\\{39A4D48D-0B87-41CA-A42D-78019F6A3C14}\\1.0";
    EXPECT_EQ(DefaultText(typeLib), "Reelbox ActiveX Control module");
    EXPECT_TRUE(DefaultText(typeLib + "\\409\\win32"));
    EXPECT_EQ(DefaultText("Interface\\{F27E175E-4118-4098-A6F7-4B40C7321B77}"), "_DReelbox");
    EXPECT_EQ(DefaultText("Interface\\{30C35170-EF87-4227-8454-ECA14F23904C}\\TypeLib"),
              "{39A4D48D-0B87-41CA-A42D-78019F6A3C14}");

    // DllUnregisterServer has the same signature, so it is called through the same function type.
    // The keys go away, but the settings line stays.
    ASSERT_EQ(Export<DllRegisterServerFunction>("DllUnregisterServer")(), S_OK);
    EXPECT_FALSE(KeyExists(clsid));
    EXPECT_FALSE(KeyExists("REELBOX.ReelboxCtrl.1"));
    EXPECT_FALSE(KeyExists("TypeLib\\{39A4D48D-0B87-41CA-A42D-78019F6A3C14}"));
    EXPECT_FALSE(KeyExists("Interface\\{F27E175E-4118-4098-A6F7-4B40C7321B77}"));
    EXPECT_EQ(ModuleInfoLine(), expected) << "the settings line stays";
}

// With the switch set, registration returns SELFREG_E_TYPELIB. The settings line is written before
// the failure, and no class key is written after it.
TEST_F(ModuleRegistration, ATypeLibraryThatCannotBeRegisteredFailsAfterTheSettingsLine) {
    setenv("VXT_TYPELIB_REGISTRATION", "fail", 1);
    EXPECT_EQ(Export<DllRegisterServerFunction>("DllRegisterServer")(), SELFREG_E_TYPELIB);
    EXPECT_FALSE(ModuleInfoLine().empty());
    EXPECT_FALSE(KeyExists("CLSID\\{0C921ABA-8602-4588-9157-1AAAD9396180}"))
        << "no class is registered after the type library failed";
}

// Unloading is allowed at first, refused while a factory or a control is alive, and allowed again
// once both are released. A type-library id asked for as a class gives CLASS_E_CLASSNOTAVAILABLE.
TEST_F(ModuleRegistration, TheModuleCanUnloadOnlyWithoutLiveControlsAndLocks) {
    auto canUnload = Export<DllCanUnloadNowFunction>("DllCanUnloadNow");
    auto getClass = Export<DllGetClassObjectFunction>("DllGetClassObject");
    EXPECT_EQ(canUnload(), S_OK);

    IClassFactory* factory = nullptr;
    ASSERT_EQ(
        getClass(reelbox::kControlClsid, IClassFactory::kIid, reinterpret_cast<void**>(&factory)),
        S_OK);
    EXPECT_EQ(canUnload(), S_FALSE) << "a factory handed out holds the module";
    IUnknown* control = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IUnknown::kIid, reinterpret_cast<void**>(&control)),
              S_OK);
    factory->Release();
    EXPECT_EQ(canUnload(), S_FALSE) << "a live control holds the module";
    control->Release();
    EXPECT_EQ(canUnload(), S_OK);

    IUnknown* none = nullptr;
    EXPECT_EQ(getClass(reelbox::kTypeLibId, IClassFactory::kIid, reinterpret_cast<void**>(&none)),
              CLASS_E_CLASSNOTAVAILABLE);
}

// One library line with a braced id, a numeric version, a number and two quoted strings is
// accepted. Empty text, a lone dispinterface line, a bad id, a version that is not a number, an
// unclosed quote and an unknown trailing line are each refused.
TEST(TypeLibText, MalformedDescriptionsAreRefused) {
    EXPECT_TRUE(
        ParseTypeLibText("library {39A4D48D-0B87-41CA-A42D-78019F6A3C14} 1.0 0 \"a\" \"b\"\n"));
    for (const char* text : {
             "",
             "dispinterface {F27E175E-4118-4098-A6F7-4B40C7321B77} x \"y\"\n",
             "library {bad} 1.0 0 \"a\" \"b\"\n",
             "library {39A4D48D-0B87-41CA-A42D-78019F6A3C14} one 0 \"a\" \"b\"\n",
             "library {39A4D48D-0B87-41CA-A42D-78019F6A3C14} 1.0 0 \"a\n",
             "library {39A4D48D-0B87-41CA-A42D-78019F6A3C14} 1.0 0 \"a\" \"b\"\nfoo\n",
         }) {
        EXPECT_FALSE(ParseTypeLibText(text)) << text;
    }
}

}  // namespace
