// Scratch files for fuzz targets whose code under test reads from a path: one private folder per process
// under TMPDIR, or in memory (/dev/shm) when TMPDIR is not set, removed with everything in it when the
// process ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace varno::fuzz {

// A file holding the given bytes while the object lives.
class ScratchFile
{
public:
    ScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// A path in the scratch folder; whatever is left there is removed at the end of the process.
std::string ScratchPath(const std::string& name);

// Stops the process with a message when a property of the code under test does not hold, so the fuzzer
// keeps the input as a crash.
void Require(bool holds, const char* what);

} // namespace varno::fuzz
