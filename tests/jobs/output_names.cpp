/*
 * Maps a file extension, a video encoder or an audio encoder to the format name the independent
 * track reader reports, using three fixed tables and one lookup. PictureTrack picks the output's
 * picture track for comparison. Tests compare these names with the reader's fields to check that a
 * profile's container and encoders ended up in the file.
 */
#include "output_names.h"

#include <map>

namespace varno::test {

namespace {

// Keys are extensions without the dot, and several extensions share a container name, for example
// mp4, mov and 3gp all map to "MPEG-4".
const std::map<std::string, std::string> kContainers = {
    {"mp4", "MPEG-4"},      {"m4a", "MPEG-4"},    {"mov", "MPEG-4"},        {"3gp", "MPEG-4"},
    {"3g2", "MPEG-4"},      {"avi", "AVI"},       {"wmv", "Windows Media"}, {"wma", "Windows Media"},
    {"flv", "Flash Video"}, {"swf", "ShockWave"}, {"mpg", "MPEG-PS"},       {"ts", "MPEG-TS"},
    {"mkv", "Matroska"},    {"dv", "DV"},         {"mp3", "MPEG Audio"},    {"aac", "ADTS"},
    {"wav", "Wave"},        {"ogg", "Ogg"},       {"ac3", "AC-3"},          {"webm", "WebM"},
};
const std::map<std::string, std::string> kVideoFormats = {
    {"mpeg4", "MPEG-4 Visual"},
    // The XviD encoder tags its pictures with a lower-case "xvid", which the reader repeats as the format.
    {"libxvid", "xvid"},
    {"libx264", "AVC"},
    {"wmv2", "WMV2"},
    {"mjpeg", "JPEG"},
    {"dvvideo", "DV"},
    {"flv", "Sorenson Spark"},
    // In a Flash movie the reader calls the same pictures by the standard they extend.
    {"swf", "H.263"},
    {"h263", "H.263"},
    {"mpeg1video", "MPEG Video"},
    {"mpeg2video", "MPEG Video"},
    {"libx265", "HEVC"},
    {"libsvtav1", "AV1"},
    {"libvpx-vp9", "VP9"},
};
// libmp3lame and mp2 share "MPEG Audio", so both encoders pass the same check.
const std::map<std::string, std::string> kAudioFormats = {
    {"libfaac", "AAC"}, {"libmp3lame", "MPEG Audio"}, {"mp2", "MPEG Audio"}, {"ac3", "AC-3"},
    {"wmav2", "WMA"},   {"vorbis", "Vorbis"},         {"pcm_s16le", "PCM"},  {"libopus", "Opus"},
};

std::string Lookup(const std::map<std::string, std::string>& table, const std::string& key)
{
    auto found = table.find(key);
    // An unknown key yields "(unknown: key)" rather than an empty text, so an empty reader field
    // can never match it and a failed comparison shows the missing key.
    return found == table.end() ? "(unknown: " + key + ")" : found->second;
}

} // namespace

std::string ContainerName(const std::string& extension)
{
    return Lookup(kContainers, extension);
}

std::string VideoFormatName(const std::string& encoder)
{
    return Lookup(kVideoFormats, encoder);
}

std::string AudioFormatName(const std::string& encoder)
{
    return Lookup(kAudioFormats, encoder);
}

TrackInfo PictureTrack(const std::string& path)
{
    // Only a Video track that names a Format counts, and the first one found wins.
    for (auto& [type, fields] : ReadTracks(path)) {
        if (type == "Video" && !fields["Format"].empty())
            return fields;
    }
    // With no such track an empty TrackInfo comes back, which the tests take to mean the output
    // has no pictures.
    return {};
}

} // namespace varno::test
