#include "app/display_check.h"

#include <cstdlib>
#include <dlfcn.h>
#include <string_view>

namespace varno {

namespace {

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The platform the toolkit picks: the one asked for (before any ":options"), else X11 unless a Wayland
// session names its display.
std::string ToolkitPlatform()
{
    std::string asked = Environment("QT_QPA_PLATFORM");
    if (const auto cut = asked.find_first_of(":;"); cut != std::string::npos)
        asked.erase(cut);
    if (!asked.empty())
        return asked;
    if (!Environment("WAYLAND_DISPLAY").empty() && Environment("XDG_SESSION_TYPE") == "wayland")
        return "wayland";
    return "xcb";
}

// Connects to the X server the way the toolkit's X11 plug-in will, through the X client library it loads
// itself; true when the server answers. Without the library nothing can be told beforehand.
bool XServerAnswers(const std::string& display)
{
    void* library = ::dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr)
        return true;
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    auto connect = reinterpret_cast<Connect>(::dlsym(library, "xcb_connect"));
    auto hasError = reinterpret_cast<HasError>(::dlsym(library, "xcb_connection_has_error"));
    auto disconnect = reinterpret_cast<Disconnect>(::dlsym(library, "xcb_disconnect"));
    bool answers = true;
    if (connect != nullptr && hasError != nullptr && disconnect != nullptr) {
        void* connection = connect(display.c_str(), nullptr);
        answers = connection != nullptr && hasError(connection) == 0;
        if (connection != nullptr)
            disconnect(connection);
    }
    ::dlclose(library);
    return answers;
}

} // namespace

std::string DisplayProblem()
{
    if (ToolkitPlatform() != "xcb")
        return {};
    const std::string display = Environment("DISPLAY");
    const std::string named = display.empty() ? "(DISPLAY is not set)" : "\"" + display + "\"";
    if (!display.empty() && XServerAnswers(display))
        return {};
    return "varno: cannot open the display " + named + "; varno-convert converts without one";
}

} // namespace varno
