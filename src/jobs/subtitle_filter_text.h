// The filter chain text that burns text subtitles into the pictures: a subtitle file, or a text stream of
// the source, drawn in the user's style. The preview draws with the same text the conversion uses.
#pragma once

#include "jobs/subtitle_choice.h"

#include <string>

namespace varno {

// `file` is the subtitle file, or the source when `stream` (counted among its subtitle streams from 0)
// is not negative. `charset` names the file's character encoding for the decoder; empty: UTF-8 (the
// reader itself recognises UTF-16 by its byte order mark).
std::string SubtitleFilterText(const std::string& file, int stream, const std::string& charset,
                               const SubtitleStyle& style);

} // namespace varno
