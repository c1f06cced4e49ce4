/*
 * Creates a unique folder per test, removes it and its contents afterwards, and provides
 * whole-file read and write helpers plus the path to the data folder.
 */
#include "support/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace varno::test {

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "varno-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer itself, so the pattern then holds the created
    // path.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    // Errors are collected, not thrown, so cleanup never throws from a destructor.
    std::error_code ignored;
    // Folders a test made read-only must become removable again.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::File(std::string_view name) const
{
    return path_ + "/" + std::string(name);
}

void WriteTextFile(const std::string& path, std::string_view bytes)
{
    // The file is truncated and written byte for byte, with no newline translation.
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The check comes after the write, so a failure to open and a failure to write both throw.
    if (!stream)
        throw std::runtime_error("cannot write " + path);
}

std::string ReadTextFile(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream bytes;
    // A file that cannot be opened gives an empty string.
    bytes << stream.rdbuf();
    return bytes.str();
}

std::string DataFile(std::string_view name)
{
    // VARNO_DATA_DIR overrides the folder given at build time.
    const char* folder = std::getenv("VARNO_DATA_DIR");
    return std::string(folder ? folder : VARNO_SOURCE_DATA_DIR) + "/" + std::string(name);
}

} // namespace varno::test
