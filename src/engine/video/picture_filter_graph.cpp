/*
 * Builds and runs a libavfilter graph in a fixed order. Open creates the "buffer" source and a
 * "buffersink" restricted to one pixel format. Append links single filters one after another from
 * the source. Finish either links the last filter straight to the sink or parses filter text
 * between them, then configures the graph. Push and Pull only work after Finish has succeeded and
 * set configured_. Any failing build step goes through Fail, which empties the graph, so the
 * caller must start again with Open.
 */
#include "engine/video/picture_filter_graph.h"

#include "media/text_printf.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

namespace varno {

namespace {

// An open end of the chain, named as the filter text calls it.
AVFilterInOut* Label(const char* name, AVFilterContext* filter)
{
    // The label and its duplicated name are released together by avfilter_inout_free in Finish.
    AVFilterInOut* label = avfilter_inout_alloc();
    if (label == nullptr)
        return nullptr;
    label->name = av_strdup(name);
    label->filter_ctx = filter;
    label->pad_idx = 0;
    label->next = nullptr;
    return label;
}

} // namespace

PictureSource SourceOf(const AVFrame& picture, const PictureSource& like)
{
    // Only the shape comes from the picture; time base and aspect stay those of `like`.
    PictureSource source = like;
    source.Width = picture.width;
    source.Height = picture.height;
    source.PixelFormat = picture.format;
    return source;
}

bool SameShape(const PictureSource& first, const PictureSource& second)
{
    return first.Width == second.Width && first.Height == second.Height &&
           first.PixelFormat == second.PixelFormat;
}

PictureFilterGraph::~PictureFilterGraph()
{
    Close();
}

void PictureFilterGraph::Close()
{
    // The three filter pointers point into the graph just released, so they are cleared with it
    // and IsOpen turns false.
    graph_.reset();
    sourceFilter_ = last_ = sink_ = nullptr;
    configured_ = false;
}

int PictureFilterGraph::Fail(int code)
{
    Close();
    return code;
}

int PictureFilterGraph::Open(const PictureSource& source, int sinkPixelFormat, bool autoConvert,
                             const std::string& scalerOptions)
{
    // Opening over a built graph drops it first, so Open can be called again to rebuild.
    Close();
    source_ = source;
    graph_.reset(avfilter_graph_alloc());
    if (graph_ == nullptr)
        return AVERROR(ENOMEM);
    if (!autoConvert)
        avfilter_graph_set_auto_convert(graph_.get(), AVFILTER_AUTO_CONVERT_NONE);
    if (!scalerOptions.empty()) {
        // These options go to the scale filters the graph inserts by itself when it converts
        // formats during configuration.
        graph_->scale_sws_opts = av_strdup(scalerOptions.c_str());
        if (graph_->scale_sws_opts == nullptr)
            return Fail(AVERROR(ENOMEM));
    }
    // A picture of unknown aspect is told to the source as 0:1, which the filters pass on as unknown.
    const AVRational aspect = source.SampleAspect.den > 0 ? source.SampleAspect : AVRational{0, 1};
    // A 1920x1080 source in format 0 with time base 1/25 and unknown aspect gives
    // "video_size=1920x1080:pix_fmt=0:time_base=1/25:pixel_aspect=0/1".
    const std::string arguments = FormatText(
        "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d", source.Width, source.Height,
        source.PixelFormat, source.TimeBase.num, source.TimeBase.den, aspect.num, aspect.den);
    int result = avfilter_graph_create_filter(&sourceFilter_, avfilter_get_by_name("buffer"), "src",
                                              arguments.c_str(), nullptr, graph_.get());
    if (result < 0)
        return Fail(result);
    // The sink is allocated and initialised in two steps so that its pix_fmts option can be set
    // before initialisation.
    sink_ = avfilter_graph_alloc_filter(graph_.get(), avfilter_get_by_name("buffersink"), "out");
    if (sink_ == nullptr)
        return Fail(AVERROR(ENOMEM));
    // The list ends with AV_PIX_FMT_NONE, the terminator av_opt_set_int_list is told to stop at.
    const AVPixelFormat formats[] = {static_cast<AVPixelFormat>(sinkPixelFormat), AV_PIX_FMT_NONE};
    result = av_opt_set_int_list(sink_, "pix_fmts", formats, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN);
    if (result >= 0)
        result = avfilter_init_str(sink_, nullptr);
    if (result < 0)
        return Fail(result);
    // Until a filter is appended the source counts as the last filter, so Finish with no appends
    // and empty text links source to sink directly.
    last_ = sourceFilter_;
    return 0;
}

int PictureFilterGraph::Append(const char* name, const std::string& options)
{
    if (graph_ == nullptr)
        return AVERROR(EINVAL);
    AVFilterContext* filter = nullptr;
    // An unknown `name` makes the creation fail, and the whole graph is then dropped through Fail.
    int result = avfilter_graph_create_filter(&filter, avfilter_get_by_name(name), name, options.c_str(),
                                              nullptr, graph_.get());
    if (result >= 0)
        result = avfilter_link(last_, 0, filter, 0);
    if (result < 0)
        return Fail(result);
    last_ = filter;
    return 0;
}

int PictureFilterGraph::Finish(const std::string& text)
{
    if (graph_ == nullptr)
        return AVERROR(EINVAL);
    int result = 0;
    if (text.empty()) {
        result = avfilter_link(last_, 0, sink_, 0);
    } else {
        // These labels follow the parser's convention. The open output of the last filter is named
        // "in" and the open input of the sink "out", the names the text uses to attach to them.
        AVFilterInOut* outputs = Label("in", last_);
        AVFilterInOut* inputs = Label("out", sink_);
        result = outputs != nullptr && inputs != nullptr
                     ? avfilter_graph_parse_ptr(graph_.get(), text.c_str(), &inputs, &outputs, nullptr)
                     : AVERROR(ENOMEM);
        // The parser leaves in these lists whatever it did not link, so both are freed on success
        // and on failure alike.
        avfilter_inout_free(&inputs);
        avfilter_inout_free(&outputs);
    }
    if (result >= 0)
        result = avfilter_graph_config(graph_.get(), nullptr);
    if (result < 0)
        return Fail(result);
    configured_ = true;
    return 0;
}

int PictureFilterGraph::Width() const
{
    // This and the three getters below read the sink's negotiated output, so they are only
    // meaningful after Finish.
    return av_buffersink_get_w(sink_);
}

int PictureFilterGraph::Height() const
{
    return av_buffersink_get_h(sink_);
}

AVRational PictureFilterGraph::SampleAspectRatio() const
{
    return av_buffersink_get_sample_aspect_ratio(sink_);
}

AVRational PictureFilterGraph::TimeBase() const
{
    return av_buffersink_get_time_base(sink_);
}

int PictureFilterGraph::Push(const AVFrame* picture)
{
    if (!configured_)
        return AVERROR(EINVAL);
    // With KEEP_REF the source takes a reference of its own, so the caller's frame stays intact; a
    // null picture flushes the graph.
    return av_buffersrc_add_frame_flags(sourceFilter_, const_cast<AVFrame*>(picture),
                                        AV_BUFFERSRC_FLAG_KEEP_REF);
}

int PictureFilterGraph::Pull(AVFrame& picture)
{
    if (!configured_)
        return AVERROR(EINVAL);
    return av_buffersink_get_frame(sink_, &picture);
}

} // namespace varno
