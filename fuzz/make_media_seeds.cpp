// Writes the media seeds of the convert_input fuzz target: one tiny file per container family, made with
// the media libraries by the tests' own fixture writer. Run once when the seeds change:
//   cmake --build build --target make_media_seeds && build/bin/make_media_seeds fuzz/corpus/convert_input
#include "fixtures/media_writer.h"

#include <cstdio>
#include <exception>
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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_media_seeds FOLDER\n");
        return 2;
    }
    for (const Seed& seed : Seeds()) {
        try {
            WriteMediaFile(std::string(argv[1]) + "/" + seed.Name, seed.Recipe);
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "%s: %s\n", seed.Name.c_str(), failure.what());
            return 1;
        }
    }
    return 0;
}
