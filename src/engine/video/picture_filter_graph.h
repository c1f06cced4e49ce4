// A chain of the libraries' video filters between a "buffer" source named "src", fed with pictures of
// one shape, and a "buffersink" named "out" that hands pictures back in one pixel format.
#pragma once

#include "media/av_handles.h"

#include <string>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/rational.h>
}

struct AVFilterContext;

namespace varno {

// What the source is told about the pictures it will be fed.
struct PictureSource
{
    int Width = 0;
    int Height = 0;
    int PixelFormat = -1;
    AVRational TimeBase{1, 25};
    AVRational SampleAspect{0, 1};
};

// The source of `picture`, keeping the time base and aspect of `like`.
PictureSource SourceOf(const AVFrame& picture, const PictureSource& like);
bool SameShape(const PictureSource& first, const PictureSource& second);

// Every call returning int answers 0 or the library's (negative) error code; after a failing build step
// the graph is empty again.
class PictureFilterGraph
{
public:
    PictureFilterGraph() = default;
    ~PictureFilterGraph();
    PictureFilterGraph(const PictureFilterGraph&) = delete;
    PictureFilterGraph& operator=(const PictureFilterGraph&) = delete;

    // Starts a new graph with its two ends. `scalerOptions`, when not empty, are the options of the
    // scalers the graph inserts by itself to convert formats; `autoConvert` false forbids such scalers,
    // so a filter that cannot take the source's format fails the build.
    int Open(const PictureSource& source, int sinkPixelFormat, bool autoConvert,
             const std::string& scalerOptions);
    // Links the filter `name` with its option text after the last one.
    int Append(const char* name, const std::string& options);
    // Parses `text` (when not empty) between the last filter, as "in", and the sink, as "out", and
    // configures the graph.
    int Finish(const std::string& text);

    bool IsOpen() const { return configured_; }
    const PictureSource& Source() const { return source_; }
    // The pictures leaving the sink (a finished graph).
    int Width() const;
    int Height() const;
    AVRational SampleAspectRatio() const;
    AVRational TimeBase() const;

    // Feeds a picture, keeping the caller's reference; nullptr marks the end of the pictures.
    int Push(const AVFrame* picture);
    // Takes the next finished picture into `picture` (blank): AVERROR(EAGAIN) when none is ready yet,
    // AVERROR_EOF after the last.
    int Pull(AVFrame& picture);

    void Close();

private:
    int Fail(int code);

    FilterGraphPtr graph_;
    AVFilterContext* sourceFilter_ = nullptr;
    AVFilterContext* last_ = nullptr;
    AVFilterContext* sink_ = nullptr;
    PictureSource source_;
    bool configured_ = false;
};

} // namespace varno
