/*
 * Creates one private scratch folder per process on the first ScratchPath call, under TMPDIR,
 * /dev/shm or the system temporary folder, and removes it with its contents when that static
 * object is destroyed at exit. ScratchFile writes the given bytes to a path there and deletes the
 * file when destroyed; Require aborts with a message when a property fails.
 */
#include "fuzz_files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace varno::fuzz {

namespace {

// TMPDIR when set (a run that crashes leaves its folder there for its caller to remove), else memory.
std::filesystem::path BaseFolder()
{
    if (const char* chosen = std::getenv("TMPDIR"); chosen != nullptr && *chosen != '\0')
        return chosen;
    std::error_code error;
    return std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm"
                                                            : std::filesystem::temp_directory_path();
}

class ScratchFolder
{
public:
    ScratchFolder()
    {
        const std::filesystem::path base = BaseFolder();
        std::string pattern = (base / "varno-fuzz-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place with a unique suffix, so pattern then holds the
        // created folder's name.
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a scratch folder under " + base.string());
        path_ = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

} // namespace

std::string ScratchPath(const std::string& name)
{
    static const ScratchFolder folder;
    return folder.Path() + "/" + name;
}

ScratchFile::ScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size)
    : path_(ScratchPath(name))
{
    std::ofstream stream(path_, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // A failed open or short write leaves the stream failed, and the constructor throws.
    if (!stream)
        throw std::runtime_error("cannot write " + path_);
}

ScratchFile::~ScratchFile()
{
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

void Require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

} // namespace varno::fuzz
