// Window classes the framework generates by style.
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>

#include "platform/framework/fw_window.h"

namespace plat::fw {

// Returns one registered class name per distinct combination of style, cursor, brush and icon,
// registering the class only on the first request for that combination; later calls return the
// same pointer.
LPCWSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, uintptr_t icon) {
    using Key = std::tuple<UINT, HCURSOR, HBRUSH, uintptr_t>;
    // Both statics are allocated once and never deleted, so the cache and its lock stay usable
    // even during static destruction at exit.
    static auto* mutex = new std::mutex;
    static auto* names = new std::map<Key, std::unique_ptr<std::u16string>>;
    // The lock is held across registration as well as lookup, so two threads asking for the same
    // key register the class only once.
    std::lock_guard<std::mutex> lock(*mutex);
    const Key key{classStyle, cursor, background, icon};
    auto it = names->find(key);
    if (it != names->end()) {
        return it->second->c_str();
    }
    char name[96];
    // The name carries all four key parts in hex, for example style 0x3 with a zero cursor, brush
    // and icon gives "VxtFw:3:0:0:0".
    std::snprintf(name, sizeof name, "VxtFw:%x:%jx:%jx:%jx", classStyle,
                  static_cast<uintmax_t>(cursor), reinterpret_cast<uintmax_t>(background),
                  static_cast<uintmax_t>(icon));
    ui::WindowClassOptions options;
    options.name = name;
    options.style = classStyle;
    // The background colour is set only when the brush resolves and is not a null brush; otherwise
    // the option keeps its default.
    if (std::optional<ui::Brush> brush = ui::BrushOf(background); brush && !brush->null) {
        options.background = brush->color;  // erased with it
    }
    ui::RegisterClass(options);  // a class of that name from before serves as well
    // Each name lives in its own heap string, so the returned c_str pointer stays fixed when the
    // map later inserts or rebalances.
    auto stored = std::make_unique<std::u16string>(plat::Utf8ToUtf16(name));
    const char16_t* result = stored->c_str();
    names->emplace(key, std::move(stored));
    return result;
}

}  // namespace plat::fw
