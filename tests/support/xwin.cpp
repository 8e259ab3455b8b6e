#include "support/xwin.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace relay_test {

namespace {

// Xlib's default handler ends the process on a protocol error, such as a query on a window just
// destroyed. With this one the call simply reports failure.
int ignore_errors(Display*, XErrorEvent*) {
    return 0;
}

std::string window_name(Display* d, ::Window w) {
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom net_name = XInternAtom(d, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string name;
    // The length counts 32-bit units, so up to 4096 bytes are read. A missing property still
    // returns Success but leaves data null, which leads on to the older WM_NAME below.
    if (XGetWindowProperty(d, w, net_name, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        name.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        return name;
    }
    char* plain = nullptr;
    if (XFetchName(d, w, &plain) && plain != nullptr) {
        name = plain;
        XFree(plain);
    }
    return name;
}

void collect(Display* d, ::Window w, const std::string& name, std::vector<::Window>& found,
             int depth) {
    if (window_name(d, w) == name) {
        found.push_back(w);
    }
    // The root is depth 0 and a name is compared before this check, so windows down to depth 4 can
    // match. Descending is needed because a window manager may put the client window inside a
    // frame.
    if (depth > 3) {
        return;
    }
    ::Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &count) && children != nullptr) {
        for (unsigned int i = 0; i < count; ++i) {
            collect(d, children[i], name, found, depth + 1);
        }
        XFree(children);
    }
}

}  // namespace

XConnection::XConnection(const char* display_name) : display_(XOpenDisplay(display_name)) {
    if (display_ == nullptr) {
        throw std::runtime_error("cannot open the X display");
    }
    XSetErrorHandler(ignore_errors);
}

XConnection::~XConnection() {
    XCloseDisplay(display_);
}

std::optional<::Window> XConnection::find_window(const std::string& name,
                                                 std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::vector<::Window> found;
        collect(display_, DefaultRootWindow(display_), name, found, 0);
        for (::Window w : found) {
            XWindowAttributes attributes;
            // Several windows can share the name. IsViewable also requires every ancestor to be
            // mapped, so a window inside a hidden frame is passed over.
            if (XGetWindowAttributes(display_, w, &attributes) &&
                attributes.map_state == IsViewable) {
                return w;
            }
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool XConnection::exists(::Window window) {
    XWindowAttributes attributes;
    XSync(display_, False);
    return XGetWindowAttributes(display_, window, &attributes) != 0;
}

// Only asks: the message goes to the client that created the window, and that client decides
// whether to close it. No reply is awaited, so XFlush is what pushes the event out.
void XConnection::request_close(::Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
}

XConnection::Box XConnection::box(::Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window, &attributes);
    int x = 0, y = 0;
    ::Window child;
    // The x and y in attributes are relative to the parent, possibly a frame, so the window's own
    // origin is translated to root coordinates instead.
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

}  // namespace relay_test
