// A job's frame edits as JSON: for the worker process that draws them and for the saved job list.
#pragma once

#include "render/frame_edits.h"

#include <QJsonObject>
#include <optional>
#include <string>
#include <string_view>

namespace varno {

QJsonObject FrameEditsToJson(const FrameEdits& edits);
// A field that is missing keeps its initial value; nothing when a field has the wrong kind.
std::optional<FrameEdits> FrameEditsFromJson(const QJsonObject& object);

// The same as one compact line of text.
std::string EncodeFrameEdits(const FrameEdits& edits);
std::optional<FrameEdits> DecodeFrameEdits(std::string_view text);

} // namespace varno
