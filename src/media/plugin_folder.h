// Where frame-hook plug-ins may come from. A plug-in runs inside the converter with the user's rights,
// and its name arrives in option text, so it loads only from the program's own plug-in folder, by a
// path that says so: never a bare name looked up on the library search path, never a file that only a
// "..", or a link, places outside that folder.
#pragma once

#include <string>

namespace varno {

// "plugins/" beside the running executable.
std::string ProgramPluginFolder();

struct PluginFile
{
    // The file to load: absolute, links resolved. Empty when refused.
    std::string Path;
    // Why `given` may not load, as one line for the log.
    std::string Refusal;
};

// `given` must be an absolute path without a ".." part that names, once links are resolved, a regular
// file inside `folder` (itself resolved) or one of its subfolders.
PluginFile ResolvePluginFile(const std::string& given, const std::string& folder);

} // namespace varno
