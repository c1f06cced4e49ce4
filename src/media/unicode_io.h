// Files named by "unicode:utf8:" URLs, read and written by the program itself through a custom I/O
// context of the container library. Other names go to the library as they are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct AVDictionary;
struct AVFormatContext;
struct AVIOContext;
struct AVInputFormat;

namespace varno {

// Makes "unicode:utf8:" URLs openable; the loader calls it once the container library is loaded.
void RegisterUnicodeProtocol();
bool UnicodeProtocolRegistered();

// The protocol's file operations on the name inside a "unicode:utf8:" URL. Flags 0 open an existing file
// for reading, 1 create or empty it for writing, 2 create or empty it for reading and writing. Each
// returns the library's negative error code on failure (AVERROR(ENOENT) for a missing file).
int ProtocolOpen(const std::string& url, int flags, int* handle);
int ProtocolRead(int handle, std::uint8_t* buffer, int size); // AVERROR_EOF at the end
int ProtocolWrite(int handle, const std::uint8_t* buffer, int size);
// Whence 0, 1, 2 (from start, current, end) moves and returns the position; AVSEEK_SIZE returns the size.
std::int64_t ProtocolSeek(int handle, std::int64_t position, int whence);
void ProtocolClose(int handle);

// avformat_open_input for a file name as the user gave it (LibraryFileName applied). On failure
// *context is null and the library's error code is returned.
int OpenInputFile(AVFormatContext** context, const std::string& fileName, const AVInputFormat* format,
                  AVDictionary** options);
// avformat_close_input that also closes the program's own I/O of a "unicode:utf8:" URL.
void CloseInputFile(AVFormatContext** context);

// avio_open2 for writing (AVIO_FLAG_WRITE or AVIO_FLAG_READ_WRITE) a file name as the user gave it.
int OpenOutputFile(AVIOContext** io, const std::string& fileName, int flags, AVDictionary** options);
// Flushes what is buffered and closes, also the program's own I/O. Returns the first error of the
// writes, the flush or the close (the library's negative code), else 0.
int CloseOutputFile(AVIOContext** io);

// A failure point for tests, standing in for a disk that fills up: while set, the output file named
// `FileName` is opened through the program's own I/O, and each of its writes fails with `Code` once it
// would take the file past `Bytes` bytes.
struct OutputWriteFailure
{
    std::string FileName;
    int Code = 0;
    std::int64_t Bytes = 0;
};
void SetOutputWriteFailure(std::optional<OutputWriteFailure> failure);

} // namespace varno
