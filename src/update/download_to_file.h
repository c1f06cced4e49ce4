// One HTTP GET whose body replaces a file.
#pragma once

#include <cstdint>
#include <string>

namespace varno {

struct DownloadLimits
{
    // The longest wait for the whole answer, from the request on.
    int ReadTimeoutMs = 15000;
    // A notice file is a few kilobytes; anything much larger is not one.
    std::int64_t MaxBytes = 256 * 1024;
};

// Fetches `address` (http or https only) and, when the server answers 200 with a body within the
// limits, replaces `fileName` with it in one step. Qt events keep being served while it waits (a
// running Qt application is needed). Any failure (other scheme, no answer in time, an HTTP error, a
// body over the limit, the application quitting meanwhile) saves nothing and returns false, silently.
// Missing folders of `fileName` are created.
bool DownloadToFile(const std::string& address, const std::string& fileName,
                    const DownloadLimits& limits = {});

} // namespace varno
