// The metadata lines of the probe's report.
#pragma once

#include <string>

struct AVDictionary;

namespace varno {

// The report's name for a tag: "TIT2" is shown as "title", "TPE1" as "artist"; other keys as they are.
std::string MetadataDisplayKey(const std::string& key);

// "<indent>Metadata:" and a line "<indent>  <key, 16 wide>: <value>" per entry but "language", each
// ending in CR LF; nothing for no dictionary or one holding only "language".
std::string MetadataBlock(const AVDictionary* dictionary, const std::string& indent);

} // namespace varno
