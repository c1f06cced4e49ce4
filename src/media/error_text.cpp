#include "media/error_text.h"

#include "media/text_printf.h"

#include <cerrno>
#include <cstring>

extern "C" {
#include <libavutil/error.h>
}

namespace varno {

namespace {

const char* KnownErrorText(int code)
{
    switch (code) {
    case AVERROR(ENOENT):
        return "No such file or directory";
    case AVERROR(EIO):
        return "I/O error";
    case AVERROR(ENOMEM):
        return "Not enough memory";
    case AVERROR(EINVAL):
    case AVERROR_INVALIDDATA:
        return "Invalid data found when processing input";
    case AVERROR(EPIPE):
    case AVERROR_EOF:
        return "End of file";
    case AVERROR(EDOM):
        return "Number syntax expected in filename";
    case AVERROR(EILSEQ):
        return "Unknown format";
    case AVERROR(EPROTONOSUPPORT):
    case AVERROR_PROTOCOL_NOT_FOUND:
        return "Unsupported network protocol";
    case AVERROR_PATCHWELCOME:
        return "Not yet implemented in FFmpeg";
    default:
        return nullptr;
    }
}

// The system's own description of a code made from an error number ("Permission denied"), or nullptr
// for the library's tag codes and numbers the system does not know. -1 is left out: the libraries
// return it as a plain "failed" far more often than as the number of a refused operation.
const char* SystemErrorText(int code)
{
    if (code >= -1 || code <= -4096)
        return nullptr;
    return strerrordesc_np(-code);
}

} // namespace

std::string FormatErrorText(const std::string& prefix, int code)
{
    const char* text = KnownErrorText(code);
    if (text == nullptr)
        text = SystemErrorText(code);
    return prefix + ": " +
           (text != nullptr ? std::string(text) : FormatText("Error number %d occurred", code));
}

} // namespace varno
