/*
 * Turns media type numbers and codec identifiers into display text, and reads metadata values.
 * CodecDescription asks the library for an encoder or decoder of the id. When none is registered,
 * it falls back to the stream's codec tag. The two other overloads only take the id and tag out of
 * a codec context or out of codec parameters.
 */
#include "media/media_names.h"

#include "media/text_printf.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
}

namespace varno {

namespace {

// Only spaces are stripped from both ends. Null or all-space text gives an empty string, and
// CodecDescription then shows the short name alone.
std::string TrimBlanks(const char* text)
{
    std::string value = text != nullptr ? text : "";
    const std::size_t first = value.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return value.substr(first, value.find_last_not_of(' ') - first + 1);
}

bool Printable(std::uint32_t byte)
{
    return byte >= 32 && byte <= 126;
}

} // namespace

std::string MediaTypeName(int type)
{
    static const char* const kNames[] = {"Video", "Audio", "Data", "Subtitle", "Attachment"};
    return type >= 0 && type < 5 ? kNames[type] : "Unknown";
}

std::string CodecDescription(AVCodecID id, std::uint32_t codecTag, bool encoder)
{
    const AVCodec* codec = encoder ? avcodec_find_encoder(id) : avcodec_find_decoder(id);
    if (codec != nullptr) {
        std::string longName = TrimBlanks(codec->long_name);
        return longName.empty() ? codec->name : FormatText("%s(%s)", codec->name, longName.c_str());
    }
    if (id == AV_CODEC_ID_MPEG2TS)
        return "mpeg2ts";
    // The lowest byte is printed first, which matches tags built with their first character in the
    // lowest byte.
    const std::uint32_t bytes[4] = {codecTag & 0xff, codecTag >> 8 & 0xff, codecTag >> 16 & 0xff,
                                    codecTag >> 24};
    if (Printable(bytes[0]) && Printable(bytes[1]) && Printable(bytes[2]) && Printable(bytes[3]))
        return FormatText("%c%c%c%c / 0x%04X", bytes[0], bytes[1], bytes[2], bytes[3], codecTag);
    return FormatText("0x%04x", codecTag);
}

std::string CodecDescription(const AVCodecContext* codec, bool encoder)
{
    return CodecDescription(codec->codec_id, codec->codec_tag, encoder);
}

std::string CodecDescription(const AVCodecParameters* parameters, bool encoder)
{
    return CodecDescription(parameters->codec_id, parameters->codec_tag, encoder);
}

std::string MetadataValue(const AVDictionary* dictionary, const std::string& key,
                          const std::string& defaultValue)
{
    const AVDictionaryEntry* entry = av_dict_get(dictionary, key.c_str(), nullptr, 0);
    return entry != nullptr ? entry->value : defaultValue;
}

} // namespace varno
