/*
 * Builds a fixed list of generated source-file kinds and gives each one out as a file on disk that
 * every test process can use. Pictures and Sound fill the track fields the list needs, Kind puts
 * them into a recipe, and MakeKinds assembles the list. SourceKinds builds that list once and
 * keeps it; FindSourceKind looks a kind up by name within it. SharedSource turns a kind into a
 * path, encoding the file only when no file for that recipe exists yet in the shared temporary
 * folder.
 */
#include "source_kinds.h"

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <unistd.h>

namespace varno::test {

namespace {

// Sets only codec, size, rate and length; any other VideoTrack field keeps its default unless the
// caller sets it afterwards, as MakeKinds does for bit rate, interlacing and pixel format.
VideoTrack Pictures(const std::string& codec, int width, int height, AVRational rate, double seconds)
{
    VideoTrack video;
    video.Codec = codec;
    video.Width = width;
    video.Height = height;
    video.FrameRate = rate;
    video.Seconds = seconds;
    return video;
}

// A start of 0 means the sound begins with the pictures; a positive start such as 0.5 delays it by
// that many seconds.
AudioTrack Sound(const std::string& codec, int sampleRate, int channels, double seconds, double start = 0)
{
    AudioTrack audio;
    audio.Codec = codec;
    audio.SampleRate = sampleRate;
    audio.Channels = channels;
    audio.Seconds = seconds;
    audio.StartSeconds = start;
    return audio;
}

SourceKind Kind(std::string name, std::string file, std::optional<VideoTrack> video,
                std::vector<AudioTrack> audio, double seconds)
{
    // The recipe starts empty in the aggregate and gets its tracks afterwards; a nullopt video
    // gives a kind of sound alone, and an empty audio list gives a silent one.
    SourceKind kind{std::move(name), std::move(file), {}, seconds};
    kind.Recipe.Video = std::move(video);
    kind.Recipe.Audio = std::move(audio);
    return kind;
}

std::vector<SourceKind> MakeKinds()
{
    // The rate {25, 1} is 25 pictures per second, and {30000, 1001} below is about 29.97.
    VideoTrack hd = Pictures("libx264", 1280, 720, {25, 1}, 1.0);
    hd.BitRate = 1000000;
    VideoTrack interlaced = Pictures("mpeg2video", 720, 480, {30000, 1001}, 1.0);
    interlaced.Interlaced = true;
    interlaced.BitRate = 2000000;
    // An 84x33 picture has an odd height, and its pixel format is named here because only this
    // kind sets one.
    VideoTrack tiny = Pictures("ffv1", 84, 33, {25, 1}, 1.0);
    tiny.PixelFormat = "yuv420p";
    return {
        // The sound of camera and phone files often starts a little after the pictures.
        Kind("HdH264Aac", "hd.mp4", hd, {Sound("aac", 48000, 2, 1.0, 0.04)}, 1.0),
        Kind("Mono44k", "mono.mp4", Pictures("mpeg4", 320, 240, {25, 1}, 1.0), {Sound("aac", 44100, 1, 1.0)},
             1.0),
        Kind("Surround", "surround.mkv", Pictures("mpeg4", 320, 240, {25, 1}, 1.0),
             {Sound("ac3", 48000, 6, 1.0)}, 1.0),
        Kind("NoAudio", "silent.mp4", Pictures("mpeg4", 320, 240, {25, 1}, 1.0), {}, 1.0),
        Kind("AudioOnly", "sound.m4a", std::nullopt, {Sound("aac", 44100, 2, 1.0)}, 1.0),
        Kind("Wide854", "wide.avi", Pictures("mpeg4", 854, 480, {30, 1}, 1.0), {Sound("mp2", 48000, 2, 1.0)},
             1.0),
        Kind("Tiny84x33", "tiny.mkv", tiny, {Sound("mp2", 44100, 2, 1.0)}, 1.0),
        Kind("OneFps", "slow.mp4", Pictures("mpeg4", 320, 240, {1, 1}, 2.0), {Sound("aac", 44100, 2, 2.0)},
             2.0),
        Kind("Fast200", "fast.mkv", Pictures("mpeg4", 160, 120, {200, 1}, 1.0), {Sound("mp2", 48000, 2, 1.0)},
             1.0),
        Kind("InterlacedMpeg2", "interlaced.mpg", interlaced, {Sound("mp2", 48000, 2, 1.0)}, 1.0),
        Kind("LateAudio", "late.mp4", Pictures("mpeg4", 320, 240, {25, 1}, 1.5),
             {Sound("aac", 48000, 2, 0.6, 0.5)}, 1.5),
    };
}

} // namespace

// The function-local static is built on the first call and then shared, so every caller sees the
// same list and MakeKinds runs once per process.
const std::vector<SourceKind>& SourceKinds()
{
    static const std::vector<SourceKind> kinds = MakeKinds();
    return kinds;
}

const SourceKind& FindSourceKind(const std::string& name)
{
    for (const SourceKind& kind : SourceKinds()) {
        if (kind.Name == name)
            return kind;
    }
    // An unknown name throws instead of returning a default, so a misspelt kind stops the test
    // that asked for it.
    throw std::out_of_range("no source kind " + name);
}

std::string SharedSource(const SourceKind& kind)
{
    // Test programs run a case per process, so the files are kept for all of them in one folder, named
    // by everything that makes them: a changed recipe writes a new file.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "varno-source-kinds";
    std::filesystem::create_directories(folder);
    // The key hashes the recipe's text description, so an unchanged recipe maps to the same name
    // in every process, while any change to the recipe gives a new name and a new file.
    const std::string key = std::to_string(std::hash<std::string>{}(MediaFileDescription(kind.Recipe)));
    // The kind's own file name follows the key, so its extension still picks the container.
    const std::filesystem::path path = folder / (key + "-" + kind.File);
    // Two processes may both find the file missing and both encode it; each then renames its own
    // finished copy to the same final name.
    if (!std::filesystem::exists(path)) {
        // Written beside under this process's own name and renamed, so a file under the final name is
        // always whole, whichever process made it.
        const std::filesystem::path part =
            folder / (key + "-" + std::to_string(::getpid()) + "-part-" + kind.File);
        EncodeMediaFile(part.string(), kind.Recipe);
        std::filesystem::rename(part, path);
    }
    return path.string();
}

} // namespace varno::test
