/*
 * Loads the engine libraries and silences the log once per process through a static initializer; a
 * failed load aborts via Require, and later calls do nothing.
 */
#include "fuzz_engine.h"

#include "fuzz_files.h"
#include "media/library_loader.h"
#include "media/logger.h"

namespace varno::fuzz {

void PrepareEngine()
{
    static const bool prepared = [] {
        Require(LoaderInstance().LoadLibrarySet(kEngineLibraries), "the media libraries load");
        LoggerInstance().SetTriggerEventInMainThread(false);
        LoggerInstance().SetOnLog([](const void*, std::uint32_t, LogLevel, const std::string&) {});
        return true;
    }();
    (void)prepared;
}

} // namespace varno::fuzz
