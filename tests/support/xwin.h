// Looking at and closing top-level windows of another X client, as a window manager would.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <optional>
#include <string>

namespace relay_test {

class XConnection {
  public:
    explicit XConnection(const char* display_name = nullptr);
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;
    Display* display() const { return display_; }

    // The client window whose _NET_WM_NAME (or WM_NAME) is name, waiting until it is mapped.
    std::optional<::Window> find_window(const std::string& name, std::chrono::milliseconds timeout);
    bool exists(::Window window);
    // A WM_DELETE_WINDOW request, the close button's message.
    void request_close(::Window window);
    // Geometry of the window relative to the root.
    struct Box {
        int x, y, width, height;
    };
    Box box(::Window window);

  private:
    Display* display_;
};

}  // namespace relay_test
