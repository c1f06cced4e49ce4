/*
 * Loads frame-hook plug-ins and keeps the configured hooks of each list. AddFrameHook resolves the
 * file against the plug-in folder and opens the module, or takes it from a process-wide map keyed
 * by resolved path under a mutex. It then looks up the three entry points, runs Configure with the
 * arguments and appends the entry. RunFrameHooks calls each Process in order, and
 * ReleaseFrameHooks calls each Release and clears the list. The code shown never closes a module
 * once it is in the map.
 */
#include "media/frame_hooks.h"

#include "media/plugin_folder.h"

#include <dlfcn.h>
#include <map>
#include <mutex>
#include <new>

extern "C" {
#include <libavutil/log.h>
}

namespace varno {

namespace {

// Resolved plug-in file to its module.
struct LoadedPlugins
{
    std::mutex lock;
    // Keyed by resolved path, so two names that resolve to one file share one module.
    std::map<std::string, void*> modules;
};

LoadedPlugins& Plugins()
{
    static LoadedPlugins plugins;
    return plugins;
}

void* PluginModule(const std::string& fileName, const std::string& pluginFolder)
{
    const PluginFile file = ResolvePluginFile(fileName, pluginFolder);
    // An empty path means the folder check refused the file; Refusal holds the reason logged.
    if (file.Path.empty()) {
        av_log(nullptr, AV_LOG_ERROR, "%s\n", file.Refusal.c_str());
        return nullptr;
    }
    LoadedPlugins& plugins = Plugins();
    // The lock spans both the lookup and dlopen, so concurrent first loads of one file record a
    // single module.
    std::lock_guard guard(plugins.lock);
    if (auto found = plugins.modules.find(file.Path); found != plugins.modules.end())
        return found->second;
    // RTLD_NOW resolves all symbols at open time, so a missing dependency fails here rather than
    // at the first Process call; RTLD_LOCAL keeps the plug-in's symbols out of other modules'
    // lookups.
    void* module = ::dlopen(file.Path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* reason = ::dlerror();
        // dlerror can return null; the file name is logged instead.
        av_log(nullptr, AV_LOG_ERROR, "%s\n", reason != nullptr ? reason : fileName.c_str());
        return nullptr;
    }
    plugins.modules.emplace(file.Path, module);
    return module;
}

template <typename Function>
Function EntryPoint(void* module, const char* name)
{
    // dlsym yields null for a missing symbol; AddFrameHook checks each result it needs.
    return reinterpret_cast<Function>(::dlsym(module, name));
}

} // namespace

int AddFrameHook(FrameHookList& list, const std::vector<std::string>& args)
{
    return AddFrameHook(list, args, ProgramPluginFolder());
}

int AddFrameHook(FrameHookList& list, const std::vector<std::string>& args, const std::string& pluginFolder)
{
    // Returned without logging, unlike the other failures.
    if (args.empty())
        return -2;
    const std::string& fileName = args.front();
    void* module = PluginModule(fileName, pluginFolder);
    if (module == nullptr)
        return -1;

    try {
        FrameHookEntry entry;
        entry.Configure = EntryPoint<FrameHookConfigure>(module, "Configure");
        entry.Process = EntryPoint<FrameHookProcess>(module, "Process");
        entry.Release = EntryPoint<FrameHookRelease>(module, "Release");
        if (entry.Process == nullptr) {
            av_log(nullptr, AV_LOG_ERROR, "Failed to find Process entrypoint in %s\n", fileName.c_str());
            return -2;
        }
        // A plug-in without Configure is accepted only when the file name is its sole argument.
        if (entry.Configure == nullptr && args.size() > 1) {
            av_log(nullptr, AV_LOG_ERROR, "Failed to find Configure entrypoint in %s\n", fileName.c_str());
            return -2;
        }
        if (entry.Configure != nullptr) {
            // Configure takes mutable char*, so it works on copies. argv ends with a null after
            // argc entries, with argv[0] being the file name.
            std::vector<std::string> copies = args;
            std::vector<char*> argv;
            for (std::string& arg : copies)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            // Without Configure, Context stays null and Process receives null.
            if (entry.Configure(&entry.Context, static_cast<int>(args.size()), argv.data()) != 0) {
                av_log(nullptr, AV_LOG_ERROR, "Failed to Configure %s\n", fileName.c_str());
                return -22;
            }
        }
        list.push_back(entry);
    } catch (const std::bad_alloc&) {
        return -12;
    }
    return 0;
}

void RunFrameHooks(const FrameHookList& list, FrameHookPicture* picture, int pixelFormat, int width,
                   int height, std::int64_t pts)
{
    // Process is never null here, because AddFrameHook refuses entries without it.
    for (const FrameHookEntry& entry : list)
        entry.Process(entry.Context, picture, pixelFormat, width, height, pts);
}

void ReleaseFrameHooks(FrameHookList& list)
{
    // Release is optional, so entries without it are skipped.
    for (const FrameHookEntry& entry : list) {
        if (entry.Release != nullptr)
            entry.Release(entry.Context);
    }
    list.clear();
}

} // namespace varno
