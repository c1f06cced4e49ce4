// What the independent reader calls the containers (by file extension) and the encoders the profiles
// store, so conversion tests can compare a profile's promise with what was written.
#pragma once

#include "fixtures/media_info.h"

#include <string>

namespace varno::test {

std::string ContainerName(const std::string& extension);
std::string VideoFormatName(const std::string& encoder);
std::string AudioFormatName(const std::string& encoder);

// The first picture track that names its format: a Flash movie also has a track for its own frames.
TrackInfo PictureTrack(const std::string& path);

} // namespace varno::test
