/*
 * Defines the deleters behind the owning handle types; each one hands its object to the library's
 * matching free or close call.
 */
#include "media/av_handles.h"

#include "media/unicode_io.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace varno {

void FrameRelease::operator()(AVFrame* frame) const
{
    av_frame_free(&frame);
}

void PacketRelease::operator()(AVPacket* packet) const
{
    av_packet_free(&packet);
}

void ScalerRelease::operator()(SwsContext* scaler) const
{
    sws_freeContext(scaler);
}

void ResamplerRelease::operator()(SwrContext* resampler) const
{
    swr_free(&resampler);
}

void CodecContextRelease::operator()(AVCodecContext* context) const
{
    avcodec_free_context(&context);
}

void BitstreamFilterRelease::operator()(AVBSFContext* filter) const
{
    av_bsf_free(&filter);
}

void FilterGraphRelease::operator()(AVFilterGraph* graph) const
{
    avfilter_graph_free(&graph);
}

void AudioFifoRelease::operator()(AVAudioFifo* fifo) const
{
    av_audio_fifo_free(fifo);
}

void InputContextRelease::operator()(AVFormatContext* context) const
{
    CloseInputFile(&context);
}

// An output written through the program's own I/O (the custom I/O flag) is not closed here. Only a
// pb opened as a file is closed, and always before the context itself is freed.
void FormatContextRelease::operator()(AVFormatContext* context) const
{
    if (context->pb != nullptr && !(context->flags & AVFMT_FLAG_CUSTOM_IO))
        CloseOutputFile(&context->pb);
    avformat_free_context(context);
}

void LibraryMemoryRelease::operator()(void* memory) const
{
    av_free(memory);
}

// std::unique_ptr calls its deleter only for a non-null pointer, so fclose and the library calls
// above never receive null from a handle.
void FileRelease::operator()(std::FILE* file) const
{
    std::fclose(file);
}

} // namespace varno
