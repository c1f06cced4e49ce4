/*
 * Runs one full conversion through the engine for a test and collects its outcome: log lines,
 * progress reports, whether setup succeeded and whether the run finished. Convert installs its own
 * callback on the global logger and switches off main-thread delivery. Before returning it clears
 * the callback and switches that delivery back on. The packet counters open a written file with
 * libavformat alone and count the video packets that pass a predicate.
 */
#include "conversion.h"

#include "engine/options/task_setup.h"
#include "media/logger.h"

#include <mutex>

extern "C" {
#include <libavformat/avformat.h>
}

namespace varno::test {

bool Conversion::Logged(const std::string& text) const
{
    for (const auto& line : Log) {
        if (line.second.find(text) != std::string::npos)
            return true;
    }
    return false;
}

Conversion Convert(const ConversionRequest& request)
{
    Conversion result;
    // Appends to Log are serialized with this lock in case the callback is invoked from more than
    // one thread.
    std::mutex logLock;
    LoggerInstance().SetTriggerEventInMainThread(false);
    LoggerInstance().SetOnLog([&](const void*, std::uint32_t, LogLevel level, const std::string& text) {
        std::lock_guard<std::mutex> lock(logLock);
        result.Log.emplace_back(level, text);
    });
    {
        Transcoder engine;
        InputOptions input = request.InputRecord;
        OutputOptions output = request.OutputRecord;
        Result set = SetUpTaskInput(engine, input, request.Input);
        // Output setup runs only when input setup succeeded, so Error holds the first failure.
        if (set)
            set = SetUpTaskOutput(engine, output, request.Output);
        result.Opened = set.Ok();
        result.Error = set.Error();
        if (result.Opened) {
            engine.onProgress = [&](const ProgressReport& report) {
                result.Reports.push_back(report);
                if (request.OnReport)
                    request.OnReport(engine, report);
            };
            engine.ProgressInterval = 0;
            if (request.Prepare)
                request.Prepare(engine);
            // A throw from Transcode leaves Finished false and keeps the exception's text as
            // Error.
            try {
                result.Finished = engine.Transcode();
            } catch (const std::exception& failure) {
                result.Error = failure.what();
            }
        }
        engine.Reset();
    }
    // Detached before returning because the callback refers to locals of this call.
    LoggerInstance().SetOnLog({});
    LoggerInstance().SetTriggerEventInMainThread(true);
    return result;
}

namespace {
// The video packets of `path` that `counts` takes; -1 when the file cannot be opened.
template <typename Predicate>
int CountVideoPackets(const std::string& path, Predicate counts)
{
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0)
        return -1;
    int count = 0;
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(context, packet) >= 0) {
        if (context->streams[packet->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            counts(*packet))
            ++count;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&context);
    return count;
}
} // namespace

int VideoPackets(const std::string& path)
{
    return CountVideoPackets(path, [](const AVPacket& packet) { return packet.size > 0; });
}

int KeyPictures(const std::string& path)
{
    return CountVideoPackets(path,
                             [](const AVPacket& packet) { return (packet.flags & AV_PKT_FLAG_KEY) != 0; });
}

} // namespace varno::test
