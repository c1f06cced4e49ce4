/*
 * Reads a regular file with one fread into a buffer from av_malloc that is one byte longer than
 * the file, leaving room for the closing zero.
 */
#include "media/read_whole_file.h"

#include "media/av_handles.h"

#include <cstdio>
#include <sys/stat.h>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace varno {

int ReadWholeFile(const std::string& fileName, char** buffer, std::int64_t* size)
{
    *buffer = nullptr;
    *size = 0;
    const FilePtr file(std::fopen(fileName.c_str(), "rb"));
    struct stat facts
    {
    };
    if (!file || ::fstat(::fileno(file.get()), &facts) != 0 || !S_ISREG(facts.st_mode))
        return -1;
    const auto length = static_cast<std::size_t>(facts.st_size);
    char* data = static_cast<char*>(av_malloc(length + 1));
    if (data == nullptr)
        return AVERROR(ENOMEM);
    const std::size_t read = std::fread(data, 1, length, file.get());
    data[read] = '\0';
    *buffer = data;
    *size = static_cast<std::int64_t>(read) + 1;
    return 0;
}

} // namespace varno
