// Writing one packet of an output stream: through its bitstream filters, then the interleaving muxer;
// and the end of every output file. A write the file system refuses ends the conversion.
#include "engine/transcode/ffmpeg_exception.h"
#include "engine/transcode/transcoder.h"
#include "media/error_text.h"
#include "media/text_printf.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
}

namespace varno {

// Each bitstream filter works on a clone, so `packet` keeps its data when a filter reports an
// error. The one packet the filter returns then replaces `packet`. Once past the filters, the
// packet goes to the DV feeder when the output file has one, and to the interleaving muxer
// otherwise.
void Transcoder::WriteFrame(OutputEntry& output, AVPacket& packet)
{
    for (std::size_t index = 0; index < output.Filters.size(); ++index) {
        AVBSFContext* filter = output.Filters[index].get();
        AVPacket* filtered = av_packet_clone(&packet);
        int result = filtered ? av_bsf_send_packet(filter, filtered) : AVERROR(ENOMEM);
        if (result >= 0)
            result = av_bsf_receive_packet(filter, filtered);
        // The filter reuses `filtered` for its output, so its result moves into `packet` and the
        // old data is dropped.
        if (result >= 0) {
            av_packet_unref(&packet);
            av_packet_move_ref(&packet, filtered);
        } else {
            const std::string text = FormatErrorText(
                FormatText("%s failed for stream %d, codec %s", output.FilterNames[index].c_str(),
                           output.Index, output.Copy ? "copy" : avcodec_get_name(output.Encoder->codec_id)),
                result);
            // Freed before the throw so the clone does not leak; av_packet_free clears the
            // pointer, so the free after the branch then does nothing.
            av_packet_free(&filtered);
            // Without ExitOnError the error is only logged, and the unfiltered packet goes on to
            // the next filter and to the write.
            if (Settings().ExitOnError)
                throw FFmpegException(text);
            LogText(LogLevel::Error, text);
        }
        av_packet_free(&filtered);
    }
    AVFormatContext* context = outputs_[static_cast<std::size_t>(output.FileIndex)].Context.get();
    packet.stream_index = output.Index;
    const AVRational timeBase = output.Stream->time_base;
    // LastDts is the end of the packet in µs: dts, or pts when dts is unknown, plus a duration
    // that is never negative. For example, with time base 1/90000, dts 180000 and duration 3600,
    // that is 183600 ticks, or 2040000 µs. With neither time known, the previous value stays.
    if (packet.dts != AV_NOPTS_VALUE) {
        output.LastDts =
            av_rescale_q(packet.dts + std::max<std::int64_t>(packet.duration, 0), timeBase, AV_TIME_BASE_Q);
    } else if (packet.pts != AV_NOPTS_VALUE) {
        output.LastDts =
            av_rescale_q(packet.pts + std::max<std::int64_t>(packet.duration, 0), timeBase, AV_TIME_BASE_Q);
    }
    // Counted before the write, so a packet whose write throws is still counted.
    ++output.FramesWritten;
    OutputContainer& container = outputs_[static_cast<std::size_t>(output.FileIndex)];
    int written =
        container.Feeder ? container.Feeder->Write(packet) : av_interleaved_write_frame(context, &packet);
    // A failed write of the buffered bytes (a full disk) is kept by the file, not always returned.
    if (written >= 0 && context->pb && context->pb->error < 0)
        written = context->pb->error;
    // Any write failure ends the conversion, whatever ExitOnError says, unlike a filter failure.
    if (written < 0)
        throw FFmpegException(FormatErrorText("av_interleaved_write_frame()", written));
}

// Every output gets its feeder's finish, its trailer and a flush, even after an earlier output
// failed, and only the first failure is thrown. A feeder that fails to finish skips its file's
// trailer, but the file is still flushed.
void Transcoder::WriteTrailers()
{
    std::string failure;
    for (OutputContainer& output : outputs_) {
        int result = output.Feeder ? output.Feeder->Finish() : 0;
        if (result >= 0)
            result = av_write_trailer(output.Context.get());
        if (AVIOContext* file = output.Context->pb) {
            avio_flush(file);
            if (result >= 0 && file->error < 0)
                result = file->error;
        }
        if (result < 0 && failure.empty())
            failure = FormatErrorText(output.FileName, result);
    }
    if (!failure.empty())
        throw FFmpegException(failure);
}

} // namespace varno
