#include "jobs/job_subtitles.h"

#include "base/text_rules.h"
#include "jobs/subtitle_filter.h"
#include "subtitles/subtitle_charset.h"
#include "subtitles/subtitle_cues.h"
#include "subtitles/subtitle_file.h"
#include "subtitles/subtitle_sidecar.h"

#include <filesystem>
#include <memory>

namespace varno {

namespace {

std::string FileName(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

const SourceSubtitle* ChosenStream(const SubtitleChoice& choice, const SourceVideo& source)
{
    if (choice.Source != SubtitleSource::Stream || choice.Stream < 0 ||
        choice.Stream >= static_cast<int>(source.Subtitles.size()))
        return nullptr;
    return &source.Subtitles[static_cast<std::size_t>(choice.Stream)];
}

// The library's subtitle reader takes UTF-8 and, by their marks, UTF-16 files as they are; other encodings
// are named to it.
std::string CharsetToName(const std::string& charset)
{
    if (IsUtf8Name(charset) || ContainsText(charset, "UTF-16") || ContainsText(charset, "UTF16"))
        return {};
    return charset;
}

// The encoder that keeps text subtitles of the source in an output named `output`: MP4 holds them as
// timed text, Matroska as ASS or SubRip as they came; nothing for other outputs and for bitmaps.
std::string KeptSubtitleCodec(const std::string& output, const SourceSubtitle* stream)
{
    if (!stream || !stream->Text)
        return {};
    const std::string extension = LowerCase(std::filesystem::path(output).extension().string());
    if (extension == ".mp4" || extension == ".m4v" || extension == ".mov")
        return "mov_text";
    if (extension == ".mkv")
        return stream->Codec == "ass" || stream->Codec == "ssa" ? "ass" : "subrip";
    return {};
}

// A subtitle file as the stream it becomes when read as an input.
std::unique_ptr<SourceSubtitle> KeptFile(const SubtitleChoice& choice)
{
    if (choice.Source != SubtitleSource::File)
        return nullptr;
    const std::optional<SubtitleFormat> format = SubtitleFormatOfFile(choice.File);
    auto stream = std::make_unique<SourceSubtitle>();
    stream->Text = true;
    stream->Codec = format == SubtitleFormat::Ass      ? "ass"
                    : format == SubtitleFormat::WebVtt ? "webvtt"
                                                       : "subrip";
    return stream;
}

} // namespace

SubtitleChoice SubtitlesForAddedFile(const std::string& source)
{
    SubtitleChoice choice;
    const std::vector<std::string> found = SidecarSubtitleFiles(source);
    if (found.empty())
        return choice;
    choice.Source = SubtitleSource::File;
    choice.File = found.front();
    choice.FoundBeside = true;
    return choice;
}

std::optional<std::string> SubtitleSetUpFailure(const JobRecord& record, const SourceVideo& source)
{
    const SubtitleChoice& choice = record.Subtitles;
    switch (choice.Source) {
    case SubtitleSource::None:
        return std::nullopt;
    case SubtitleSource::Stream: {
        const SourceSubtitle* stream = ChosenStream(choice, source);
        const std::string name = FileName(record.SourceFile);
        if (!stream) {
            const std::size_t count = source.Subtitles.size();
            return name + ": has no subtitle stream " + std::to_string(choice.Stream) + " (" +
                   (count == 0 ? std::string("it has none")
                               : "its subtitle streams are 0 to " + std::to_string(count - 1)) +
                   ")";
        }
        if (!stream->Text && !source.HasVideo)
            return name + ": subtitle pictures need a video to be drawn on";
        return std::nullopt;
    }
    case SubtitleSource::File: {
        const SubtitleFileCheck check = CheckSubtitleFile(choice.File, choice.Charset, source.Duration);
        if (!check.Ok())
            return check.Error;
        return std::nullopt;
    }
    }
    return std::nullopt;
}

std::string ApplySubtitleChoice(const JobRecord& record, const SourceVideo& source,
                                const SubtitleStyle& style, InputOptions& input, OutputOptions& output)
{
    // The source's own subtitle streams go into the output only when the user keeps one.
    output.DisableSubtitle = true;
    const SubtitleChoice& choice = record.Subtitles;
    if (choice.Source == SubtitleSource::None || output.DisableVideo)
        return {};
    const SourceSubtitle* stream = ChosenStream(choice, source);
    if (choice.Source == SubtitleSource::Stream && !stream)
        return {};

    std::string note;
    if (choice.Keep) {
        const std::unique_ptr<SourceSubtitle> file = KeptFile(choice);
        const std::string codec = KeptSubtitleCodec(output.FileName, stream ? stream : file.get());
        if (!codec.empty()) {
            output.DisableSubtitle = false;
            output.SubtitleCodec = codec;
            output.SubtitleInput = stream ? 0 : 1;
            output.SubtitleStream = stream ? stream->StreamIndex : 0;
            if (!stream) {
                input.SubtitleFile = choice.File;
                // The library's reader takes UTF-8 and, by their marks, UTF-16 as they are; the decoder
                // converts any other encoding.
                input.SubtitleCharset = CharsetToName(SubtitleFileCharset(choice.File, choice.Charset));
            }
            return {};
        }
        note =
            "Subtitles: " + std::string(stream && !stream->Text ? "subtitle pictures" : "these subtitles") +
            " cannot be kept as a stream in this output; they are burned into the pictures instead";
    }

    if (stream && !stream->Text) {
        // Pictures: drawn on the source's pictures before the chain, which places and scales them.
        output.PictureSubtitleFile = record.SourceFile;
        output.PictureSubtitleStream = stream->StreamIndex;
        return note;
    }

    TextSubtitleBurn burn;
    burn.Style = style;
    const std::int64_t trimStart = record.TrimStart > 0 ? record.TrimStart : 0;
    if (stream) {
        burn.File = record.SourceFile;
        burn.Stream = choice.Stream;
        burn.OwnStyles = stream->Codec == "ass" || stream->Codec == "ssa";
        // The stream's cues carry the file's own times, which begin at its start time.
        burn.TimeShift = trimStart + source.StartTime;
    } else {
        burn.File = choice.File;
        burn.Charset = CharsetToName(SubtitleFileCharset(choice.File, choice.Charset));
        burn.OwnStyles = SubtitleFormatOfFile(choice.File) == SubtitleFormat::Ass;
        // A subtitle file counts from the video's first picture.
        burn.TimeShift = trimStart;
    }
    const std::string filter = TextSubtitleFilter(burn);
    output.VideoFilters = output.VideoFilters.empty() ? filter : output.VideoFilters + "," + filter;
    return note;
}

} // namespace varno
