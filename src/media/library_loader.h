// The media libraries and SDL are linked when the program is built. "Loading" one checks that the library
// the process runs with has the major version the program was built against (another major version has
// another interface) and runs the library's after-loading action. Components ask for a set of libraries
// and get all of them or none.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace varno {

// Library indexes; a library set has bit i for library i.
enum class LibraryType
{
    AVCodec = 0,
    AVDevice = 1, // never loaded: the program does not use devices
    AVFilter = 2,
    AVFormat = 3,
    AVUtil = 4,
    SwScale = 5,
    SwResample = 6,
    SDL = 7
};

// The library's position in the library table.
constexpr int LibraryIndex(LibraryType type)
{
    return static_cast<int>(type);
}
inline constexpr int kLibraryCount = 8;

using LibrarySet = std::uint32_t;
// avcodec, avfilter, avformat, avutil, swscale, swresample.
inline constexpr LibrarySet kEngineLibraries = 125;
// The engine's libraries and SDL.
inline constexpr LibrarySet kPlayerLibraries = 253;

struct LibraryItem
{
    LibraryType LibType;
    std::string Name;   // base name: "avcodec", "SDL2-2.0"
    int Version = -1;   // file-name suffix ("libavcodec.so.59"); -1: none
    int BuildMajor = 0; // the major version the program was built against
    // The linked library's version as major << 16 | minor << 8 | micro; empty when it is not linked.
    std::function<unsigned()> RuntimeVersion;
    // Runs once the version matched; may throw std::runtime_error to fail the load.
    std::function<void()> AfterLoading;
};

struct LibraryStatus
{
    LibraryType LibType;
    std::string FileName; // a name to use instead of the default; empty: the default
    bool Handle = false;  // the library is present in the process
    bool Bound = false;   // its version matched and its after-loading action ran
};

// The libraries of this build, in index order.
std::vector<LibraryItem> DefaultLibraryTable();

class LibraryLoader
{
public:
    explicit LibraryLoader(std::vector<LibraryItem> table = DefaultLibraryTable());

    // The text of the last failure: "Load library %s error: %s".
    std::string LastError() const;

    // The status entry's FileName when set, else "lib" + Name + ".so" (+ "." + Version when >= 0).
    std::string LibraryFileName(LibraryType type) const;
    void SetLibraryFileName(LibraryType type, const std::string& fileName);

    bool LoadLibrary(LibraryType type);
    // An empty set throws AssertionFailure. A failure unloads the whole set.
    bool LoadLibrarySet(LibrarySet set);
    bool IsLibraryLoaded(LibraryType type) const;
    bool AllLoaded(LibrarySet set) const;
    void UnloadLibrary(LibraryType type);
    void UnloadLibrarySet(LibrarySet set);

    // Loading the utility library routes the libraries' log output to the logger. True by default.
    bool AutoHookLogger = true;

private:
    std::vector<LibraryItem> table_;
    std::vector<LibraryStatus> status_;
    std::string lastError_;
    mutable std::mutex lock_;
};

// The program's loader.
LibraryLoader& LoaderInstance();

// "major.minor.micro" of a version number as RuntimeVersion gives it.
std::string VersionText(unsigned version);

} // namespace varno
