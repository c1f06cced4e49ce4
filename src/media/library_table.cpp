// The libraries of this build with the version each was built against and the action that makes it
// ready once it is known to match.
#include "media/library_loader.h"
#include "media/unicode_io.h"

#include <SDL2/SDL_version.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace varno {

namespace {

unsigned SdlVersion()
{
    SDL_version linked;
    SDL_GetVersion(&linked);
    return static_cast<unsigned>(linked.major) << 16 | static_cast<unsigned>(linked.minor) << 8 |
           linked.patch;
}

} // namespace

std::vector<LibraryItem> DefaultLibraryTable()
{
    // The current libraries register their codecs, formats and filters themselves; only the container
    // library has an action: it makes "unicode:utf8:" names openable.
    return {
        {LibraryType::AVCodec,
         "avcodec",
         LIBAVCODEC_VERSION_MAJOR,
         LIBAVCODEC_VERSION_MAJOR,
         avcodec_version,
         {}},
        {LibraryType::AVDevice, "avdevice", LIBAVFORMAT_VERSION_MAJOR, LIBAVFORMAT_VERSION_MAJOR, {}, {}},
        {LibraryType::AVFilter,
         "avfilter",
         LIBAVFILTER_VERSION_MAJOR,
         LIBAVFILTER_VERSION_MAJOR,
         avfilter_version,
         {}},
        {LibraryType::AVFormat, "avformat", LIBAVFORMAT_VERSION_MAJOR, LIBAVFORMAT_VERSION_MAJOR,
         avformat_version, RegisterUnicodeProtocol},
        {LibraryType::AVUtil, "avutil", LIBAVUTIL_VERSION_MAJOR, LIBAVUTIL_VERSION_MAJOR, avutil_version, {}},
        {LibraryType::SwScale,
         "swscale",
         LIBSWSCALE_VERSION_MAJOR,
         LIBSWSCALE_VERSION_MAJOR,
         swscale_version,
         {}},
        {LibraryType::SwResample,
         "swresample",
         LIBSWRESAMPLE_VERSION_MAJOR,
         LIBSWRESAMPLE_VERSION_MAJOR,
         swresample_version,
         {}},
        {LibraryType::SDL, "SDL2-2.0", 0, SDL_MAJOR_VERSION, SdlVersion, {}},
    };
}

} // namespace varno
