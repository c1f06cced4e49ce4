// The player's public vocabulary: its states, its device names and the flags of a seek.
#pragma once

#include <cstdint>
#include <string>

namespace varno {

// Reported through OnState; Step is never reported, nor is Opening (the state from Open until the
// file-open or open-failed event).
enum class PlayState
{
    Play = 0,
    Pause = 1,
    Resume = 2,
    Step = 3,
    Stop = 4,
    End = 5,
    Opening = 6
};

// The sound back end's name handed to the sound output: none, "dsound" or "waveout".
enum class AudioDriver
{
    Default = 0,
    DirectSound = 1,
    WaveOut = 2
};

// The display back end. Pictures always go to the display surface the host hands to Open; the value
// is kept for the host's settings.
enum class VideoDriver
{
    Default = 0,
    DirectDraw = 1,
    Gdi = 2
};

// Bits of a seek's flags.
inline constexpr int kSeekBackward = 1;
inline constexpr int kSeekByte = 2;
inline constexpr int kSeekAny = 4;
// The picture at the target, decoded on from the key frame before it (every seek while paused is exact).
inline constexpr int kSeekExact = 16;

inline constexpr int kMaxAudioVolume = 128;

// Which of a file's subtitle streams the player shows, besides a stream's number among them (from 0).
inline constexpr int kBestSubtitleStream = -1; // the one the libraries rank first
inline constexpr int kNoSubtitleStream = -2;

// What the player draws on the pictures besides decoding them, taken at each open.
struct PictureAdditions
{
    // Filters every picture passes through after decoding (the libraries' filter graph text), empty for
    // none. Filters that cannot be built are left out, logged, so the pictures still show.
    std::string VideoFilter;
    // The subtitle stream shown: a bitmap stream is blended over the pictures by the player; it draws no
    // text itself, so for a text stream `TextStreamFilter`, which should draw that stream, joins the
    // video filters.
    int SubtitleStream = kBestSubtitleStream;
    std::string TextStreamFilter;
    // The same for an ASS or SSA stream, which keeps its own look; empty: `TextStreamFilter` serves.
    std::string StyledTextStreamFilter;

    bool operator==(const PictureAdditions&) const = default;
};

// The name for the sound output, empty for the default.
const char* AudioDriverName(AudioDriver driver);

} // namespace varno
