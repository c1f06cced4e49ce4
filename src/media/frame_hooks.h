// Frame-hook plug-ins: shared objects that see every output picture of a conversion. A plug-in file is
// loaded once per process and stays loaded; each hook list keeps its own configured entries. Only files
// of the program's plug-in folder load (media/plugin_folder.h).
#pragma once

#include "media/frame_hook_plugin.h"

#include <string>
#include <vector>

namespace varno {

struct FrameHookEntry
{
    FrameHookConfigure Configure = nullptr;
    FrameHookProcess Process = nullptr;
    FrameHookRelease Release = nullptr;
    void* Context = nullptr;
};

// In the order added; the engine task owns one.
using FrameHookList = std::vector<FrameHookEntry>;

// `args` begins with the plug-in's file name: an absolute path into the program's plug-in folder
// (ProgramPluginFolder(); see ResolvePluginFile). Returns 0, or -2 (no arguments, no "Process", or
// arguments but no "Configure"), -1 (the file is refused or does not load), -22 ("Configure" failed),
// -12 (out of memory); each failure but the first is logged through the libraries' log at the error
// level.
int AddFrameHook(FrameHookList& list, const std::vector<std::string>& args);
// The same with another plug-in folder.
int AddFrameHook(FrameHookList& list, const std::vector<std::string>& args, const std::string& pluginFolder);

// Calls each entry's Process in list order.
void RunFrameHooks(const FrameHookList& list, FrameHookPicture* picture, int pixelFormat, int width,
                   int height, std::int64_t pts);

// Calls each entry's Release and empties the list.
void ReleaseFrameHooks(FrameHookList& list);

} // namespace varno
