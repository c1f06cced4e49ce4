// What the preview draws of a job's subtitles: the player blends a bitmap stream itself and draws text,
// from a file or a stream, through the same filter the conversion burns it in with.
#pragma once

#include "jobs/subtitle_choice.h"
#include "player/player_types.h"

#include <string>

namespace varno::ui {

struct PreviewSubtitles
{
    SubtitleChoice Choice;
    SubtitleStyle Style;
};

// Kept subtitles are drawn as well: any player shows a kept stream over the picture.
PictureAdditions AdditionsFor(const std::string& source, const PreviewSubtitles& subtitles);

} // namespace varno::ui
