// Today's formats against H.264: each re-encoding profile of the "Modern formats" category converts a
// generated 1080p and 720p clip through the command-line converter at its "Medium" quality (H.264 also at
// "Low", whose PSNR matches theirs), and the table
// gives the wall time, the output's size and the luma PSNR of the decoded output against the decoded
// source, with time and size as ratios of the H.264 profile's. The container change is timed beside them.
//
//   bench_modern_profiles [SECONDS]   clips of SECONDS (3 by default; AV1 and HEVC are slow on two cores)
#include "app/convert_cli.h"
#include "bench_fixture.h"
#include "engine/video/psnr.h"
#include "job_layer_setup.h"
#include "profiles/catalog_data.h"
#include "profiles/extra_profiles.h"
#include "profiles/global_object.h"
#include "profiles/profile_files.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace varno::bench {

namespace {

namespace fs = std::filesystem;

// One row of the table, converted once for each clip size; the order of kProfiles is the order of
// the rows.
struct Profile
{
    const char* Label;
    const char* Name; // its start in the catalog
    // Passed as the value of --quality; null leaves the flag out, so the profile runs with its own
    // settings.
    const char* Quality;
};

// The first row is the reference of the ratios: H.264 at the quality the others reach at "Medium".
constexpr Profile kProfiles[] = {
    {"H.264 (MKV, CRF 24)", "H.264 High Quality", "low"},
    {"H.264 (MKV, CRF 21)", "H.264 High Quality", "medium"},
    {"H.265/HEVC (MP4, CRF 26)", "H.265/HEVC", "medium"},
    {"AV1 (MKV, CRF 35)", "AV1 Video (*.mkv)", "medium"},
    {"AV1 (WebM, CRF 35)", "AV1 Video (*.webm)", "medium"},
    {"VP9+Opus (WebM, CRF 33)", "VP9 Video with Opus", "medium"},
    {"container change to MKV", "Change container, no re-encoding: MKV", nullptr},
};

// Returns the code of the first General-edition catalog entry whose name starts with `name`, so
// catalog order decides between entries sharing that start; throws when no entry matches.
int CodeOf(const char* name)
{
    for (const ProfileEntry& entry : CatalogProfiles(Edition::General)) {
        if (entry.Name.starts_with(name))
            return entry.Code;
    }
    throw std::runtime_error(std::string("no profile ") + name);
}

// Every picture of the best video stream of `path`, as 8-bit luma planes of `width` x `height`.
void ForEachLuma(const std::string& path, int width, int height,
                 const std::function<void(const uint8_t*)>& take)
{
    // Each decoded picture is scaled to GRAY8 at the given size, so source and output are compared
    // at the same dimensions even if their frame sizes differ.
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        throw std::runtime_error("cannot open " + path);
    avformat_find_stream_info(format, nullptr);
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index < 0 || !codec)
        throw std::runtime_error("no pictures in " + path);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, format->streams[index]->codecpar);
    avcodec_open2(decoder, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // One buffer, reused for every picture with a stride equal to `width`; `take` sees it only
    // during its call and must copy what it keeps.
    std::vector<uint8_t> luma(static_cast<std::size_t>(width) * height);
    SwsContext* scaler = nullptr;
    // Takes every picture the decoder has ready; sws_getCachedContext reuses the scaler until a
    // picture's size or format changes.
    auto drain = [&] {
        while (avcodec_receive_frame(decoder, frame) >= 0) {
            scaler = sws_getCachedContext(scaler, frame->width, frame->height,
                                          static_cast<AVPixelFormat>(frame->format), width, height,
                                          AV_PIX_FMT_GRAY8, SWS_BICUBIC, nullptr, nullptr, nullptr);
            uint8_t* planes[4] = {luma.data()};
            int strides[4] = {width};
            sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
            take(luma.data());
        }
    };
    // Packets of other streams are dropped unread, and each packet is unreferenced so the same one
    // can be read into again.
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(decoder, packet) >= 0)
            drain();
        av_packet_unref(packet);
    }
    // A null packet puts the decoder into draining mode, so the pictures it still holds come out
    // in the last drain.
    avcodec_send_packet(decoder, nullptr);
    drain();
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
}

// Luma PSNR of the output's pictures against the source's, picture by picture in order.
double LumaPsnr(const std::string& source, const std::string& output, int width, int height)
{
    // Every source picture is kept in memory: a 3-second 1080p clip at 25 pictures per second
    // holds 75 pictures of 2,073,600 bytes, about 155 MB.
    std::vector<std::vector<uint8_t>> reference;
    ForEachLuma(source, width, height, [&](const uint8_t* luma) {
        reference.emplace_back(luma, luma + static_cast<std::ptrdiff_t>(width) * height);
    });
    double error = 0;
    double samples = 0;
    std::size_t picture = 0;
    // Pictures are paired by position, so a dropped or repeated picture shifts every later pair;
    // output pictures beyond the source's count are ignored.
    ForEachLuma(output, width, height, [&](const uint8_t* luma) {
        if (picture >= reference.size())
            return;
        const std::vector<uint8_t>& wanted = reference[picture++];
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            const double difference = static_cast<double>(luma[i]) - wanted[i];
            error += difference * difference;
        }
        samples += static_cast<double>(wanted.size());
    });
    // Zero error, from identical pictures or from no picture compared at all, is reported as 99.99
    // dB instead of going through Psnr.
    return error == 0 ? 99.99 : Psnr(error, samples);
}

struct Row
{
    double Seconds = 0;
    std::uintmax_t Bytes = 0;
    double Psnr = 0;
};

Row Convert(const std::string& program, const Profile& profile, const std::string& source, int width,
            int height)
{
    // The output folder sits inside the program folder and is emptied first, so the file found
    // after the run is this run's.
    const fs::path output = fs::path(program) / "out";
    fs::remove_all(output);
    std::vector<std::string> args = {"--edition",    "general",
                                     "--profile",    std::to_string(CodeOf(profile.Name)),
                                     "--output-dir", output.string()};
    if (profile.Quality) {
        args.push_back("--quality");
        args.push_back(profile.Quality);
    }
    args.push_back(source);
    std::ostringstream out, err;
    // Only the converter call is timed; decoding for PSNR comes afterwards.
    const auto start = std::chrono::steady_clock::now();
    const int status = RunConvertCommand(args, program, out, err);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != 0)
        throw std::runtime_error(std::string(profile.Label) + ": the converter ended with " +
                                 std::to_string(status) + ": " + err.str().substr(0, 400));
    // The first entry of the output folder is taken as the converted file.
    for (const auto& entry : fs::directory_iterator(output))
        return {seconds, fs::file_size(entry.path()), LumaPsnr(source, entry.path().string(), width, height)};
    throw std::runtime_error("no output of " + std::string(profile.Label));
}

} // namespace

int Run(double seconds)
{
    av_log_set_level(AV_LOG_ERROR);
    const fs::path folder =
        fs::temp_directory_path() / "varno-bench" / ("modern-" + std::to_string(getpid()));
    const std::string program = (folder / "program").string();
    PrepareProgramFolder(program, Edition::General, CodeOf("MPEG-4 Video"), "");
    // The modern-format profile file is copied from the source data before the profile files are
    // read; any message LoadProfileFiles returns ends the run.
    fs::copy_file(fs::path(VARNO_SOURCE_DATA_DIR) / kModernFormatFileName,
                  fs::path(program) / kModernFormatFileName, fs::copy_options::overwrite_existing);
    for (const std::string& message : LoadProfileFiles(ProductInfo::ForEdition(Edition::General, program)))
        throw std::runtime_error(message);

    std::printf("%-26s %-6s %9s %7s %11s %7s %10s\n", "profile", "clip", "time s", "x H.264", "size KiB",
                "x H.264", "Y-PSNR dB");
    for (auto [width, height] : {std::pair{1920, 1080}, std::pair{1280, 720}}) {
        ClipRecipe recipe;
        recipe.Width = width;
        recipe.Height = height;
        recipe.Seconds = seconds;
        // 20 Mbit/s for the 1080p clip and 10 Mbit/s for the 720p one.
        recipe.VideoBitRate = width >= 1920 ? 20000000 : 10000000;
        // The name carries the height and tenths of a second, e.g. 3 seconds at 720p gives
        // "modern-720p-30.mp4", so each length and size gets its own cached clip.
        recipe.FileName = "modern-" + std::to_string(height) + "p-" +
                          std::to_string(static_cast<int>(seconds * 10)) + ".mp4";
        bool written = false;
        const std::string source = BenchClip(recipe, written);
        Row reference;
        for (const Profile& profile : kProfiles) {
            const Row row = Convert(program, profile, source, width, height);
            // The first profile's row becomes the reference by address, so its own ratios print as
            // 1.00 and later rows divide by it.
            if (&profile == &kProfiles[0])
                reference = row;
            std::printf("%-26s %-6s %9.2f %7.2f %11.1f %7.2f %10.2f\n", profile.Label,
                        (std::to_string(height) + "p").c_str(), row.Seconds, row.Seconds / reference.Seconds,
                        static_cast<double>(row.Bytes) / 1024.0,
                        static_cast<double>(row.Bytes) / static_cast<double>(reference.Bytes), row.Psnr);
            // Flushed after each row so results show as each slow conversion finishes.
            std::fflush(stdout);
        }
    }
    fs::remove_all(folder);
    return 0;
}

} // namespace varno::bench

int main(int argc, char** argv)
{
    try {
        // The optional argument is parsed with std::stod; text it cannot read throws and is
        // reported like any other failure, with status 1.
        return varno::bench::Run(argc > 1 ? std::stod(argv[1]) : 3.0);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "bench_modern_profiles: %s\n", failure.what());
        return 1;
    }
}
