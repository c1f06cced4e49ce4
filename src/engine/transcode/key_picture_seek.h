// Seeking an input to a start time so that decoding can begin there: at a key picture at or before it.
#pragma once

#include <cstdint>

extern "C" {
#include <libavformat/avformat.h>
}

namespace varno {

// Seeks `context` backward to `timestamp` (µs of container time) so that reading from there meets a key
// picture of the video shown no later than `timestamp` before any picture from `timestamp` on; the
// pictures before that time are the caller's to decode and drop. Where the container's seek lands too
// late for that (a timestamp search without an index lands on any picture, a key picture found by its
// decoding time may be shown after `timestamp`), it seeks further back, down to the file's start.
struct KeyPictureSeek
{
    int Result = 0;     // the library's result of the first seek: negative when the input cannot seek at all
    int KeyStream = -1; // the video stream whose key picture reading meets in time; -1 when none was seen
};
KeyPictureSeek SeekToKeyPictureBefore(AVFormatContext& context, std::int64_t timestamp);

} // namespace varno
