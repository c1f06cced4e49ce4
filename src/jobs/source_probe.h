// What adding a file to the job list needs to know of it, read by a probe of the caller's own, so that
// any thread may read it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace varno {

struct ProbedSource
{
    bool Folder = false;
    bool Opened = false;
    std::int64_t Duration = 0; // µs; 0 when unknown
    std::string Error;         // why the file cannot be added, when it is not a folder and did not open
};

// Reads `path`; once `stopped` returns true the reading stops and the file counts as not opened.
ProbedSource ProbeSource(const std::string& path, const std::function<bool()>& stopped);

} // namespace varno
