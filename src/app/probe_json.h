// The probe's facts of an open file as one JSON object, for scripts: the same facts as its text report.
#pragma once

#include <QJsonObject>
#include <string>

namespace varno {

class ContainerProbe;

// `file`: the path as given, for a script to match its lines with its files.
// {"file", "container", "container_name", "size", "duration", "start_time", "bit_rate", "created", "tags",
// "streams": [{"index", "kind", "codec", "codec_name", "profile", "language", "duration", "bit_rate",
// video: "width", "height", "frame_rate", "pixel_format", "display_aspect"; audio: "sample_rate",
// "channels", "channel_layout", "sample_format"; subtitle: "subtitle_kind" (text or bitmap); "program",
// "tags"}]}. Times are in seconds, rates in bits per second; a fact the file does not tell is left out.
QJsonObject ProbeJson(ContainerProbe& probe, const std::string& file);

} // namespace varno
