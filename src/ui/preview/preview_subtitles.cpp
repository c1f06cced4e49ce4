#include "ui/preview/preview_subtitles.h"

#include "base/text_rules.h"
#include "jobs/subtitle_filter.h"
#include "subtitles/subtitle_charset.h"
#include "subtitles/subtitle_cues.h"
#include "subtitles/subtitle_file.h"

namespace varno::ui {

namespace {

// The subtitle reader takes UTF-8 and, by their marks, UTF-16 files as they are; other encodings are
// named to it.
std::string CharsetToName(const std::string& charset)
{
    if (IsUtf8Name(charset) || ContainsText(charset, "UTF-16") || ContainsText(charset, "UTF16"))
        return {};
    return charset;
}

} // namespace

// The preview's pictures carry the source's own times, which a stream's cues carry too; a file's cues count
// from 0, which is the source's start for the usual files.
PictureAdditions AdditionsFor(const std::string& source, const PreviewSubtitles& subtitles)
{
    const SubtitleChoice& choice = subtitles.Choice;
    PictureAdditions additions;
    additions.SubtitleStream = kNoSubtitleStream;
    switch (choice.Source) {
    case SubtitleSource::None:
        break;
    case SubtitleSource::Stream: {
        additions.SubtitleStream = choice.Stream;
        TextSubtitleBurn burn;
        burn.File = source;
        burn.Stream = choice.Stream;
        burn.Style = subtitles.Style;
        additions.TextStreamFilter = TextSubtitleFilter(burn);
        // Whether the stream is a script with its own look shows when the player opens it.
        burn.OwnStyles = true;
        additions.StyledTextStreamFilter = TextSubtitleFilter(burn);
        break;
    }
    case SubtitleSource::File: {
        TextSubtitleBurn burn;
        burn.File = choice.File;
        burn.Charset = CharsetToName(SubtitleFileCharset(choice.File, choice.Charset));
        burn.OwnStyles = SubtitleFormatOfFile(choice.File) == SubtitleFormat::Ass;
        burn.Style = subtitles.Style;
        additions.VideoFilter = TextSubtitleFilter(burn);
        break;
    }
    }
    return additions;
}

} // namespace varno::ui
