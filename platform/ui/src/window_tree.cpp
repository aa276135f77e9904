// Relations between windows, enumeration in z-order (with the windows of
// the user's other processes), finding windows and hit testing.
#include <algorithm>

#include "directory.h"
#include "platform/ui/window.h"
#include "wm.h"

namespace plat::ui {

using namespace detail;

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && LowerAscii(a) == LowerAscii(b);
}

// The first direct child of `parent`, in the order kept, that `accept` takes.
template <typename Accept>
Hwnd FirstChildLocked(const Window& parent, Accept accept) {
    // A handle in the list that no longer resolves is skipped, and the search goes on with the
    // next child.
    for (Hwnd c : parent.children) {
        const Window* child = FindLocked(c);
        if (child != nullptr && accept(*child)) {
            return c;
        }
    }
    return kNoWindow;
}

}  // namespace

Hwnd GetParent(Hwnd hwnd) {
    std::lock_guard<std::mutex> lock(Wm().mutex);
    Window* w = FindLocked(hwnd);
    if (w == nullptr) {
        return kNoWindow;
    }
    // A child window answers with its parent, while a top-level window answers with its owner
    // field.
    return w->IsChild() ? w->parent : w->owner;
}

Hwnd GetAncestor(Hwnd hwnd, uint32_t kind) {
    std::lock_guard<std::mutex> lock(Wm().mutex);
    Window* w = FindLocked(hwnd);
    if (w == nullptr) {
        return kNoWindow;
    }
    switch (kind) {
        case GA_PARENT:
            return w->IsChild() ? w->parent : kNoWindow;
        case GA_ROOT:
            return RootLocked(w)->handle;
        case GA_ROOTOWNER: {
            Window* cur = RootLocked(w);
            // The walk alternates between climbing to the root and stepping to the owner, for at
            // most 64 steps, so an owner cycle ends. For example, child C of top-level T, with T
            // owned by O, goes C→T→O and returns O. An owner handle that does not resolve stops
            // the walk at the current root.
            for (int depth = 0; cur->owner && depth < 64; ++depth) {
                Window* owner = FindLocked(cur->owner);
                if (owner == nullptr) {
                    break;
                }
                cur = RootLocked(owner);
            }
            return cur->handle;
        }
        default:
            return kNoWindow;
    }
}

Hwnd GetWindow(Hwnd hwnd, uint32_t relation) {
    std::lock_guard<std::mutex> lock(Wm().mutex);
    Window* w = FindLocked(hwnd);
    if (w == nullptr) {
        return kNoWindow;
    }
    if (relation == GW_OWNER) {
        // Only top-level windows report an owner, and a child gives kNoWindow here.
        return w->IsChild() ? kNoWindow : w->owner;
    }
    if (relation == GW_CHILD) {
        return w->children.empty() ? kNoWindow : w->children.front();
    }
    // The siblings are a copy: for a child, its parent's children in their kept order; for a
    // top-level window, the full top-level z-order, topmost first.
    std::vector<Hwnd> siblings;
    if (w->IsChild()) {
        if (Window* parent = FindLocked(w->parent)) {
            siblings = parent->children;
        }
    } else {
        for (Window* t : TopLevelOrderLocked()) {
            siblings.push_back(t->handle);
        }
    }
    auto it = std::find(siblings.begin(), siblings.end(), hwnd);
    // A window missing from its own sibling list gives kNoWindow even for FIRST and LAST. This
    // happens when the parent does not resolve, or when a destroying window is left out of
    // TopLevelOrderLocked.
    if (siblings.empty() || it == siblings.end()) {
        return kNoWindow;
    }
    switch (relation) {
        case GW_HWNDFIRST:
            return siblings.front();
        case GW_HWNDLAST:
            return siblings.back();
        case GW_HWNDNEXT:
            // NEXT moves toward the back of the list, which is the bottom in both orders, and PREV
            // moves toward the top.
            return (it + 1) == siblings.end() ? kNoWindow : *(it + 1);
        case GW_HWNDPREV:
            return it == siblings.begin() ? kNoWindow : *(it - 1);
        default:
            return kNoWindow;
    }
}

bool IsChild(Hwnd parent, Hwnd hwnd) {
    std::lock_guard<std::mutex> lock(Wm().mutex);
    // The arguments are swapped into (descendant, ancestor). Only parent links are followed, so
    // owned windows and the window itself never count.
    return IsDescendantLocked(hwnd, parent);
}

Hwnd GetDlgItem(Hwnd parent, int id) {
    std::lock_guard<std::mutex> lock(Wm().mutex);
    Window* w = FindLocked(parent);
    if (w == nullptr) {
        return kNoWindow;
    }
    // Only direct children are searched, and the first one in kept order wins. The int id is
    // widened to uintptr_t before it is compared.
    return FirstChildLocked(
        *w, [id](const Window& child) { return child.id == static_cast<uintptr_t>(id); });
}

int GetDlgCtrlID(Hwnd hwnd) {
    // The stored id is truncated to int.
    return static_cast<int>(GetWindowLongPtr(hwnd, GWLP_ID));
}

namespace {

// The sort key of one top-level entry, whether local or from another process.
struct ZItem {
    bool topmost = false;
    int64_t z = 0;
    Hwnd hwnd;
};

// Top-level windows of all the user's processes in z-order.
std::vector<ZItem> GlobalOrder() {
    std::vector<ZItem> items;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        for (Window* w : TopLevelOrderLocked()) {
            items.push_back(ZItem{IsTopmostLocked(*w), w->zStamp, w->handle});
        }
    }
    // This process's own directory entries are skipped because the locked list above already holds
    // them. Checking processStart as well as pid keeps a reused pid from hiding another process.
    if (Directory* dir = Directory::Get()) {
        for (const DirEntry& e : dir->List()) {
            if (e.pid == dir->pid() && e.processStart == dir->processStart()) {
                continue;
            }
            items.push_back(ZItem{(e.flags & kDirTopmost) != 0, e.zStamp, e.hwnd});
        }
    }
    // Topmost windows come first, then higher z-stamps. Local items were pushed first, so the
    // stable sort keeps a local window ahead of a remote one with the same key.
    std::stable_sort(items.begin(), items.end(), [](const ZItem& a, const ZItem& b) {
        if (a.topmost != b.topmost) {
            return a.topmost;
        }
        return a.z > b.z;
    });
    return items;
}

}  // namespace

bool EnumWindows(const EnumWindowsCallback& callback) {
    // Each callback runs with no lock held. Returning false stops the walk, and the result is true
    // either way.
    for (const ZItem& item : GlobalOrder()) {
        if (!callback(item.hwnd)) {
            break;
        }
    }
    return true;
}

bool EnumChildWindows(Hwnd parent, const EnumWindowsCallback& callback) {
    std::vector<Hwnd> all;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        Window* w = FindLocked(parent);
        if (w == nullptr) {
            return false;
        }
        CollectTreeLocked(*w, all);
    }
    // The index starts at 1 to skip the parent, which CollectTreeLocked puts first. The rest come
    // depth-first, so each child is followed by its own descendants.
    for (size_t i = 1; i < all.size(); ++i) {
        if (!callback(all[i])) {
            break;
        }
    }
    return true;
}

bool EnumThreadWindows(uint32_t threadId, const EnumWindowsCallback& callback) {
    std::vector<Hwnd> list;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        for (Window* w : TopLevelOrderLocked()) {
            if (w->threadId == threadId) {
                list.push_back(w->handle);
            }
        }
    }
    for (Hwnd h : list) {
        if (!callback(h)) {
            break;
        }
    }
    // Only top-level windows are listed, and false means the thread has none.
    return !list.empty();
}

Hwnd FindWindow(std::string_view className, std::string_view title) {
    // An empty class or title matches anything. The class is compared ignoring ASCII case, while
    // the title must match exactly.
    auto matches = [&](std::string_view cls, const std::string& text) {
        return (className.empty() || EqualsNoCase(cls, className)) &&
               (title.empty() || text == title);
    };
    // The best match of each process set, compared by band and z-order.
    struct Best {
        bool found = false;
        bool topmost = false;
        int64_t z = 0;
        Hwnd hwnd;
        // A found entry beats an empty one. Between two found entries, the topmost band wins, then
        // the higher z-stamp.
        bool Beats(const Best& other) const {
            if (!other.found) {
                return found;
            }
            if (!found) {
                return false;
            }
            return topmost != other.topmost ? topmost : z > other.z;
        }
    };
    Best local;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        // The first local match in z-order is already the best local one.
        for (Window* w : TopLevelOrderLocked()) {
            // A window with no class has an empty class name, so it matches only when className is
            // empty.
            if (matches(w->cls ? std::string_view(w->cls->name) : std::string_view(), w->title)) {
                local = Best{true, IsTopmostLocked(*w), w->zStamp, w->handle};
                break;
            }
        }
    }
    Best remote;
    if (Directory* dir = Directory::Get()) {
        for (const DirEntry& e : dir->List()) {
            if ((e.pid == dir->pid() && e.processStart == dir->processStart()) ||
                !matches(e.className, e.title)) {
                continue;
            }
            const Best candidate{true, (e.flags & kDirTopmost) != 0, e.zStamp, e.hwnd};
            if (candidate.Beats(remote)) {
                remote = candidate;
            }
        }
    }
    // When the band and z-stamp are equal, the local window wins.
    return remote.Beats(local) ? remote.hwnd : local.hwnd;
}

Hwnd FindWindowW(WStringView className, WStringView title) {
    // Empty wide strings convert to empty UTF-8 strings, so they still mean "any".
    return FindWindow(Utf16ToUtf8(className), Utf16ToUtf8(title));
}

Hwnd WindowFromPoint(Point screenPoint) {
    std::lock_guard<std::mutex> lock(Wm().mutex);
    const std::vector<Hwnd> under = WindowsAtPointLocked(screenPoint);
    // The answer is the first window that WindowsAtPointLocked lists.
    return under.empty() ? kNoWindow : under.front();
}

Hwnd ChildWindowFromPoint(Hwnd parent, Point clientPoint) {
    std::lock_guard<std::mutex> lock(Wm().mutex);
    Window* w = FindLocked(parent);
    if (w == nullptr) {
        return kNoWindow;
    }
    // Children are tested in kept order, with the front on top. clientPoint is in the parent's
    // client space, and InShapeLocked gets it relative to the child. For example, point (50,40)
    // against a child at left 30, top 10 gives (20,30).
    const Hwnd hit = FirstChildLocked(*w, [&](const Window& child) {
        return child.rect.Contains(clientPoint) &&
               InShapeLocked(
                   child, Point{clientPoint.x - child.rect.left, clientPoint.y - child.rect.top});
    });
    if (hit) {
        return hit;
    }
    // The parent itself is hit when the point lies within its client size. The point is then
    // shifted by the client offset for the shape test. For example, with a client offset of
    // (4,24), point (10,10) becomes (14,34).
    const Rect client = ClientRectLocked(*w);
    const bool inside =
        Rect{0, 0, client.Width(), client.Height()}.Contains(clientPoint) &&
        InShapeLocked(*w, Point{clientPoint.x + client.left, clientPoint.y + client.top});
    return inside ? parent : kNoWindow;
}

}  // namespace plat::ui
