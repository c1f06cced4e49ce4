/*
 * Checks a plug-in path that arrives in option text before it may be loaded, and returns either
 * the resolved path or a refusal line. The checks run in order: the path is absolute, it has no
 * "..", the folder exists, the parent folder resolves inside it, the file resolves inside it, and
 * the file is a regular file.
 */
#include "media/plugin_folder.h"

#include "base/system_folders.h"

#include <filesystem>

namespace varno {

namespace {

namespace fs = std::filesystem;

// Path stays empty in every refusal, so a caller can test Path alone.
PluginFile Refuse(const std::string& given, const std::string& folder, const std::string& why)
{
    return {{},
            "Frame-hook plug-in \"" + given + "\" refused: " + why +
                " (plug-ins load by absolute path from " + folder + " only)"};
}

bool HasParentPart(const fs::path& path)
{
    for (const fs::path& part : path) {
        if (part == "..")
            return true;
    }
    return false;
}

// True when `inner` is `outer` or lies below it; both resolved.
bool Contains(const fs::path& outer, const fs::path& inner)
{
    // Components are compared one by one, and every part of `outer` must equal the same part of
    // `inner`, so /a/plug does not count as inside /a/plugins.
    auto o = outer.begin();
    auto i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (i == inner.end() || *o != *i)
            return false;
    }
    return true;
}

} // namespace

std::string ProgramPluginFolder()
{
    return ExecutableFolder() + "plugins/";
}

PluginFile ResolvePluginFile(const std::string& given, const std::string& folder)
{
    const fs::path path(given);
    if (!path.is_absolute())
        return Refuse(given, folder, "not an absolute path");
    if (HasParentPart(path))
        return Refuse(given, folder, "its path contains \"..\"");
    std::error_code error;
    const fs::path resolvedFolder = fs::canonical(folder, error);
    if (error)
        return Refuse(given, folder, "the plug-in folder does not exist");
    // The folder named must itself be the plug-in folder (or below it), not a link elsewhere into it.
    const fs::path resolvedParent = fs::canonical(path.parent_path(), error);
    if (error || !Contains(resolvedFolder, resolvedParent))
        return Refuse(given, folder, "outside the plug-in folder");
    const fs::path resolved = fs::canonical(path, error);
    if (error)
        return Refuse(given, folder, "no such file");
    // Contains also holds for the folder itself, so naming the folder is refused here, and so is a
    // link whose target leaves the folder.
    if (!Contains(resolvedFolder, resolved) || resolved == resolvedFolder)
        return Refuse(given, folder, "it leads outside the plug-in folder, to " + resolved.string());
    if (!fs::is_regular_file(resolved, error))
        return Refuse(given, folder, "not a regular file");
    return {resolved.string(), {}};
}

} // namespace varno
