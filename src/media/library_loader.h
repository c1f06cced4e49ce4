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
enum LibraryType
{
    ltAVCodec = 0,
    ltAVDevice = 1, // never loaded: the program does not use devices
    ltAVFilter = 2,
    ltAVFormat = 3,
    ltAVUtil = 4,
    ltSwScale = 5,
    ltSwResample = 6,
    ltSDL = 7
};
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
    std::string LibraryFileName(int index) const;
    void SetLibraryFileName(int index, const std::string& fileName);

    bool LoadLibrary(int index);
    // An empty set throws AssertionFailure. A failure unloads the whole set.
    bool LoadLibrarySet(LibrarySet set);
    bool IsLibraryLoaded(int index) const;
    bool AllLoaded(LibrarySet set) const;
    void UnloadLibrary(int index);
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
