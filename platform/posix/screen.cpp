// The X11 grab. A plain read of the root window shows translucent windows as the server drew
// them (opaque, without a compositor), so the Composite extension keeps every top-level window's
// own content; the areas under translucent windows are then painted again from the windows
// beneath them.
#include "platform/screen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xrandr.h>
#include <tcl.h>
#include <tk.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <thread>

#include "base/error.h"

namespace platform {

namespace {

struct Rect {
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
};

Rect intersect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.empty()) {
        r.right = r.left;
        r.bottom = r.top;
    }
    return r;
}

// Errors of the grab's own requests (a window that vanished meanwhile) go to this handler
// through Tk, which keeps its own handler for everything else.
class ErrorTrap {
  public:
    explicit ErrorTrap(Display* display)
        : handler_(Tk_CreateErrorHandler(display, -1, -1, -1, on_error, nullptr)) {}
    ~ErrorTrap() { Tk_DeleteErrorHandler(handler_); }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

  private:
    static int on_error(ClientData, XErrorEvent*) { return 0; }
    Tk_ErrorHandler handler_;
};

template <typename T>
struct XFreer {
    void operator()(T* p) const {
        if (p != nullptr) {
            XFree(p);
        }
    }
};

struct ImageDestroyer {
    void operator()(XImage* image) const {
        if (image != nullptr) {
            XDestroyImage(image);
        }
    }
};
using ImagePtr = std::unique_ptr<XImage, ImageDestroyer>;

int mask_shift(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

std::uint8_t channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) {
        return 0;
    }
    const int shift = mask_shift(mask);
    const unsigned long max = mask >> shift;
    const unsigned long value = (pixel & mask) >> shift;
    return static_cast<std::uint8_t>(max == 255 ? value : value * 255 / max);
}

// Copies an image read from the screen into the grab, its top-left pixel at screen (x, y).
void paint(ScreenGrab& grab, XImage* image, const Visual* visual, std::int64_t x, std::int64_t y) {
    const std::int64_t row_bytes = grab_row_bytes(grab.width);
    const bool plain = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                       visual->red_mask == 0xff0000 && visual->green_mask == 0xff00 &&
                       visual->blue_mask == 0xff;
    for (int row = 0; row < image->height; ++row) {
        const std::int64_t gy = y - grab.y0 + row;
        std::uint8_t* out =
            grab.bgr_bottom_up.data() + (grab.height - 1 - gy) * row_bytes + (x - grab.x0) * 3;
        if (plain) {
            const auto* in = reinterpret_cast<const std::uint8_t*>(image->data) +
                             static_cast<std::int64_t>(row) * image->bytes_per_line;
            for (int col = 0; col < image->width; ++col, in += 4, out += 3) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
            }
            continue;
        }
        for (int col = 0; col < image->width; ++col, out += 3) {
            const unsigned long pixel = XGetPixel(image, col, row);
            out[0] = channel(pixel, visual->blue_mask);
            out[1] = channel(pixel, visual->green_mask);
            out[2] = channel(pixel, visual->red_mask);
        }
    }
}

void fill_black(ScreenGrab& grab, const Rect& r) {
    const std::int64_t row_bytes = grab_row_bytes(grab.width);
    for (std::int64_t gy = r.top - grab.y0; gy < r.bottom - grab.y0; ++gy) {
        std::uint8_t* out =
            grab.bgr_bottom_up.data() + (grab.height - 1 - gy) * row_bytes + (r.left - grab.x0) * 3;
        std::memset(out, 0, static_cast<std::size_t>((r.right - r.left) * 3));
    }
}

Rect root_rect(Display* display, Window root) {
    Window ignored_root;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(display, root, &ignored_root, &x, &y, &width, &height, &border, &depth)) {
        throw relay::Error("cannot read the size of the screen");
    }
    return {0, 0, width, height};
}

// The primary output's area in root coordinates, or the whole root without one.
Rect primary_screen(Display* display, Window root) {
    int event_base = 0, error_base = 0;
    if (!XRRQueryExtension(display, &event_base, &error_base)) {
        return root_rect(display, root);
    }
    const RROutput primary = XRRGetOutputPrimary(display, root);
    if (primary == None) {
        return root_rect(display, root);
    }
    std::unique_ptr<XRRScreenResources, void (*)(XRRScreenResources*)> resources(
        XRRGetScreenResourcesCurrent(display, root), XRRFreeScreenResources);
    if (!resources) {
        return root_rect(display, root);
    }
    std::unique_ptr<XRROutputInfo, void (*)(XRROutputInfo*)> output(
        XRRGetOutputInfo(display, resources.get(), primary), XRRFreeOutputInfo);
    if (!output || output->crtc == None) {
        return root_rect(display, root);
    }
    std::unique_ptr<XRRCrtcInfo, void (*)(XRRCrtcInfo*)> crtc(
        XRRGetCrtcInfo(display, resources.get(), output->crtc), XRRFreeCrtcInfo);
    if (!crtc || crtc->width == 0 || crtc->height == 0) {
        return root_rect(display, root);
    }
    return {crtc->x, crtc->y, crtc->x + static_cast<std::int64_t>(crtc->width),
            crtc->y + static_cast<std::int64_t>(crtc->height)};
}

Tk_RestrictAction only_exposures(ClientData, XEvent* event) {
    return event->type == Expose || event->type == GraphicsExpose ? TK_PROCESS_EVENT
                                                                  : TK_DEFER_EVENT;
}

// Windows covered at the moment of the redirect have no content of their own until they
// repaint; the relay's own windows repaint through Tk, so let Tk handle their exposures (and
// nothing else: no timer, no click) for a moment.
void let_windows_repaint() {
    ClientData previous_arg = nullptr;
    Tk_RestrictProc* previous = Tk_RestrictEvents(only_exposures, nullptr, &previous_arg);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
    while (std::chrono::steady_clock::now() < until) {
        while (Tcl_DoOneEvent(TCL_WINDOW_EVENTS | TCL_IDLE_EVENTS | TCL_DONT_WAIT)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ClientData ignored = nullptr;
    Tk_RestrictEvents(previous, previous_arg, &ignored);
}

constexpr const char* kRedirectKey = "relay::screen-redirect";

// Returns false when the server has no Composite extension.
bool redirect_once(Tcl_Interp* interp, Display* display, Window root) {
    auto* done = static_cast<Display*>(Tcl_GetAssocData(interp, kRedirectKey, nullptr));
    if (done == display) {
        return true;
    }
    int event_base = 0, error_base = 0;
    if (!XCompositeQueryExtension(display, &event_base, &error_base)) {
        return false;
    }
    {
        ErrorTrap trap(display);  // a redirect this connection made before is refused: fine
        XCompositeRedirectSubwindows(display, root, CompositeRedirectAutomatic);
        XSync(display, False);
    }
    Tcl_SetAssocData(interp, kRedirectKey, nullptr, display);
    let_windows_repaint();
    return true;
}

// Up to max_items values of a 32-bit property of the given type; empty when it is missing or of
// another type. Xlib hands 32-bit items over as longs.
std::vector<unsigned long> read_property(Display* display, Window window, Atom property, Atom type,
                                         long max_items) {
    Atom actual_type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, max_items, False, type, &actual_type,
                           &format, &count, &after, &data) != Success) {
        return {};
    }
    std::unique_ptr<unsigned char, XFreer<unsigned char>> owned(data);
    if (actual_type != type || format != 32 || data == nullptr) {
        return {};
    }
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    return std::vector<unsigned long>(items, items + count);
}

std::optional<unsigned long> opacity_of(Display* display, Window window, Atom opacity) {
    const std::vector<unsigned long> value =
        read_property(display, window, opacity, XA_CARDINAL, 1);
    if (value.empty()) {
        return std::nullopt;
    }
    return value.front() & 0xffffffffUL;
}

// The root's children whose window manager client is translucent: a manager may keep the
// opacity on its client and not copy it onto the frame.
std::set<Window> frames_of_translucent_clients(Display* display, Window root, Atom opacity) {
    std::set<Window> frames;
    const Atom client_list = XInternAtom(display, "_NET_CLIENT_LIST", False);
    for (const unsigned long client : read_property(display, root, client_list, XA_WINDOW, 4096)) {
        Window window = client;
        const auto value = opacity_of(display, window, opacity);
        if (!value || *value == 0xffffffffUL) {
            continue;
        }
        // Up to the root's child that holds the client.
        for (;;) {
            Window ignored_root = None, parent = None, *children = nullptr;
            unsigned n = 0;
            if (!XQueryTree(display, window, &ignored_root, &parent, &children, &n)) {
                break;
            }
            XFree(children);
            if (parent == root || parent == None) {
                frames.insert(window);
                break;
            }
            window = parent;
        }
    }
    return frames;
}

struct TopLevel {
    Window window;
    Visual* visual;
    Rect inner;  // in root coordinates, without the border
    bool translucent = false;
};

// The viewable top-level windows with content inside the area, bottom of the stack first.
std::vector<TopLevel> top_levels_in(Display* display, Window root, const Rect& area) {
    Window ignored_root = None, ignored_parent = None, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &ignored_root, &ignored_parent, &children, &count)) {
        throw relay::Error("cannot list the windows on the screen");
    }
    std::unique_ptr<Window, XFreer<Window>> owned_children(children);
    std::vector<TopLevel> shown;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable || attributes.c_class == InputOnly) {
            continue;
        }
        const std::int64_t x = attributes.x + attributes.border_width;
        const std::int64_t y = attributes.y + attributes.border_width;
        TopLevel top_level{
            children[i], attributes.visual, {x, y, x + attributes.width, y + attributes.height}};
        if (!intersect(top_level.inner, area).empty()) {
            shown.push_back(top_level);
        }
    }
    return shown;
}

}  // namespace

ScreenGrab grab_primary_screen(Tcl_Interp* interp, std::int64_t left, std::int64_t top,
                               std::int64_t right, std::int64_t bottom) {
    Tk_Window main = interp != nullptr ? Tk_MainWindow(interp) : nullptr;
    if (main == nullptr) {
        throw relay::Error("cannot grab the screen without the toolkit's main window");
    }
    Display* display = Tk_Display(main);
    const Window root = RootWindow(display, Tk_ScreenNumber(main));
    const bool composite = redirect_once(interp, display, root);
    ErrorTrap trap(display);

    const Rect screen = primary_screen(display, root);
    const Rect area = intersect(screen, {left, top, right, bottom});
    ScreenGrab grab;
    grab.x0 = static_cast<int>(area.left);
    grab.y0 = static_cast<int>(area.top);
    grab.width = static_cast<int>(area.right - area.left);
    grab.height = static_cast<int>(area.bottom - area.top);
    grab.bgr_bottom_up.assign(static_cast<std::size_t>(grab_row_bytes(grab.width) * grab.height),
                              0);
    if (area.empty()) {
        return grab;
    }

    // The windows that show something in the area, bottom of the stack first, and the parts
    // of the area under translucent ones.
    std::vector<TopLevel> shown;
    std::vector<Rect> hidden;
    if (composite) {
        shown = top_levels_in(display, root, area);
        const Atom opacity = XInternAtom(display, "_NET_WM_WINDOW_OPACITY", False);
        const std::set<Window> translucent_frames =
            shown.empty() ? std::set<Window>{}
                          : frames_of_translucent_clients(display, root, opacity);
        for (TopLevel& top_level : shown) {
            const auto value = opacity_of(display, top_level.window, opacity);
            top_level.translucent = (value && *value != 0xffffffffUL) ||
                                    translucent_frames.count(top_level.window) != 0;
            if (top_level.translucent) {
                hidden.push_back(intersect(top_level.inner, area));
            }
        }
    }

    // The root shows every window as the server drew it; not needed where a translucent window
    // covers the whole area, which is the usual case of the scan frame.
    const bool covered = std::any_of(hidden.begin(), hidden.end(), [&](const Rect& r) {
        return r.left == area.left && r.top == area.top && r.right == area.right &&
               r.bottom == area.bottom;
    });
    if (!covered) {
        ImagePtr image(XGetImage(display, root, static_cast<int>(area.left),
                                 static_cast<int>(area.top), static_cast<unsigned>(grab.width),
                                 static_cast<unsigned>(grab.height), AllPlanes, ZPixmap));
        if (!image) {
            throw relay::Error("cannot read the screen");
        }
        paint(grab, image.get(), DefaultVisual(display, Tk_ScreenNumber(main)), area.left,
              area.top);
    }

    // Under a left-out window: what the windows beneath and above it show, else black.
    for (const Rect& r : hidden) {
        fill_black(grab, r);
    }
    for (const TopLevel& top_level : shown) {
        if (top_level.translucent) {
            continue;
        }
        for (const Rect& r : hidden) {
            const Rect part = intersect(top_level.inner, r);
            if (part.empty()) {
                continue;
            }
            ImagePtr piece(XGetImage(
                display, top_level.window, static_cast<int>(part.left - top_level.inner.left),
                static_cast<int>(part.top - top_level.inner.top),
                static_cast<unsigned>(part.right - part.left),
                static_cast<unsigned>(part.bottom - part.top), AllPlanes, ZPixmap));
            if (piece) {  // gone meanwhile: nothing to paint
                paint(grab, piece.get(), top_level.visual, part.left, part.top);
            }
        }
    }
    return grab;
}

}  // namespace platform
