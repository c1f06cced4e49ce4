// The progress report: the figures of a running conversion, delivered to the progress handler or
// logged, and the summary at the end.
#include "engine/transcode/transcoder.h"
#include "engine/video/psnr.h"
#include "engine/video/qp_histogram.h"
#include "media/text_printf.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/time.h>
}

namespace varno {

namespace {
// The report's time before any output has one (s): above every real time, so the first one replaces it.
constexpr double kNoOutputTime = 1e10;
} // namespace

void Transcoder::Report(bool last, int fileIndex)
{
    const EngineSettings& settings = Settings();
    std::int64_t size = 0;
    if (!outputs_.empty() && outputs_.front().Context->pb) {
        // The position counts the bytes still in the output buffer, which for a small output is nearly
        // all of it until the end; the file's size counts what a muxer wrote before seeking back.
        AVIOContext* io = outputs_.front().Context->pb;
        size = std::max(avio_tell(io), avio_size(io));
    }
    ProgressReport report;
    report.FileIndex = fileIndex;
    report.Last = last;
    report.Size = size;
    report.TotalDuration = ExpectedDuration();

    std::string line;
    bool firstVideo = true;
    double time = kNoOutputTime;
    for (const OutputEntry& output : outputEntries_) {
        const double outputTime = static_cast<double>(output.LastDts) / AV_TIME_BASE;
        if (outputTime > 0 && outputTime < time)
            time = outputTime;
        if (output.Stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
            continue;
        const float quality = output.Video ? output.Video->LastQuality() / FF_QP2LAMBDA : -1.0f;
        if (firstVideo) {
            const int frames = output.Video ? output.Video->FramesWritten() : output.FramesWritten;
            const double elapsed = static_cast<double>(av_gettime_relative() - timerStart_) / AV_TIME_BASE;
            const int fps = elapsed > 1 ? static_cast<int>(frames / elapsed + 0.5) : 0;
            line += FormatText("frame=%5d fps=%3d q=%3.1f ", frames, fps, quality);
            if (last)
                line += "L";
            if (settings.QpHistogram)
                line += CountQuantiser(qpHistogram_, quality);
            if (output.Video && (output.Encoder->flags & AV_CODEC_FLAG_PSNR))
                line += PsnrText(last ? output.Video->AllPictureErrors() : output.Video->LastPictureErrors());
            report.FrameNumber = frames;
            report.Fps = fps;
            report.Quality = quality;
            firstVideo = false;
        } else {
            line += FormatText("q=%2.1f ", quality);
        }
    }
    if (time < 0.01)
        time = 0.01;

    if (onProgress || settings.Verbose > 0 || last) {
        const double bitRate = static_cast<double>(size) * 8 / time / 1000;
        line += FormatText("size=%8.0fkB time=%0.2f bitrate=%6.1fkbits/s", static_cast<double>(size) / 1024,
                           time, bitRate);
        if (totals_.FramesDuplicated || totals_.FramesDropped)
            line += FormatText(" dup=%d drop=%d", totals_.FramesDuplicated, totals_.FramesDropped);
        if (totals_.DupDropNoticed && settings.Verbose >= 0 && onProgress) {
            totals_.DupDropNoticed = false;
            LogText(LogLevel::Verbose, line);
        }
        report.BitRate = bitRate;
        report.Time = static_cast<std::int64_t>(time * AV_TIME_BASE);
        report.Line = line;
        if (onProgress)
            onProgress(report);
        else if (settings.Verbose >= 0)
            LogText(LogLevel::Verbose, line);
    }

    if (last && settings.Verbose >= 0) {
        const double raw =
            static_cast<double>(totals_.VideoBytes + totals_.AudioBytes + totals_.GlobalHeaderBytes);
        // An output without payload has no overhead to speak of.
        const double overhead = raw > 0 ? (static_cast<double>(size) - raw) * 100 / raw : 0;
        Log(LogLevel::Verbose, "video:%1.0fkB audio:%1.0fkB global headers:%1.0fkB muxing overhead %f%%\r\n",
            static_cast<double>(totals_.VideoBytes) / 1024, static_cast<double>(totals_.AudioBytes) / 1024,
            static_cast<double>(totals_.GlobalHeaderBytes) / 1024, overhead);
    }
}

} // namespace varno
