// Test equipment: an image decoder component under the class the skin image
// asks for. Its image objects record every call in one log the tests read
// (FakeDecoderLog), report 40 x 30 pixels and draw a solid green rectangle;
// FakeDecoderFailLoads makes their loads fail.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "mls/skin/image_decoder.h"
#include "platform/com/object.h"
#include "platform/com/server.h"
#include "platform/framework/fw_dc.h"
#include "platform/ui/gdi.h"

using namespace plat::com;
using plat::HResult;

namespace {

// One log shared by the factory and all its images; tests read it through FakeDecoderLog.
std::string g_log;
// Makes both LoadFile and LoadResource fail while set.
bool g_failLoads = false;
// Declared ahead because each object below holds a reference on the module.
ServerModule& Module();

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...) {
    // A line longer than 255 characters is cut short by vsnprintf, and each entry ends with a
    // newline.
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    g_log += line;
    g_log += '\n';
}

// The dispatch part of both interfaces: no names, no type information.
template <typename Base>
class NoDispatch : public ComObject<Base> {
public:
    // Reports no type information; the other dispatch calls all return E_NOTIMPL.
    HResult GetTypeInfoCount(uint32_t* count) override {
        *count = 0;
        return plat::S_OK;
    }
    HResult GetTypeInfo(uint32_t, uint32_t, void**) override { return plat::E_NOTIMPL; }
    HResult GetIDsOfNames(const Iid&, const char16_t**, uint32_t, uint32_t, DispId*) override {
        return plat::E_NOTIMPL;
    }
    HResult Invoke(DispId, const Iid&, uint32_t, uint16_t, DispParams*, Variant*, ExcepInfo*,
                   uint32_t*) override {
        return plat::E_NOTIMPL;
    }
    // Each object holds a ModuleReference on the single server module from its construction to its
    // destruction.
    ModuleReference reference_{Module()};
};

class FakeImage : public NoDispatch<ISkinDecodedImage> {
public:
    ~FakeImage() override { Log("image released"); }
    HResult LoadFile(BSTR path) override {
        std::string narrow;
        // Narrows the path for the log: characters below 0x80 are kept, others become '?', and a
        // null path logs an empty name.
        for (const char16_t* p = path; p != nullptr && *p != 0; ++p) {
            narrow += static_cast<char>(*p < 0x80 ? *p : '?');
        }
        Log("load file %s", narrow.c_str());
        return g_failLoads ? plat::E_FAIL : plat::S_OK;
    }
    // Every image reports the same fixed 40 by 30 size, whether it loaded or not.
    HResult GetSize(int32_t* width, int32_t* height) override {
        Log("size");
        *width = 40;
        *height = 30;
        return plat::S_OK;
    }
    HResult Draw(HDC hdc, int32_t x, int32_t y, int32_t width, int32_t height) override {
        Log("draw %d %d %d %d", x, y, width, height);
        // Fills in the DC's own coordinates, so a test finds the green rectangle exactly where it
        // asked for it.
        if (auto* dc = plat::fw::CDC::FromHandle(hdc)) {
            dc->FillSolidRect(x, y, width, height, plat::ui::Rgb(0, 160, 0));
        }
        return plat::S_OK;
    }
    HResult LoadResource(HRSRC resource, uint8_t format, HMODULE module) override {
        // Logs only whether the resource and the module are present, plus the numeric format code,
        // so the log reads the same on every run.
        Log("load resource %s format %u module %s", resource != nullptr ? "found" : "null",
            static_cast<unsigned>(format), module != nullptr ? "given" : "null");
        return g_failLoads ? plat::E_FAIL : plat::S_OK;
    }
};

class FakeDecoder : public NoDispatch<ISkinImageDecoder> {
public:
    // Construction and destruction are logged so that tests can see when the shared factory is
    // made and when it is released.
    FakeDecoder() { Log("factory made"); }
    ~FakeDecoder() override { Log("factory released"); }
    HResult CreateImage(ISkinDecodedImage** image) override {
        Log("create image");
        return CreateAndQuery(new FakeImage, ISkinDecodedImage::kIid,
                              reinterpret_cast<void**>(image));
    }
};

ServerModule& Module() {
    // One class entry, under the decoder class that the skin image creates.
    static ServerModule module([] {
        ClassEntry entry;
        entry.clsid = CLSID_SkinImageDecoder;
        entry.description = "Fake skin image decoder";
        entry.create = [](const Iid& iid, void** object) {
            return CreateAndQuery(new FakeDecoder, iid, object);
        };
        return std::vector<ClassEntry>{entry};
    }());
    return module;
}

}  // namespace

VXT_COM_EXPORT HResult DllGetClassObject(const Clsid& clsid, const Iid& iid, void** object) {
    return Module().GetClassObject(clsid, iid, object);
}
VXT_COM_EXPORT HResult DllCanUnloadNow() {
    return Module().CanUnloadNow();
}
VXT_COM_EXPORT HResult DllRegisterServer() {
    return Module().RegisterServer(reinterpret_cast<const void*>(&DllRegisterServer));
}
VXT_COM_EXPORT HResult DllUnregisterServer() {
    return Module().UnregisterServer();
}
VXT_COM_EXPORT std::string* FakeDecoderLog() {
    return &g_log;
}
VXT_COM_EXPORT void FakeDecoderFailLoads(bool fail) {
    g_failLoads = fail;
}
