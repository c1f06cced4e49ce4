// Setting a task up from its option records: the input when the task is added, then each output, in
// the order that lets record fields win over the option text and the text fill empty fields.
#pragma once

#include "engine/options/option_records.h"
#include "engine/options/transcoder_base.h"
#include "media/result.h"

#include <string>

namespace varno {

// Applies each line of `text`. Stream options handled per output ("newvideo", "newaudio",
// "newsubtitle", "apre", "vpre", "spre", "vfilters", "vf") are skipped; codecs and the frame size only
// apply to an input.
void ApplyOptionText(TranscoderBase& engine, const std::string& text, bool forInput);

// Resets the engine, applies the input record and opens the input; a failure carries the message.
Result SetUpTaskInput(TranscoderBase& engine, InputOptions& input, const std::string& fileName);

// Applies one output record and opens the output; on failure the record returns to its initial
// values and the result carries the message.
Result SetUpTaskOutput(TranscoderBase& engine, OutputOptions& output, const std::string& fileName);

} // namespace varno
