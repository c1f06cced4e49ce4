#include "jobs/source_probe.h"

#include "probe/media_probe.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

namespace varno {

ProbedSource ProbeSource(const std::string& path, const std::function<bool()>& stopped)
{
    ProbedSource source;
    std::error_code failure;
    const std::filesystem::file_status status = std::filesystem::status(path, failure);
    if (std::filesystem::is_directory(status)) {
        source.Folder = true;
        return source;
    }
    // A pipe or a device would keep the reading waiting for a writer, here and in a conversion.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        source.Error = "not a regular file";
        return source;
    }
    // The media libraries call an empty file "invalid data", which tells the user less.
    if (std::filesystem::is_regular_file(status) && std::filesystem::file_size(path, failure) == 0 &&
        !failure) {
        source.Error = "the file is empty";
        return source;
    }
    try {
        MediaProbe probe;
        probe.SetStopCheck(stopped);
        source.Opened = probe.LoadFile(path);
        if (source.Opened)
            source.Duration = std::max<std::int64_t>(0, probe.GetFileStreamInfo().Duration);
        else
            source.Error = probe.LastError();
    } catch (const std::exception& error) {
        source.Error = error.what();
    }
    if (!source.Opened && source.Error.empty())
        source.Error = "the file cannot be read";
    return source;
}

} // namespace varno
