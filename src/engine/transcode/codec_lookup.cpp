/*
 * Resolves an encoder or decoder name to a codec, checking that it exists, matches the wanted
 * media type and is allowed at the given strictness; the first failing check fills Error and
 * leaves Codec null.
 */
#include "engine/transcode/codec_lookup.h"

#include "media/text_printf.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace varno {

CodecLookup FindCodecByName(const std::string& name, int mediaType, bool encoder, int strictness)
{
    CodecLookup result;
    // An empty name is no request: both Codec and Error stay empty.
    if (name.empty())
        return result;
    const char* kind = encoder ? "encoder" : "decoder";
    const AVCodec* codec =
        encoder ? avcodec_find_encoder_by_name(name.c_str()) : avcodec_find_decoder_by_name(name.c_str());
    if (!codec) {
        result.Error = FormatText("Unknown %s '%s'", kind, name.c_str());
        return result;
    }
    if (codec->type != mediaType) {
        result.Error = FormatText("Invalid %s type '%s'", kind, name.c_str());
        return result;
    }
    // An experimental codec passes only at strictness experimental or below; the message then
    // suggests the library's default codec for the same ID when that one is not experimental.
    if ((codec->capabilities & AV_CODEC_CAP_EXPERIMENTAL) && strictness > FF_COMPLIANCE_EXPERIMENTAL) {
        result.Error = FormatText("%s '%s' is experimental and might produce bad results.\r\nAdd '-strict "
                                  "experimental' if you want to use it.",
                                  kind, codec->name);
        const AVCodec* stable = encoder ? avcodec_find_encoder(codec->id) : avcodec_find_decoder(codec->id);
        if (stable && !(stable->capabilities & AV_CODEC_CAP_EXPERIMENTAL))
            result.Error += FormatText("\r\nOr use the non experimental %s '%s'.", kind, stable->name);
        return result;
    }
    result.Codec = codec;
    return result;
}

} // namespace varno
