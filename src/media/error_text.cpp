#include "media/error_text.h"

#include "media/text_printf.h"

#include <cerrno>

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

} // namespace

std::string FormatErrorText(const std::string& prefix, int code)
{
    const char* text = KnownErrorText(code);
    return prefix + ": " +
           (text != nullptr ? std::string(text) : FormatText("Error number %d occurred", code));
}

} // namespace varno
