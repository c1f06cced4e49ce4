/*
 * Opens and closes container input and output files. A "unicode:utf8:" name (once the protocol is
 * registered) or a test's failure target goes through POSIX file calls wrapped in a custom
 * AVIOContext, and every other name goes straight to the library. Each context made here owns a
 * heap OwnFile passed as its opaque pointer and is listed in a mutex-guarded set, so the close
 * functions can tell their own contexts from the library's and free the file, buffer and context
 * themselves. The read, write and seek callbacks forward to the Protocol functions, and the write
 * callback also enforces the byte limit copied from the failure point at open time.
 */
#include "media/unicode_io.h"

#include "media/file_names.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

extern "C" {
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
}

namespace varno {

namespace {

constexpr int kIoBufferSize = 64 * 1024;

// Set by RegisterUnicodeProtocol; until then UsesOwnIo is false and unicode URLs go to the library
// unchanged.
std::atomic<bool> protocolRegistered{false};

// The I/O contexts this file made, so that closing knows which ones are its own to free.
struct OwnIoContexts
{
    std::mutex lock;
    std::set<AVIOContext*> contexts;
};

OwnIoContexts& OwnIo()
{
    // A function-local static, built on first use, so the set and its mutex exist before any open
    // or close reaches them.
    static OwnIoContexts own;
    return own;
}

// failureLock guards writeFailure; WriteFailureFor copies it under the lock, so each open works on
// its own snapshot.
std::mutex failureLock;
std::optional<OutputWriteFailure> writeFailure;

// The failure point set for the file `name` (as the libraries get it), if any.
std::optional<OutputWriteFailure> WriteFailureFor(const std::string& name)
{
    std::lock_guard guard(failureLock);
    // Both sides pass through DisplayFileName, so the match is made on that form of the name and
    // not on the library's.
    if (writeFailure && writeFailure->FileName == DisplayFileName(name))
        return writeFailure;
    return std::nullopt;
}

// A file opened through the program's own I/O, with the room a test's failure point leaves it.
struct OwnFile
{
    int Handle = -1;
    // Copied once at open; clearing the failure point later does not affect a file that is already
    // open.
    std::optional<OutputWriteFailure> Failure;
    // Counts only the bytes ProtocolWrite accepted, which the failure limit is checked against.
    std::int64_t Written = 0;
};

OwnFile& FileOf(void* opaque)
{
    // opaque is the OwnFile that MakeIoContext handed to avio_alloc_context.
    return *static_cast<OwnFile*>(opaque);
}

int ReadPacket(void* opaque, std::uint8_t* buffer, int size)
{
    return ProtocolRead(FileOf(opaque).Handle, buffer, size);
}

int WritePacket(void* opaque, std::uint8_t* buffer, int size)
{
    OwnFile& file = FileOf(opaque);
    // A write that would cross the limit is refused whole, with nothing partial: with Bytes 100
    // and 90 written, a 20-byte write returns Code and Written stays 90.
    if (file.Failure && file.Written + size > file.Failure->Bytes)
        return file.Failure->Code;
    const int written = ProtocolWrite(file.Handle, buffer, size);
    if (written > 0)
        file.Written += written;
    return written;
}

std::int64_t Seek(void* opaque, std::int64_t position, int whence)
{
    return ProtocolSeek(FileOf(opaque).Handle, position, whence);
}

AVIOContext* MakeIoContext(int handle, bool write, std::optional<OutputWriteFailure> failure = std::nullopt)
{
    auto file = std::make_unique<OwnFile>(OwnFile{handle, std::move(failure), 0});
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
    AVIOContext* io = buffer != nullptr
                          ? avio_alloc_context(buffer, kIoBufferSize, write ? 1 : 0, file.get(), &ReadPacket,
                                               write ? &WritePacket : nullptr, &Seek)
                          : nullptr;
    // On failure the handle is closed here, so callers must not close it again, and the unique_ptr
    // deletes the OwnFile on return.
    if (io == nullptr) {
        av_free(buffer);
        ProtocolClose(handle);
        return nullptr;
    }
    file.release(); // the I/O context holds it now; FreeIoContext takes it back
    // The context is listed under the lock so that the close functions recognise it as made here.
    std::lock_guard guard(OwnIo().lock);
    OwnIo().contexts.insert(io);
    return io;
}

// True when `io` was made here; it is then no longer listed.
bool ForgetOwnIoContext(AVIOContext* io)
{
    std::lock_guard guard(OwnIo().lock);
    // Removing the entry makes a second close of the same context take the library's path instead
    // of freeing the file twice.
    return OwnIo().contexts.erase(io) > 0;
}

// Returns the first error of the writes, the last flush or the close.
int FreeIoContext(AVIOContext*& io)
{
    int result = 0;
    // Only write contexts are flushed; io->error then holds any error the library recorded from
    // the writes or the flush.
    if (io->write_flag) {
        avio_flush(io);
        result = io->error;
    }
    // Takes the OwnFile back from the context so that it is deleted on return, after its handle is
    // closed.
    const std::unique_ptr<OwnFile> file(static_cast<OwnFile*>(io->opaque));
    // A close error is reported only when no earlier error was.
    if (::close(file->Handle) != 0 && result >= 0)
        result = AVERROR(errno);
    // avio_context_free does not free the I/O buffer, so the context's current buffer is freed
    // first.
    av_freep(&io->buffer);
    avio_context_free(&io);
    return result;
}

bool UsesOwnIo(const std::string& libraryName)
{
    return IsUnicodeUrl(libraryName) && UnicodeProtocolRegistered();
}

} // namespace

void RegisterUnicodeProtocol()
{
    protocolRegistered = true;
}

bool UnicodeProtocolRegistered()
{
    return protocolRegistered;
}

int ProtocolOpen(const std::string& url, int flags, int* handle)
{
    int openFlags = O_RDONLY;
    // Any other flags value falls back to read-only.
    if (flags == 1)
        openFlags = O_WRONLY | O_CREAT | O_TRUNC;
    else if (flags == 2)
        openFlags = O_RDWR | O_CREAT | O_TRUNC;
    *handle = ::open(FromUnicodeUrl(url).c_str(), openFlags | O_CLOEXEC, 0666);
    return *handle < 0 ? AVERROR(errno) : 0;
}

int ProtocolRead(int handle, std::uint8_t* buffer, int size)
{
    ssize_t count;
    // A read interrupted by a signal is retried instead of being reported as an error.
    do {
        count = ::read(handle, buffer, static_cast<std::size_t>(size));
    } while (count < 0 && errno == EINTR);
    if (count < 0)
        return AVERROR(errno);
    // A zero read on a nonzero request is end of file; a zero-size request returns 0 instead.
    return count == 0 && size > 0 ? AVERROR_EOF : static_cast<int>(count);
}

int ProtocolWrite(int handle, const std::uint8_t* buffer, int size)
{
    int written = 0;
    // Loops until every byte is written, so the library never sees a short write; a zero count
    // would loop forever, so it becomes EIO.
    while (written < size) {
        ssize_t count = ::write(handle, buffer + written, static_cast<std::size_t>(size - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return count < 0 ? AVERROR(errno) : AVERROR(EIO);
        written += static_cast<int>(count);
    }
    return written;
}

std::int64_t ProtocolSeek(int handle, std::int64_t position, int whence)
{
    // AVSEEK_FORCE is only a hint, so it is cleared before whence is compared.
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) {
        struct stat facts
        {
        };
        // AVSEEK_SIZE asks for the file's size from fstat and leaves the position where it is.
        return ::fstat(handle, &facts) == 0 ? static_cast<std::int64_t>(facts.st_size) : AVERROR(errno);
    }
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)
        return AVERROR(EINVAL);
    off_t result = ::lseek(handle, static_cast<off_t>(position), whence);
    return result < 0 ? AVERROR(errno) : static_cast<std::int64_t>(result);
}

void ProtocolClose(int handle)
{
    if (handle >= 0)
        ::close(handle);
}

int OpenInputFile(AVFormatContext** context, const std::string& fileName, const AVInputFormat* format,
                  AVDictionary** options)
{
    // The name left by LibraryFileName decides the route; the library opens it by this name in
    // both cases.
    const std::string name = LibraryFileName(fileName);
    if (!UsesOwnIo(name))
        return avformat_open_input(context, name.c_str(), format, options);

    int handle = -1;
    int result = ProtocolOpen(name, 0, &handle);
    AVIOContext* io = result < 0 ? nullptr : MakeIoContext(handle, false);
    if (io == nullptr) {
        // avformat_open_input frees a caller-supplied context when it fails, so this path does the
        // same and leaves *context null.
        avformat_free_context(*context);
        *context = nullptr;
        return result < 0 ? result : AVERROR(ENOMEM);
    }
    // When the caller gave no context one is made here, so that pb can be set before opening;
    // AVFMT_FLAG_CUSTOM_IO keeps the library from closing pb itself.
    if (*context == nullptr)
        *context = avformat_alloc_context();
    if (*context != nullptr) {
        (*context)->pb = io;
        (*context)->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    result =
        *context != nullptr ? avformat_open_input(context, name.c_str(), format, options) : AVERROR(ENOMEM);
    // On failure the library frees the format context but not the custom pb, so pb is freed here,
    // once, while it is still listed.
    if (result < 0 && ForgetOwnIoContext(io))
        FreeIoContext(io);
    return result;
}

void CloseInputFile(AVFormatContext** context)
{
    if (*context == nullptr)
        return;
    // Only a custom pb can be one of ours; it is read before avformat_close_input nulls the
    // context.
    AVIOContext* io = ((*context)->flags & AVFMT_FLAG_CUSTOM_IO) != 0 ? (*context)->pb : nullptr;
    const bool ownIo = io != nullptr && ForgetOwnIoContext(io);
    avformat_close_input(context);
    if (ownIo)
        FreeIoContext(io);
}

int OpenOutputFile(AVIOContext** io, const std::string& fileName, int flags, AVDictionary** options)
{
    std::string name = LibraryFileName(fileName);
    // A failure point for this name sends the file through own I/O even when it is not a unicode
    // URL.
    std::optional<OutputWriteFailure> failure = WriteFailureFor(name);
    if (!failure && !UsesOwnIo(name))
        return avio_open2(io, name.c_str(), flags, nullptr, options);
    // A plain name becomes a unicode URL, so that ProtocolOpen can take it apart with
    // FromUnicodeUrl.
    if (!IsUnicodeUrl(name))
        name = ToUnicodeUrl(DisplayFileName(name));
    int handle = -1;
    // AVIO_FLAG_READ, which AVIO_FLAG_READ_WRITE includes, selects open mode 2 and otherwise mode
    // 1.
    const int result = ProtocolOpen(name, (flags & AVIO_FLAG_READ) != 0 ? 2 : 1, &handle);
    if (result < 0) {
        *io = nullptr;
        return result;
    }
    *io = MakeIoContext(handle, true, std::move(failure));
    // MakeIoContext has already closed the handle when it returns null.
    return *io != nullptr ? 0 : AVERROR(ENOMEM);
}

int CloseOutputFile(AVIOContext** io)
{
    if (*io == nullptr)
        return 0;
    if (ForgetOwnIoContext(*io)) {
        const int result = FreeIoContext(*io);
        *io = nullptr;
        return result;
    }
    // For a library context the write error is read from io->error before avio_closep frees the
    // context, and it takes priority over the close result.
    avio_flush(*io);
    const int written = (*io)->error;
    const int closed = avio_closep(io);
    return written < 0 ? written : closed;
}

void SetOutputWriteFailure(std::optional<OutputWriteFailure> failure)
{
    std::lock_guard guard(failureLock);
    writeFailure = failure;
}

} // namespace varno
