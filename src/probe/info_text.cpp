/*
 * Assembles the probe's report with CR LF line ends: file-level lines, the container metadata,
 * then each program with its streams, and last every stream that no program lists. Stream lines
 * come from StreamLine and metadata sections from MetadataBlock; PlainInfoText removes the
 * carriage returns again.
 */
#include "probe/info_text.h"

#include "media/text_printf.h"
#include "media/time_and_size_text.h"
#include "probe/metadata_block.h"
#include "probe/stream_line.h"

#include <ctime>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace varno {

namespace {

// The value under the older tag name or, as the current demuxers name it, the newer one; "N/A" without.
std::string ProgramTag(const AVDictionary* metadata, const char* olderKey, const char* newerKey)
{
    // The older key is tried first, and the first key found wins.
    for (const char* key : {olderKey, newerKey}) {
        if (const AVDictionaryEntry* entry = av_dict_get(metadata, key, nullptr, 0))
            return entry->value;
    }
    return "N/A";
}

void AddLine(std::string& text, const std::string& line)
{
    text += line;
    text += "\r\n";
}

void AddStream(std::string& text, const AVFormatContext* context, int index)
{
    AddLine(text, StreamLine(context, index));
    text += MetadataBlock(context->streams[index]->metadata, "  ");
}

} // namespace

std::string LocalDateTimeText(std::int64_t secondsSince1970)
{
    const std::time_t time = static_cast<std::time_t>(secondsSince1970);
    std::tm local{};
    // localtime_r is the reentrant POSIX conversion; a failure gives an empty string.
    if (::localtime_r(&time, &local) == nullptr)
        return {};
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
    return FormatText("%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                      local.tm_hour, local.tm_min, local.tm_sec);
}

std::string InfoText(const AVFormatContext* context, const std::string& fileName, std::int64_t fileSize,
                     const FileStreamInfo& fileInfo)
{
    std::string text;
    AddLine(text, "File Name: " + fileName);
    AddLine(text, std::string("Format Name: ") + (context->iformat != nullptr ? context->iformat->name : ""));
    AddLine(text, std::string("Format Long Name: ") +
                      (context->iformat != nullptr && context->iformat->long_name != nullptr
                           ? context->iformat->long_name
                           : ""));
    AddLine(text, "File Size: " + FormatFileSize(fileSize));
    AddLine(text, "Duration: " + (fileInfo.Duration >= 0 ? FormatTimestamp(fileInfo.Duration) : "N/A"));
    if (fileInfo.StartTime >= 0)
        AddLine(text, "StartTime: " + SecondsText(fileInfo.StartTime));
    // The division truncates: 128999 b/s prints "128 kb/s", and 0 or an unknown rate prints N/A.
    AddLine(text, fileInfo.BitRate >= 1 ? FormatText("Bit Rate: %d kb/s", fileInfo.BitRate / 1000)
                                        : std::string("Bit Rate: N/A"));
    // A Timestamp of 0 means the file has no creation-time tag, so the line is left out.
    if (fileInfo.Timestamp > 0)
        AddLine(text, "Time Stamp: " + LocalDateTimeText(fileInfo.Timestamp));
    text += MetadataBlock(context->metadata, "");

    // `listed` marks the streams printed under a program, so the last loop shows each remaining
    // stream once. A stream in two programs is printed under both.
    std::vector<bool> listed(context->nb_streams, false);
    for (unsigned p = 0; p < context->nb_programs; ++p) {
        const AVProgram* program = context->programs[p];
        AddLine(text, FormatText("Program %d %s@%s", program->id,
                                 ProgramTag(program->metadata, "provider_name", "service_provider").c_str(),
                                 ProgramTag(program->metadata, "name", "service_name").c_str()));
        text += MetadataBlock(program->metadata, "  ");
        for (unsigned s = 0; s < program->nb_stream_indexes; ++s) {
            const unsigned index = program->stream_index[s];
            // Out-of-range indexes are skipped, which also keeps the write to `listed` in bounds.
            if (index >= context->nb_streams)
                continue;
            AddStream(text, context, static_cast<int>(index));
            listed[index] = true;
        }
    }
    for (unsigned index = 0; index < context->nb_streams; ++index) {
        if (!listed[index])
            AddStream(text, context, static_cast<int>(index));
    }
    return text;
}

std::string PlainInfoText(std::string infoText)
{
    // Only the CRs are removed; the LFs stay as the line ends.
    std::erase(infoText, '\r');
    return infoText;
}

} // namespace varno
