// The display front: screen size, composition of windows in z-order,
// snapshots, and the installed backend (chosen at first use).
#include "platform/ui/display.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "gdi/gdi_internal.h"
#include "platform/ui/automation.h"
#include "platform/ui/display_x11.h"
#include "platform/ui/message.h"
#include "prompts.h"
#include "wm.h"

namespace plat::ui {

using namespace detail;

namespace {

// Parses VXT_SCREEN_SIZE as "WxH". Both numbers must parse and lie in 1..kMaxBitmapSide, so
// "1280x720" gives 1280x720, while "0x720", "1280" or "abc" fall back to 1920x1080. Text after the
// height is ignored: "1280x720junk" is accepted.
Size InitialScreenSize() {
    if (const char* value = std::getenv("VXT_SCREEN_SIZE")) {
        int w = 0;
        int h = 0;
        if (std::sscanf(value, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= kMaxBitmapSide &&
            h <= kMaxBitmapSide) {
            return Size{w, h};
        }
    }
    return Size{1920, 1080};
}

// Puts the width in the high 32 bits and the height in the low 32 bits, so one atomic holds both
// and a reader never mixes the width of one store with the height of another. For example,
// 1920x1080 packs to 0x0000078000000438.
uint64_t Pack(Size s) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(s.cx)) << 32) | static_cast<uint32_t>(s.cy);
}

Size Unpack(uint64_t v) {
    return Size{static_cast<int>(v >> 32), static_cast<int>(v & 0xFFFFFFFFu)};
}

// A function-local static, so it is built from the environment on the first call only, and that
// initialisation is thread-safe by the language rules.
std::atomic<uint64_t>& ScreenSizeValue() {
    static std::atomic<uint64_t> value{Pack(InitialScreenSize())};
    return value;
}

// The built-in backend: everything lives in memory already.
class HeadlessBackend : public DisplayBackend {
public:
    // The headless size is just the stored value; SetScreenSize does nothing here because the
    // public SetScreenSize has already stored it.
    Size ScreenSize() override { return Unpack(ScreenSizeValue().load()); }
    void SetScreenSize(Size) override {}
    void WindowChanged(Hwnd, WindowChange) override {}
};

// The backend the environment asks for (see display.h).
std::shared_ptr<DisplayBackend> ChooseBackend() {
    // An empty VXT_DISPLAY tries X11 only when DISPLAY is non-empty, "x11" always tries it, and
    // any other value is warned about and runs headless. A failed X11 start also falls back to
    // headless after printing the error.
    const char* choice = std::getenv("VXT_DISPLAY");
    const std::string mode = choice != nullptr ? choice : "";
    const char* display = std::getenv("DISPLAY");
    const bool haveDisplay = display != nullptr && *display != '\0';
    if (!mode.empty() && mode != "x11" && mode != "headless") {
        std::fprintf(stderr, "vxt-ui: VXT_DISPLAY=%s is neither x11 nor headless; headless\n",
                     mode.c_str());
    }
    if (mode == "x11" || (mode.empty() && haveDisplay)) {
        X11DisplayOptions options;
        const char* shm = std::getenv("VXT_X11_SHM");
        // Shared memory is used unless VXT_X11_SHM is exactly "0".
        options.useSharedMemory = shm == nullptr || std::string(shm) != "0";
        std::string error;
        if (auto x11 = CreateX11DisplayBackend(options, &error)) {
            return x11;
        }
        std::fprintf(stderr, "vxt-ui: cannot use the X display (%s); the windows render headless\n",
                     error.c_str());
    }
    return std::make_shared<HeadlessBackend>();
}

struct BackendHolder {
    std::mutex mutex;
    std::shared_ptr<DisplayBackend> backend;  // chosen at first use
    // Set once a backend is installed, so GetScreenSize can skip the mutex on later calls.
    std::atomic<bool> chosen{false};
};

BackendHolder& Backend() {
    // Allocated with new and never deleted, so the holder is not destroyed at exit and stays
    // usable during static destruction.
    static auto* holder = new BackendHolder;
    return *holder;
}

// Lock of the holder held.
void SetBackendLocked(BackendHolder& holder, std::shared_ptr<DisplayBackend> backend) {
    holder.backend = std::move(backend);
    // Only a real backend's size replaces the stored one, and only when it is positive. The
    // headless backend reports the stored value itself, so copying it back would change nothing.
    if (dynamic_cast<HeadlessBackend*>(holder.backend.get()) == nullptr) {
        const Size size = holder.backend->ScreenSize();
        if (size.cx > 0 && size.cy > 0) {
            ScreenSizeValue().store(Pack(size));
        }
    }
    // Stored after the size, so a GetScreenSize that sees chosen == true reads the backend's size.
    holder.chosen.store(true);
}

// Chooses the backend lazily under the mutex. It returns a shared_ptr copy, so a caller keeps its
// backend alive even if InstallDisplayBackend replaces it meanwhile.
std::shared_ptr<DisplayBackend> CurrentBackend() {
    BackendHolder& holder = Backend();
    std::lock_guard<std::mutex> lock(holder.mutex);
    if (!holder.backend) {
        SetBackendLocked(holder, ChooseBackend());
    }
    return holder.backend;
}

// Opaque layers replace the pixels under them; PerPixel and ConstAlpha layers are painted with
// OVER at Layer::alpha.
enum class LayerMode { Opaque, PerPixel, ConstAlpha };

// A window region placed on the screen: the layer and every child of the
// window are clipped to it.
struct Shape {
    std::shared_ptr<const Region> region;
    Point origin;  // screen position of the region's 0, 0
};
using Shapes = std::vector<Shape>;

struct Layer {
    BitmapPtr surface;
    Rect screen;  // where the surface goes
    Rect clip;    // visible part
    Shapes shapes;
    LayerMode mode = LayerMode::Opaque;
    double alpha = 1.0;
    // An update without per-pixel alpha (ULW_OPAQUE, or no AC_SRC_ALPHA):
    // the image's colours show as they are, its alpha bytes do not count.
    bool ignoreSourceAlpha = false;
    // Pixels of this colour are cut out of the image before drawing (see WithoutKeyLocked).
    std::optional<ColorRef> key;
};

// A layered child has no image of its own: it shows what is painted into it.
bool HasImageLocked(const Window& w) {
    // Needs a surface. A layered top-level window counts only after a layered update or after its
    // attributes are set; a non-layered window or a layered child always counts.
    return w.surface && (!w.IsLayered() || w.layeredByUpdate || w.layeredAttributes || w.IsChild());
}

// The shapes that clip a window: its ancestors' and its own.
Shapes ShapesOfLocked(const Window& w, Shapes inherited) {
    // The own region is appended at the window's screen top-left, so every descendant is clipped
    // by each ancestor's shape too. The list is taken by value, so the caller's copy is untouched.
    if (w.shape) {
        const Rect r = ScreenRectLocked(w);
        inherited.push_back(Shape{w.shape, Point{r.left, r.top}});
    }
    return inherited;
}

Layer LayerOfLocked(const Window& w, const Rect& clip, const Shapes& shapes) {
    Layer layer;
    layer.surface = w.surface;
    const Rect r = ScreenRectLocked(w);
    // Sized by the surface, not the window rect; the clip below limits what shows to the window
    // rect.
    layer.screen = Rect{r.left, r.top, r.left + w.surface->Width(), r.top + w.surface->Height()};
    layer.clip = Intersect(clip, r);
    layer.shapes = shapes;
    // The cases are tested in order. A bare layered child is PerPixel at alpha 1. A layered update
    // is PerPixel with AC_SRC_ALPHA, otherwise ConstAlpha with its alpha bytes ignored. Attributes
    // alone give ConstAlpha. A constant alpha of 128 gives 128/255, about 0.502.
    if (w.IsLayered() && w.IsChild() && !w.layeredByUpdate && !w.layeredAttributes) {
        layer.mode = LayerMode::PerPixel;
    } else if (w.IsLayered() && w.layeredByUpdate) {
        layer.mode =
            (w.blend.alphaFormat & AC_SRC_ALPHA) != 0 ? LayerMode::PerPixel : LayerMode::ConstAlpha;
        layer.ignoreSourceAlpha = layer.mode == LayerMode::ConstAlpha;
        layer.alpha = w.blend.constantAlpha / 255.0;
        layer.key = w.colorKey;
    } else if (w.IsLayered() && w.layeredAttributes) {
        layer.mode = LayerMode::ConstAlpha;
        layer.alpha = w.constantAlpha / 255.0;
        layer.key = w.colorKey;
    }
    return layer;
}

// Depth-first. Layers are drawn in vector order, so reversed iteration makes the front of
// `children` paint last, on top. Each child is pushed before its own children, so descendants
// cover it.
void CollectChildrenLocked(const Window& parent, const Rect& clip, const Shapes& shapes,
                           std::vector<Layer>& out) {
    // Children show only inside the parent's client area.
    const Point origin = ClientOriginLocked(parent);
    const Rect client = ClientRectLocked(parent);
    const Rect parentRect = Intersect(
        clip, Rect{origin.x, origin.y, origin.x + client.Width(), origin.y + client.Height()});
    for (auto it = parent.children.rbegin(); it != parent.children.rend(); ++it) {
        const Window* child = FindLocked(*it);
        // A missing or hidden child hides its whole subtree.
        if (child == nullptr || !child->visible) {
            continue;
        }
        const Shapes childShapes = ShapesOfLocked(*child, shapes);
        if (HasImageLocked(*child)) {
            out.push_back(LayerOfLocked(*child, parentRect, childShapes));
        }
        CollectChildrenLocked(*child, parentRect, childShapes, out);
    }
}

// Pixels equal to the colour key become transparent (in a copy).
BitmapPtr WithoutKeyLocked(const Bitmap& surface, ColorRef key) {
    // Compares raw premultiplied pixels with the opaque key, so only fully opaque pixels of
    // exactly that colour become 0 (transparent). If the copy cannot be allocated, nullptr makes
    // DrawLayer draw the image unkeyed.
    const Color k = ColorFromRef(key);
    const uint32_t match = k.argb;  // opaque key colour, premultiplied = itself
    auto copy = Bitmap::Create(surface.Width(), surface.Height());
    if (!copy) {
        return nullptr;
    }
    cairo_surface_t* src = SurfaceOf(surface);
    cairo_surface_flush(src);
    const int w = surface.Width();
    const int h = surface.Height();
    const int stride = cairo_image_surface_get_stride(src);
    const unsigned char* data = cairo_image_surface_get_data(src);
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        // Rows are read using the surface stride but written packed at w * 4 bytes per row.
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            pixels[static_cast<size_t>(y) * w + x] = row[x] == match ? 0 : row[x];
        }
    }
    copy->WritePixels(pixels.data(), static_cast<size_t>(w) * 4);
    return copy;
}

void DrawLayer(cairo_t* cr, const Layer& layer, Point offset, bool first) {
    // The surface's mutex is held for the whole draw. The offset turns screen coordinates into
    // target coordinates: 0,0 for the screen, the window's top-left for ComposeWindow.
    std::lock_guard<std::mutex> lock(MutexOf(*layer.surface));
    BitmapPtr keyed;
    cairo_surface_t* source = SurfaceOf(*layer.surface);
    if (layer.key) {
        keyed = WithoutKeyLocked(*layer.surface, *layer.key);
        if (keyed) {
            source = SurfaceOf(*keyed);
        }
    }
    cairo_save(cr);
    cairo_rectangle(cr, layer.clip.left - offset.x, layer.clip.top - offset.y, layer.clip.Width(),
                    layer.clip.Height());
    cairo_clip(cr);
    for (const Shape& shape : layer.shapes) {
        Region placed = *shape.region;
        placed.Offset(shape.origin.x - offset.x, shape.origin.y - offset.y);
        // Each shape narrows the clip further, so the drawn part is the clip rect intersected with
        // every shape.
        ClipToRegion(cr, placed);
    }
    cairo_surface_t* opaque = nullptr;
    if (layer.ignoreSourceAlpha) {
        // The same pixels read as RGB24, which has no alpha.
        cairo_surface_flush(source);
        // The RGB24 view shares the ARGB memory without owning it; it is destroyed after
        // cairo_restore, once the source is no longer referenced.
        opaque = cairo_image_surface_create_for_data(
            cairo_image_surface_get_data(source), CAIRO_FORMAT_RGB24,
            cairo_image_surface_get_width(source), cairo_image_surface_get_height(source),
            cairo_image_surface_get_stride(source));
        source = opaque;
    }
    cairo_set_source_surface(cr, source, layer.screen.left - offset.x, layer.screen.top - offset.y);
    // SOURCE replaces the target pixels, alpha included. In ComposeWindow the first layer thus
    // fills the fresh canvas exactly, whatever its mode.
    if (first || layer.mode == LayerMode::Opaque) {
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
    } else {
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_paint_with_alpha(cr, layer.alpha);
    }
    cairo_restore(cr);
    if (opaque != nullptr) {
        cairo_surface_destroy(opaque);
    }
}

// Numbers snapshot files for the whole process.
std::atomic<int> g_snapshotCounter{0};

// Keeps only ASCII letters, digits, '-' and '_': "My Dialog#1" becomes "MyDialog1", and an empty
// result becomes "window".
std::string SafeName(const std::string& name) {
    std::string out;
    for (char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_') {
            out.push_back(c);
        }
    }
    return out.empty() ? "window" : out;
}

}  // namespace

Size GetScreenSize() {
    if (!Backend().chosen.load()) {
        // The first call chooses the backend, so a real display's size is stored before it is
        // read.
        CurrentBackend();  // a real display has its own size
    }
    return Unpack(ScreenSizeValue().load());
}

void SetScreenSize(Size size) {
    // Out-of-range sizes are ignored. Handles are gathered under the window mutex, and messages
    // are posted after releasing it. The lParam carries the width and height as 16-bit halves.
    if (size.cx <= 0 || size.cy <= 0 || size.cx > kMaxBitmapSide || size.cy > kMaxBitmapSide) {
        return;
    }
    ScreenSizeValue().store(Pack(size));
    CurrentBackend()->SetScreenSize(size);
    std::vector<Hwnd> tops;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        for (Window* w : TopLevelOrderLocked()) {
            tops.push_back(w->handle);
        }
    }
    for (Hwnd h : tops) {
        PostMessage(h, WM_DISPLAYCHANGE, static_cast<WParam>(GetDisplayBitsPerPixel()),
                    MakeLParam(static_cast<uint16_t>(size.cx), static_cast<uint16_t>(size.cy)));
    }
}

BitmapPtr ComposeScreen() {
    const Size size = GetScreenSize();
    auto screen = Bitmap::Create(size.cx, size.cy);
    if (!screen) {
        return nullptr;
    }
    std::vector<Layer> layers;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        const Rect all{0, 0, size.cx, size.cy};
        const std::vector<Window*> order = TopLevelOrderLocked();
        // Walked from the back of the top-level order, so the front of the order paints last, on
        // top. Layers are gathered under the window mutex and drawn after releasing it; the
        // BitmapPtr copies keep the surfaces alive.
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            const Window& w = **it;
            // Skipping a window here also skips its children.
            if (!w.visible || w.minimized || !HasImageLocked(w)) {
                continue;
            }
            const Shapes shapes = ShapesOfLocked(w, {});
            layers.push_back(LayerOfLocked(w, all, shapes));
            CollectChildrenLocked(w, all, shapes, layers);
        }
    }
    std::lock_guard<std::mutex> lock(MutexOf(*screen));
    cairo_t* cr = cairo_create(SurfaceOf(*screen));
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    for (const Layer& layer : layers) {
        DrawLayer(cr, layer, Point{}, false);
    }
    // Holes left by never-painted windows show black, as a screen does.
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OVER);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return screen;
}

// The result has the size of the window's surface, or of its screen rect when it has none; then
// only its children are drawn, and the first child uses SOURCE.
BitmapPtr ComposeWindow(Hwnd hwnd) {
    std::vector<Layer> layers;
    Rect rect;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        Window* w = FindLocked(hwnd);
        if (w == nullptr) {
            return nullptr;
        }
        rect = ScreenRectLocked(*w);
        const Shapes shapes = ShapesOfLocked(*w, {});
        if (w->surface) {
            rect.right = rect.left + w->surface->Width();
            rect.bottom = rect.top + w->surface->Height();
            layers.push_back(LayerOfLocked(*w, rect, shapes));
        }
        CollectChildrenLocked(*w, rect, shapes, layers);
    }
    // Returns nullptr when a bitmap of this size cannot be created.
    auto canvas = Bitmap::Create(rect.Width(), rect.Height());
    if (!canvas) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(MutexOf(*canvas));
    cairo_t* cr = cairo_create(SurfaceOf(*canvas));
    for (size_t i = 0; i < layers.size(); ++i) {
        DrawLayer(cr, layers[i], Point{rect.left, rect.top}, i == 0);
    }
    cairo_destroy(cr);
    if (!layers.empty()) {
        // The texts come from the first layer: the window's own surface or, without one, its first
        // visible child's.
        CopyTextsLocked(*layers.front().surface, *canvas);
    }
    return canvas;
}

// Composed from window state, unlike SaveDisplayPng, which captures what the backend shows.
bool SaveScreenPng(std::string_view path) {
    BitmapPtr screen = ComposeScreen();
    return screen && screen->SavePng(path);
}

bool SaveWindowPng(Hwnd hwnd, std::string_view path) {
    BitmapPtr image = ComposeWindow(hwnd);
    return image && image->SavePng(path);
}

BitmapPtr CaptureDisplay() {
    return CurrentBackend()->CaptureScreen();
}

bool SaveDisplayPng(std::string_view path) {
    BitmapPtr screen = CaptureDisplay();
    return screen && screen->SavePng(path);
}

// A null backend installs a headless one. The previous backend is moved out and released after the
// mutex is unlocked, so its teardown does not run under the lock.
void InstallDisplayBackend(std::unique_ptr<DisplayBackend> backend) {
    std::shared_ptr<DisplayBackend> previous;
    {
        std::lock_guard<std::mutex> lock(Backend().mutex);
        previous = std::move(Backend().backend);
        if (backend) {
            SetBackendLocked(Backend(), std::move(backend));
        } else {
            SetBackendLocked(Backend(), std::make_shared<HeadlessBackend>());
        }
    }
    previous.reset();  // its threads end outside the lock
}

namespace detail {

namespace {

// True if any pixel has a non-zero alpha byte; it scans a full copy of the pixels.
bool HasVisiblePixels(const BitmapPtr& surface) {
    if (!surface) {
        return false;
    }
    for (uint32_t pixel : surface->CopyPixels()) {
        if ((pixel >> 24) != 0) {
            return true;
        }
    }
    return false;
}

// The file name is counter-class-handle. For example, counter 7, class "Dialog" and handle 0x1a2b
// give "0007-Dialog-00001a2b.png". A failed save is ignored.
void TakeSnapshot(Hwnd hwnd) {
    const std::string& folder = GetUnattendedSettings().snapshotFolder;
    if (folder.empty()) {
        return;
    }
    char handle[16];
    std::snprintf(handle, sizeof handle, "%08x", hwnd.value);
    char number[16];
    std::snprintf(number, sizeof number, "%04d", ++g_snapshotCounter);
    const std::string path =
        folder + "/" + number + "-" + SafeName(GetClassName(hwnd)) + "-" + handle + ".png";
    SaveWindowPng(hwnd, path);
}

}  // namespace

void SnapshotForUnattended(Hwnd hwnd) {
    TakeSnapshot(hwnd);
}

void NotifyWindowShown(Hwnd hwnd) {
    // Top-level windows only. A window updated as layered with visible pixels is pictured now; any
    // other is marked pending for NotifyWindowUpdated. TakeSnapshot runs after the window mutex is
    // released, because ComposeWindow locks it again and std::mutex is not recursive.
    bool now = false;
    if (!GetUnattendedSettings().snapshotFolder.empty()) {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        Window* w = FindLocked(hwnd);
        if (w != nullptr && !w->IsChild()) {
            // A layered window shown before its first update has nothing to
            // show yet: its picture is taken at that update instead.
            if (w->layeredByUpdate && HasVisiblePixels(w->surface)) {
                now = true;
            } else {
                w->snapshotPending = true;
            }
        }
    }
    if (now) {
        TakeSnapshot(hwnd);
    }
    CurrentBackend()->WindowChanged(hwnd, WindowChange::Shown);
    OnPromptShown(hwnd);
}

// Clears the pending flag only once the window is shown and has a visible pixel, so each pending
// mark yields at most one snapshot.
void NotifyWindowUpdated(Hwnd hwnd) {
    bool take = false;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        Window* w = FindLocked(hwnd);
        // Pictured once it has something to show: a window that turns
        // layered in its first paint is updated empty before that.
        if (w != nullptr && w->snapshotPending && IsShownLocked(*w) &&
            HasVisiblePixels(w->surface)) {
            w->snapshotPending = false;
            take = true;
        }
    }
    if (take) {
        TakeSnapshot(hwnd);
    }
    CurrentBackend()->WindowChanged(hwnd, WindowChange::Image);
}

void NotifyWindowChanged(Hwnd hwnd, WindowChange change) {
    CurrentBackend()->WindowChanged(hwnd, change);
}

std::shared_ptr<DisplayBackend> CurrentDisplay() {
    return CurrentBackend();
}

// The surface's drawn texts come first; the automation texts are used only when the surface has
// none or the window has no surface.
std::vector<std::string> DrawnTextsOf(const Window& w) {
    std::vector<std::string> texts;
    if (w.surface) {
        texts = w.surface->DrawnTexts();
    }
    if (texts.empty()) {
        texts = w.automationTexts;
    }
    return texts;
}

}  // namespace detail
}  // namespace plat::ui
