#include "ui/preview/preview_subtitles.h"

#include "jobs/subtitle_charset.h"
#include "jobs/subtitle_filter_text.h"

namespace varno::ui {

PictureAdditions AdditionsFor(const std::string& source, const PreviewSubtitles& subtitles)
{
    const SubtitleChoice& choice = subtitles.Choice;
    PictureAdditions additions;
    additions.SubtitleStream = kNoSubtitleStream;
    switch (choice.Source) {
    case SubtitleSource::None:
        break;
    case SubtitleSource::Stream:
        additions.SubtitleStream = choice.Stream;
        additions.TextStreamFilter = SubtitleFilterText(source, choice.Stream, {}, subtitles.Style);
        break;
    case SubtitleSource::File:
        additions.VideoFilter = SubtitleFilterText(
            choice.File, -1, SubtitleFileCharset(choice.File, choice.Charset), subtitles.Style);
        break;
    }
    return additions;
}

} // namespace varno::ui
