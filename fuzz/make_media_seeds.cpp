// Writes the media seeds of the convert_input fuzz target: one tiny file per input container family, made
// with the media libraries by the tests' own fixture writer, converted to the small MP4 output, and the
// same files converted to one profile of each output container family. Each seed is the output's
// selector byte followed by the media file. Run once when the seeds change:
//   cmake --build build --target make_media_seeds && build/bin/make_media_seeds fuzz/corpus/convert_input
#include "fixtures/media_writer.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using namespace varno::test;

namespace {

// MPEG-1 and MPEG-2 take only the standard rates, so those seeds run at 25 fps for a shorter time.
VideoTrack TinyVideo(const std::string& codec, int framesPerSecond = 5)
{
    VideoTrack video;
    video.Codec = codec;
    video.Width = 32;
    video.Height = 24;
    video.FrameRate = {framesPerSecond, 1};
    video.Seconds = 3.0 / framesPerSecond;
    video.BitRate = 20000;
    return video;
}

AudioTrack TinyAudio(const std::string& codec, int sampleRate)
{
    AudioTrack audio;
    audio.Codec = codec;
    audio.SampleRate = sampleRate;
    audio.Channels = 1;
    audio.Seconds = 0.3;
    audio.BitRate = 32000;
    return audio;
}

struct Seed
{
    std::string Name;
    MediaFileRecipe Recipe;
};

std::vector<Seed> Seeds()
{
    return {
        {"tiny.mp4", {"", TinyVideo("mpeg4"), {TinyAudio("aac", 8000)}, {{"title", "seed"}}, {}}},
        {"tiny.mkv", {"", TinyVideo("mpeg4"), {TinyAudio("mp2", 16000)}, {}, {}}},
        {"tiny.avi", {"", TinyVideo("mpeg4"), {TinyAudio("mp2", 16000)}, {}, {}}},
        {"tiny.mpg", {"", TinyVideo("mpeg1video", 25), {TinyAudio("mp2", 32000)}, {}, {}}},
        {"tiny.ts", {"", TinyVideo("mpeg2video", 25), {TinyAudio("mp2", 32000)}, {}, {}}},
        {"tiny.ogg", {"", std::nullopt, {TinyAudio("flac", 8000)}, {}, {}}},
        {"tiny.flv", {"", TinyVideo("flv"), {}, {}, {}}},
        {"tiny.asf", {"", TinyVideo("wmv2"), {TinyAudio("wmav2", 8000)}, {}, {}}},
        {"tiny.wav", {"", std::nullopt, {TinyAudio("pcm_u8", 8000)}, {}, {}}},
    };
}

struct ProfileSeed
{
    std::string Name;
    std::uint8_t
        Selector;      // n picks catalog profile n - 1: the general edition's 121, then the Zune edition's
    std::string Media; // the name of a seed of Seeds()
};

// One profile of each output container, muxer setting and disc target, from varied sources; sound-only
// sources go to picture profiles too, since a user may pick any profile for any file.
std::vector<ProfileSeed> ProfileSeeds()
{
    return {
        {"to-ipod.mkv", 1, "tiny.mkv"},       {"to-ipod-h264.avi", 2, "tiny.avi"},
        {"to-psp.ts", 22, "tiny.ts"},         {"to-ps3.flv", 27, "tiny.flv"},
        {"to-wmv.mp4", 33, "tiny.mp4"},       {"to-mp4.flv", 34, "tiny.flv"},
        {"to-avi.asf", 40, "tiny.asf"},       {"to-avi-xvid.mpg", 46, "tiny.mpg"},
        {"to-avi-mjpeg.ogg", 67, "tiny.ogg"}, {"to-mov-mjpeg.mp4", 68, "tiny.mp4"},
        {"to-3gp-h263.avi", 69, "tiny.avi"},  {"to-3gp.wav", 70, "tiny.wav"},
        {"to-3g2-h263.mkv", 71, "tiny.mkv"},  {"to-mov.ts", 85, "tiny.ts"},
        {"to-flv.mp4", 86, "tiny.mp4"},       {"to-swf.flv", 87, "tiny.flv"},
        {"to-mov-h264.mpg", 92, "tiny.mpg"},  {"to-mpeg2.asf", 96, "tiny.asf"},
        {"to-mpegts.mkv", 97, "tiny.mkv"},    {"to-ntsc-dvd.mp4", 98, "tiny.mp4"},
        {"to-pal-dvd.ts", 99, "tiny.ts"},     {"to-ntsc-svcd.avi", 100, "tiny.avi"},
        {"to-pal-svcd.flv", 101, "tiny.flv"}, {"to-ntsc-vcd.mpg", 102, "tiny.mpg"},
        {"to-pal-vcd.asf", 103, "tiny.asf"},  {"to-mkv.mp4", 104, "tiny.mp4"},
        {"to-mpeg1.flv", 105, "tiny.flv"},    {"to-ntsc-dv.mp4", 113, "tiny.mp4"},
        {"to-pal-dv.mpg", 114, "tiny.mpg"},   {"to-mp3.wav", 115, "tiny.wav"},
        {"to-aac.ogg", 116, "tiny.ogg"},      {"to-m4a.mp4", 117, "tiny.mp4"},
        {"to-wma.wav", 118, "tiny.wav"},      {"to-wav.asf", 119, "tiny.asf"},
        {"to-ogg.mkv", 120, "tiny.mkv"},      {"to-ac3.avi", 121, "tiny.avi"},
        {"to-zune-mp4.ts", 122, "tiny.ts"},   {"to-zune-wmv.mpg", 130, "tiny.mpg"},
        {"to-zune-dv.avi", 134, "tiny.avi"},  {"to-zune-wma.ogg", 138, "tiny.ogg"},
    };
}

std::string ReadFile(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), {}};
}

void WriteSeed(const std::string& path, std::uint8_t selector, const std::string& media)
{
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.put(static_cast<char>(selector));
    stream.write(media.data(), static_cast<std::streamsize>(media.size()));
    if (!stream)
        throw std::runtime_error("cannot write " + path);
}

void WriteSeeds(const std::string& folder)
{
    std::map<std::string, std::string> media;
    for (const Seed& seed : Seeds()) {
        // The writer takes the container from the extension, so the media file is first written under
        // the seed's own name.
        const std::string path = folder + "/" + seed.Name;
        WriteMediaFile(path, seed.Recipe);
        media[seed.Name] = ReadFile(path);
        WriteSeed(path, 0, media[seed.Name]);
    }
    for (const ProfileSeed& seed : ProfileSeeds())
        WriteSeed(folder + "/" + seed.Name, seed.Selector, media.at(seed.Media));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_media_seeds FOLDER\n");
        return 2;
    }
    try {
        WriteSeeds(argv[1]);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    return 0;
}
