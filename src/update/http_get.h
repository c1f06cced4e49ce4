// One HTTP GET of a small file, with a deadline and a size limit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace varno {

struct DownloadLimits
{
    // The longest wait for the whole answer, from the request on.
    int ReadTimeoutMs = 15000;
    // A notice file is a few kilobytes; anything much larger is not one.
    std::int64_t MaxBytes = 256 * 1024;
};

// Fetches `address` (http or https only) and gives the body when the server answers 200 with one
// within the limits. Qt events keep being served while it waits (a running Qt application is needed).
// Any failure (other scheme, no answer in time, an HTTP error, a body over the limit, the application
// quitting meanwhile) gives nothing, silently.
std::optional<std::string> HttpGet(const std::string& address, const DownloadLimits& limits = {});

} // namespace varno
