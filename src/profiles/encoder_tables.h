// Display names offered by the format-parameter files and the values stored for them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varno {

// "paraVideoEncoder" for a video encoder display name (compared in lower case); nothing when unknown.
std::optional<std::string> VideoEncoderValue(std::string_view displayName);
// "paraAudioEncoder" for an audio encoder display name (compared in lower case); nothing when unknown.
std::optional<std::string> AudioEncoderValue(std::string_view displayName);

// Video encoder values that name a container: the container's default encoder is used for them.
bool IsContainerVideoEncoder(std::string_view value);

// Stored encoder names of older libraries and the name of the encoder this library has for them
// ("libfaac" is "aac"); other names are returned unchanged. Stored settings keep the old names.
std::string CurrentEncoderName(std::string_view storedName);

// "paraChannel" for a channel choice (exact text); nothing when unknown.
std::optional<std::string> ChannelValue(std::string_view choice);

// "paraVolume" for a volume percentage (25 gives "64", 100 gives "256"); nothing for other numbers.
std::optional<std::string> VolumeValue(int percent);

// Display names of both tables, for checks of the shipped files.
std::vector<std::string> VideoEncoderDisplayNames();
std::vector<std::string> AudioEncoderDisplayNames();

} // namespace varno
