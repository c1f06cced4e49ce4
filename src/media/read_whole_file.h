// A whole file in one buffer allocated with the libraries' allocator, as the libraries take such text
// (two-pass statistics).
#pragma once

#include <cstdint>
#include <string>

namespace varno {

// Reads `fileName` into *buffer (free it with av_free) followed by a zero byte; *size counts the bytes
// read plus that zero byte. Returns 0, -1 when the file cannot be opened or read, AVERROR(ENOMEM) when
// the memory cannot be had.
int ReadWholeFile(const std::string& fileName, char** buffer, std::int64_t* size);

} // namespace varno
