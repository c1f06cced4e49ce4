/*
 * Tests the loader that brings in the media libraries one by one or as sets. It checks each
 * library's major version against the one the program is built with, and runs a library's
 * after-loading action on its first load. A set loads whole or not at all: a failure unloads the
 * set's libraries, even ones loaded before. TestLoader leaves the program's logger alone, and the
 * last test uses the program's own loader.
 */
#include "fixtures/media_fixtures.h"
#include "media/base_component.h"
#include "media/library_loader.h"
#include "media/logger.h"
#include "media/unicode_io.h"

#include <gtest/gtest.h>
#include <stdexcept>

extern "C" {
#include <libavutil/avutil.h>
}

namespace varno {
namespace {

// A loader of its own, which leaves the program's logger alone.
struct TestLoader : LibraryLoader
{
    explicit TestLoader(std::vector<LibraryItem> table) : LibraryLoader(std::move(table))
    {
        // Without this the loader would route the libraries' log output into the program's logger.
        AutoHookLogger = false;
    }
};

TEST(LibraryLoader, FileNamesCarryTheVersionSuffix)
{
    LibraryLoader loader;
    // Each default name ends with the major version the program is built against.
    EXPECT_EQ(loader.LibraryFileName(LibraryType::AVUtil),
              "libavutil.so." + std::to_string(LIBAVUTIL_VERSION_MAJOR));
    EXPECT_EQ(loader.LibraryFileName(LibraryType::SDL), "libSDL2-2.0.so.0");
    // A name that is set replaces the default, here a full path.
    loader.SetLibraryFileName(LibraryType::AVCodec, "/opt/media/libavcodec-custom.so");
    EXPECT_EQ(loader.LibraryFileName(LibraryType::AVCodec), "/opt/media/libavcodec-custom.so");
}

TEST(LibraryLoader, TheLinkedLibrariesLoadAsSets)
{
    TestLoader loader(DefaultLibraryTable());
    EXPECT_FALSE(loader.AllLoaded(kPlayerLibraries));
    ASSERT_TRUE(loader.LoadLibrarySet(kPlayerLibraries)) << loader.LastError();
    // Loading the player set also loads the whole engine set.
    EXPECT_TRUE(loader.AllLoaded(kEngineLibraries));
    EXPECT_TRUE(loader.AllLoaded(kPlayerLibraries));
    EXPECT_FALSE(loader.IsLibraryLoaded(LibraryType::AVDevice)) << "the device library is in no set";
    // A library the program is not built with fails to load and says so.
    EXPECT_FALSE(loader.LoadLibrary(LibraryType::AVDevice));
    EXPECT_EQ(loader.LastError(), "Load library " + loader.LibraryFileName(LibraryType::AVDevice) +
                                      " error: the program is not built with this library");
    loader.UnloadLibrarySet(kPlayerLibraries);
    EXPECT_FALSE(loader.IsLibraryLoaded(LibraryType::AVCodec));
}

TEST(LibraryLoader, AnotherMajorVersionFailsTheWholeSet)
{
    std::vector<LibraryItem> table = DefaultLibraryTable();
    // Versions come packed as major << 16 | minor << 8 | micro, so this reports one major version
    // more, read back as ".2.100".
    table[LibraryIndex(LibraryType::AVUtil)].RuntimeVersion = [] {
        return (LIBAVUTIL_VERSION_MAJOR + 1u) << 16 | 2u << 8 | 100u;
    };
    TestLoader loader(table);
    EXPECT_FALSE(loader.LoadLibrarySet(kEngineLibraries));
    EXPECT_EQ(loader.LastError(), "Load library " + loader.LibraryFileName(LibraryType::AVUtil) +
                                      " error: version " + std::to_string(LIBAVUTIL_VERSION_MAJOR + 1) +
                                      ".2.100 found, the program needs " + "major version " +
                                      std::to_string(LIBAVUTIL_VERSION_MAJOR));
    // No library at all stays loaded, not only AVUtil.
    for (int library = 0; library < kLibraryCount; ++library)
        EXPECT_FALSE(loader.IsLibraryLoaded(static_cast<LibraryType>(library)))
            << "library " << library << " stayed loaded";
}

TEST(LibraryLoader, ThePlayerSetNeedsSdlBesideTheEngineSet)
{
    std::vector<LibraryItem> table = DefaultLibraryTable();
    // With no RuntimeVersion, SDL fails to load while the engine set still loads.
    table[LibraryIndex(LibraryType::SDL)].RuntimeVersion = nullptr;
    TestLoader loader(table);
    ASSERT_TRUE(loader.LoadLibrarySet(kEngineLibraries));
    EXPECT_FALSE(loader.LoadLibrary(LibraryType::SDL));
    EXPECT_TRUE(loader.AllLoaded(kEngineLibraries));
    EXPECT_FALSE(loader.AllLoaded(kPlayerLibraries));
    EXPECT_FALSE(loader.LoadLibrarySet(kPlayerLibraries));
    EXPECT_FALSE(loader.AllLoaded(kEngineLibraries)) << "a failed set is unloaded whole";
}

TEST(LibraryLoader, TheAfterLoadingActionRunsOnceAndCanFailTheLoad)
{
    std::vector<LibraryItem> table = DefaultLibraryTable();
    int runs = 0;
    table[LibraryIndex(LibraryType::AVFilter)].AfterLoading = [&runs] {
        ++runs;
    };
    table[LibraryIndex(LibraryType::SwScale)].AfterLoading = [] {
        throw std::runtime_error("scaler self-test failed");
    };
    TestLoader loader(table);
    loader.SetLibraryFileName(LibraryType::SwScale, "myscale.so");
    EXPECT_TRUE(loader.LoadLibrary(LibraryType::AVFilter));
    // A library already loaded is not loaded again, so its action runs just once.
    EXPECT_TRUE(loader.LoadLibrary(LibraryType::AVFilter));
    EXPECT_EQ(runs, 1);
    // A throwing action fails the load, its text becomes the error under the set file name, and
    // the library stays unloaded.
    EXPECT_FALSE(loader.LoadLibrary(LibraryType::SwScale));
    EXPECT_EQ(loader.LastError(), "Load library myscale.so error: scaler self-test failed");
    EXPECT_FALSE(loader.IsLibraryLoaded(LibraryType::SwScale));
}

TEST(LibraryLoader, AnEmptySetIsAProgrammingError)
{
    LibraryLoader loader;
    // A set of 0 holds no library and throws AssertionFailure.
    EXPECT_THROW(loader.LoadLibrarySet(0), AssertionFailure);
    EXPECT_THROW(loader.AllLoaded(0), AssertionFailure);
}

TEST(LibraryLoader, TheProgramsLoaderHooksTheLoggerAndMakesUnicodeNamesOpenable)
{
    test::LoadMediaLibraries();
    EXPECT_TRUE(UnicodeProtocolRegistered());
    std::vector<std::string> messages;
    LoggerInstance().SetOnLog(
        [&](const void*, std::uint32_t, LogLevel, const std::string& text) { messages.push_back(text); });
    // The trailing newline is dropped before the text reaches the logger.
    av_log(nullptr, AV_LOG_ERROR, "through the logger\n");
    LoggerInstance().SetOnLog({});
    EXPECT_EQ(messages, std::vector<std::string>{"through the logger"});

    LoaderInstance().UnloadLibrary(LibraryType::AVUtil);
    // With AVUtil unloaded, hooking the log is an assertion failure; the libraries are loaded
    // again for later tests.
    EXPECT_THROW(LoggerInstance().HookLibraryLog(), AssertionFailure);
    test::LoadMediaLibraries();
}

} // namespace
} // namespace varno
