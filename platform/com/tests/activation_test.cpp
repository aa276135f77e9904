// Activation through the classes root, against the probe's own
// registration: ids to objects, and the server library's lifetime.
#include <dlfcn.h>

#include "platform/com/server.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "probe_fixture.h"

using namespace plat;
using namespace plat::com;

namespace {

using ActivationTest = probe::ProbeTest;

// Asks the loader whether the probe library is already mapped without loading it: with
// RTLD_NOLOAD, dlopen returns a handle only for a library that is already present. That handle
// holds a reference, and dlclose gives it back, so the check leaves the library's load count as it
// found it.
bool ProbeLoaded() {
    void* handle = dlopen(fs::Native(probe::ProbePath()).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) {
        dlclose(handle);
    }
    return handle != nullptr;
}

// Reads the unnamed default value of a key under the classes root. The two marker strings tell a
// key that does not exist apart from a key with no default value, so a test can compare either
// case directly with EXPECT_EQ. The buffer is zero-filled, so the string built from it ends at the
// first zero byte.
std::string ReadDefault(const std::string& key) {
    HKey h;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key, KEY_READ, &h) != ERROR_SUCCESS) {
        return "<missing>";
    }
    char buffer[512] = {};
    uint32_t size = sizeof buffer;
    const LStatus status = RegQueryValueExA(h, "", nullptr, buffer, &size);
    // The key is closed before the status is examined, so it is released on both the success and
    // the failure path.
    RegCloseKey(h);
    return status == ERROR_SUCCESS ? std::string(buffer) : "<no value>";
}

// The fixture has registered the probe, so the class key, both ProgID keys and the windowed
// class's status key are present first. Unregistering must then remove the class key and the
// versioned ProgID key.
TEST_F(ActivationTest, RegistrationWritesTheClassKeysAndUnregistrationRemovesThem) {
    const std::string clsid = GuidToString(probe::kObjectClsid);
    EXPECT_EQ(clsid, "{6B1D0C1E-2F3A-4B5C-9D8E-7F6A5B4C3D21}");
    EXPECT_EQ(ReadDefault("CLSID\\" + clsid + "\\InprocServer32"), probe::ProbePath());
    EXPECT_EQ(ReadDefault("ComProbe.Object.1\\CLSID"), clsid);
    EXPECT_EQ(ReadDefault("ComProbe.Object\\CurVer"), "ComProbe.Object.1");
    EXPECT_EQ(ReadDefault("CLSID\\" + GuidToString(probe::kWindowedClsid) + "\\MiscStatus"),
              "131328");  // SETCLIENTSITEFIRST | ACTIVATEWHENVISIBLE

    ASSERT_EQ(probe::CallProbeExport("DllUnregisterServer"), S_OK);
    EXPECT_EQ(ReadDefault("CLSID\\" + clsid), "<missing>");
    EXPECT_EQ(ReadDefault("ComProbe.Object.1"), "<missing>");
    Clsid found;
    // With the keys gone, the version-independent id no longer resolves either.
    EXPECT_EQ(CLSIDFromProgIDA("ComProbe.Object", &found), CO_E_CLASSSTRING);
}

TEST_F(ActivationTest, ProgIdsAndTextsGiveClassIds) {
    struct Case {
        std::u16string text;
        bool progId;
        HResult expected;
    };
    // ProgIDs match in any letter case. A class id string must carry braces and only hex digits.
    // The empty text is answered as an unknown ProgID.
    const Case cases[] = {
        {u"ComProbe.Object.1", true, S_OK},
        {u"comprobe.object", true, S_OK},  // independent id, through CurVer; any case
        {u"ComProbe.Nothing", true, CO_E_CLASSSTRING},
        {u"", true, CO_E_CLASSSTRING},
        {u"{6B1D0C1E-2F3A-4B5C-9D8E-7F6A5B4C3D21}", false, S_OK},
        {u"6B1D0C1E-2F3A-4B5C-9D8E-7F6A5B4C3D21", false, CO_E_CLASSSTRING},  // no braces
        {u"{6B1D0C1E-2F3A-4B5C-9D8E-7F6A5B4C3DZ1}", false, CO_E_CLASSSTRING},
    };
    for (const Case& c : cases) {
        Clsid clsid;
        const HResult hr =
            c.progId ? CLSIDFromProgID(c.text, &clsid) : CLSIDFromString(c.text, &clsid);
        EXPECT_EQ(hr, c.expected) << Utf16ToUtf8(c.text);
        // Only a successful lookup is expected to fill clsid, so it is compared only then, and
        // every success must name the probe's object class.
        if (hr == S_OK) {
            EXPECT_EQ(clsid, probe::kObjectClsid) << Utf16ToUtf8(c.text);
        }
    }
}

TEST_F(ActivationTest, TheLibraryLoadsOnceStaysWhileAnObjectLivesAndIsFreedAfter) {
    CoFreeUnusedLibraries();  // what earlier cases of this process loaded and left unused
    // Starting from an unloaded library means the checks below reflect loading done by this test
    // alone.
    ASSERT_FALSE(ProbeLoaded());
    ComPtr<IDispatch> first = NewObject();
    ComPtr<IDispatch> second = NewObject();
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(ProbeLoaded());
    // Two live objects share one loaded server: the second creation reuses the mapped library and
    // does not add to the count.
    EXPECT_EQ(LoadedServerCount(), 1u);

    first.Reset();
    // Freeing unused libraries must leave the library loaded while the second object still holds
    // it.
    CoFreeUnusedLibraries();
    EXPECT_TRUE(ProbeLoaded()) << "an object still lives";
    second.Reset();
    CoFreeUnusedLibraries();
    EXPECT_FALSE(ProbeLoaded());
    EXPECT_EQ(LoadedServerCount(), 0u);

    // A held factory lock keeps it too.
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(probe::kObjectClsid, CLSCTX_INPROC_SERVER, IClassFactory::kIid,
                               factory.PutVoid()),
              S_OK);
    // A lock keeps the library loaded even after the factory is released and no object exists,
    // until a matching unlock.
    factory->LockServer(true);
    factory.Reset();
    CoFreeUnusedLibraries();
    EXPECT_TRUE(ProbeLoaded());
    // Unlocked, it goes.
    ASSERT_EQ(CoGetClassObject(probe::kObjectClsid, CLSCTX_INPROC_SERVER, IClassFactory::kIid,
                               factory.PutVoid()),
              S_OK);
    // The unlock goes through a second factory pointer, so the lock belongs to the loaded server
    // and not to the factory object that took it.
    factory->LockServer(false);
    factory.Reset();
    CoFreeUnusedLibraries();
    EXPECT_FALSE(ProbeLoaded());
}

// Each way creation can fail has its own code: an unregistered class, a registered class whose
// library path is absent, aggregation the class refuses, a context it is not registered for, and
// an interface its factory lacks.
TEST_F(ActivationTest, ClassesThatCannotBeCreatedAnswerTheirCodes) {
    const Clsid unknown = MakeGuid("{00000000-1111-2222-3333-444444444444}");
    ComPtr<IUnknown> object;
    EXPECT_EQ(CoCreateInstance(unknown, &object), REGDB_E_CLASSNOTREG);

    // Registered, but its library is gone.
    probe::RegisterOrphanClass(unknown, "C:\\Program Files\\Nobody\\Missing.dll");
    EXPECT_EQ(CoCreateInstance(unknown, &object), CO_E_DLLNOTFOUND);

    // A non-null outer unknown requests aggregation, which the probe's class refuses with its own
    // code.
    EXPECT_EQ(CoCreateInstance(probe::kObjectClsid, reinterpret_cast<IUnknown*>(1),
                               CLSCTX_INPROC_SERVER, IUnknown::kIid, object.PutVoid()),
              CLASS_E_NOAGGREGATION);
    // The probe is expected to answer only as an in-process server, so asking for a local server
    // finds no registration.
    EXPECT_EQ(CoCreateInstance(probe::kObjectClsid, nullptr, CLSCTX_LOCAL_SERVER, IUnknown::kIid,
                               object.PutVoid()),
              REGDB_E_CLASSNOTREG);
    ComPtr<IClassFactory> factory;
    EXPECT_EQ(
        CoGetClassObject(probe::kObjectClsid, CLSCTX_INPROC_SERVER,
                         MakeGuid("{00000000-0000-0000-0000-0000000000AA}"), factory.PutVoid()),
        E_NOINTERFACE);

    CoUninitialize();
    // Once the thread is uninitialized, creation fails with the not-initialized code. Initializing
    // again afterwards puts the thread back in the state the fixture left it in.
    EXPECT_EQ(CoCreateInstance(probe::kObjectClsid, &object), CO_E_NOTINITIALIZED);
    ASSERT_EQ(CoInitialize(), S_OK);
}

// This is a plain test, not the fixture, so the thread starts uninitialized. A second start of the
// same kind answers S_FALSE and adds to the count. A start of the other kind is refused.
TEST(Apartment, StartsAreCountedPerThreadWithTheirKind) {
    EXPECT_EQ(CurrentApartment(), std::nullopt);
    EXPECT_EQ(CoInitializeEx(COINIT_APARTMENTTHREADED), S_OK);
    EXPECT_EQ(CoInitialize(), S_FALSE);
    EXPECT_EQ(CoInitializeEx(COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    EXPECT_EQ(CurrentApartment(), Apartment::SingleThreaded);
    // The refused mode change was not counted, so two CoUninitialize calls balance the two
    // accepted starts.
    CoUninitialize();
    EXPECT_TRUE(IsComInitialized());
    CoUninitialize();
    EXPECT_FALSE(IsComInitialized());
    // Once the count is back to zero, the thread may start again in the other kind.
    EXPECT_EQ(CoInitializeEx(COINIT_MULTITHREADED), S_OK);
    EXPECT_EQ(CurrentApartment(), Apartment::MultiThreaded);
    CoUninitialize();
}

}  // namespace
