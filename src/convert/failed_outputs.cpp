/*
 * Deletes each named output that is a regular file, so a missing name or a directory is skipped.
 */
#include "convert/failed_outputs.h"

#include "media/file_names.h"

#include <filesystem>

namespace varno {

void RemoveOutputsOfFailedTask(const std::vector<std::string>& fileNames)
{
    for (const std::string& name : fileNames) {
        const std::string path = DisplayFileName(name);
        std::error_code error;
        // Errors go into error and are never thrown.
        if (std::filesystem::is_regular_file(path, error))
            std::filesystem::remove(path, error);
    }
}

} // namespace varno
