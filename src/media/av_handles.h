// Owning handles for the media libraries' objects and for C files: each object has exactly one owner,
// which frees it the library's way however its scope is left.
#pragma once

#include <cstdio>
#include <memory>

struct AVAudioFifo;
struct AVBSFContext;
struct AVCodecContext;
struct AVFilterGraph;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;
struct SwsContext;

namespace varno {

struct FrameRelease
{
    void operator()(AVFrame* frame) const;
};
struct PacketRelease
{
    void operator()(AVPacket* packet) const;
};
struct ScalerRelease
{
    void operator()(SwsContext* scaler) const;
};
struct ResamplerRelease
{
    void operator()(SwrContext* resampler) const;
};
struct CodecContextRelease
{
    void operator()(AVCodecContext* context) const;
};
struct BitstreamFilterRelease
{
    void operator()(AVBSFContext* filter) const;
};
struct FilterGraphRelease
{
    void operator()(AVFilterGraph* graph) const;
};
struct AudioFifoRelease
{
    void operator()(AVAudioFifo* fifo) const;
};
// A container opened for reading: closed with its input, the program's own I/O included.
struct InputContextRelease
{
    void operator()(AVFormatContext* context) const;
};
// A container the program made itself (an output, a store of defaults): its output file, when one is
// still open, is closed first.
struct FormatContextRelease
{
    void operator()(AVFormatContext* context) const;
};
// Memory from the libraries' allocator (av_malloc), such as text handed to a codec context.
struct LibraryMemoryRelease
{
    void operator()(void* memory) const;
};
struct FileRelease
{
    void operator()(std::FILE* file) const;
};

using FramePtr = std::unique_ptr<AVFrame, FrameRelease>;
using PacketPtr = std::unique_ptr<AVPacket, PacketRelease>;
using ScalerPtr = std::unique_ptr<SwsContext, ScalerRelease>;
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerRelease>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextRelease>;
using BitstreamFilterPtr = std::unique_ptr<AVBSFContext, BitstreamFilterRelease>;
using FilterGraphPtr = std::unique_ptr<AVFilterGraph, FilterGraphRelease>;
using AudioFifoPtr = std::unique_ptr<AVAudioFifo, AudioFifoRelease>;
using InputContextPtr = std::unique_ptr<AVFormatContext, InputContextRelease>;
using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextRelease>;
template <typename T>
using LibraryMemoryPtr = std::unique_ptr<T, LibraryMemoryRelease>;
using FilePtr = std::unique_ptr<std::FILE, FileRelease>;

} // namespace varno
