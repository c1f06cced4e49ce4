/*
 * Turns decoded pictures into written packets for one video output stream, keeping all working
 * data in State behind VideoPath. For each picture, EncodePicture asks the sync rules how many
 * copies go out, EncodeCopies adapts the crop and scaler to the picture's shape, Format builds the
 * cropped and scaled view, and Encode either copies the raw bytes into a packet or sends the view
 * to the encoder, after which every packet passes through Write. The tick counter is shared by the
 * sync rules, the pictures' timestamps and EndTime. EndPictures repeats the kept last picture at
 * the end of the source, and Flush drains the encoder once, after the last picture.
 */
#include "engine/video/video_path.h"

#include "engine/transcode/ffmpeg_exception.h"
#include "engine/video/coded_picture_figures.h"
#include "engine/video/picture_crop.h"
#include "engine/video/video_sync.h"
#include "media/av_handles.h"
#include "media/text_printf.h"

#include <algorithm>
#include <new>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace varno {

namespace {

const char* const kEncodingFailed = "Video encoding failed";

// Size and pixel format of the pictures arriving after cropping.
struct PictureShape
{
    int Width = 0;
    int Height = 0;
    int Format = AV_PIX_FMT_NONE;

    bool operator==(const PictureShape&) const = default;
};

// Subtracts the bands from each side: 720x576 with left and right 8, top 16 and bottom 0 gives
// 704x560, with the format unchanged.
PictureShape CroppedShape(int width, int height, int format, const CropBands& bands)
{
    return {width - bands.Left - bands.Right, height - bands.Top - bands.Bottom, format};
}

// A damaged or cut file may tell no pixel format or size before its first picture is decoded.
bool KnownShape(int width, int height, int format)
{
    // Used at construction to put off building the scaler, and in EncodePicture to skip pictures
    // that still carry no usable shape.
    return width > 0 && height > 0 && format > AV_PIX_FMT_NONE && format < AV_PIX_FMT_NB;
}

const char* PixelFormatName(int format)
{
    const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(format));
    // The log message needs a string even for a format the library cannot name.
    return name != nullptr ? name : "none";
}

void Reference(AVFrame& destination, const AVFrame& source)
{
    // A failed reference is treated as out of memory, so no caller goes on with an empty frame.
    if (av_frame_ref(&destination, &source) < 0)
        throw std::bad_alloc();
}

// Drops the picture's reference when the scope ends, however it ends.
struct ReleaseOnExit
{
    // EncodeCopies releases view this way even when Format or the encoder throws.
    AVFrame* Frame;
    ~ReleaseOnExit() { av_frame_unref(Frame); }
};

} // namespace

struct VideoPath::State
{
    // Members are initialised in declaration order, so bands can copy firstBands and expected can
    // use them; a failed allocation of any frame or of the packet throws bad_alloc.
    State(AVCodecContext* encoder_, AVStream* stream_, int inputWidth, int inputHeight, int inputPixelFormat,
          const VideoPathSettings& settings_, EngineLog log_, PacketWriter write_, TranscodeTotals& totals_)
        : encoder(encoder_), stream(stream_), settings(settings_), log(std::move(log_)),
          write(std::move(write_)), totals(totals_), firstBands{settings_.CropTop, settings_.CropBottom,
                                                                settings_.CropLeft, settings_.CropRight},
          bands(firstBands), firstWidth(inputWidth), firstHeight(inputHeight),
          expected(CroppedShape(inputWidth, inputHeight, inputPixelFormat, firstBands)),
          view(av_frame_alloc()), temp(av_frame_alloc()), last(av_frame_alloc()), packet(av_packet_alloc()),
          figures(*encoder_, settings_.StatsFile)
    {
        if (!view || !temp || !last || !packet)
            throw std::bad_alloc();
        // With an unknown shape no scaler exists yet; TakeFirstShape later sets the shape and the
        // scaler from the first picture.
        if (KnownShape(inputWidth, inputHeight, inputPixelFormat))
            FitToEncoder();
        else
            shapeKnown = false;
    }

    void FitToEncoder()
    {
        // A scaler is made only when the cropped pictures differ from the encoder in width, height
        // or pixel format, and temp is allocated ahead at the encoder's size.
        if (expected != PictureShape{encoder->width, encoder->height, encoder->pix_fmt}) {
            WritableTemp();
            NewScaler();
        }
    }

    // The source did not tell its pictures' shape: the first picture does.
    void TakeFirstShape(const AVFrame& picture)
    {
        // The bands stay firstBands, so the FollowSizeChange call that follows finds the picture
        // matching expected and builds no second scaler.
        shapeKnown = true;
        firstWidth = picture.width;
        firstHeight = picture.height;
        expected = CroppedShape(picture.width, picture.height, picture.format, firstBands);
        FitToEncoder();
    }

    void Log(LogLevel level, const std::string& message) const
    {
        if (log)
            log(level, message);
    }

    int SyncCopies(double syncTime)
    {
        // Seconds become encoder ticks: with a time base of 1/25, 0.4 s gives 10 ticks.
        const double syncTicks = syncTime / av_q2d(encoder->time_base);
        const int copies = CopiesForPicture(settings.SyncMethod, settings.FormatAllowsVariableRate, syncTicks,
                                            counter, framesWritten > 0);
        Tell(copies);
        return copies;
    }

    void Tell(int copies)
    {
        // The counts feed the report: 0 copies is one drop and n copies are n - 1 duplicates, so 3
        // copies add 2; a single copy counts nothing.
        if (copies == 0) {
            totals.FramesDropped += 1;
            totals.DupDropNoticed = true;
            if (settings.Verbose > 2)
                Log(LogLevel::Verbose, "*** drop!");
        } else if (copies > 1) {
            totals.FramesDuplicated += copies - 1;
            totals.DupDropNoticed = true;
            if (settings.Verbose > 2)
                Log(LogLevel::Verbose, FormatText("*** %d dup!", copies - 1));
        }
    }

    // The picture stays referenced until the next one arrives, for repeating it at the end.
    void KeepAsLast(const AVFrame& picture, float inputQuality)
    {
        // The earlier picture's buffers are given back before the new reference is set.
        av_frame_unref(last.get());
        Reference(*last, picture);
        lastInputQuality = inputQuality;
    }

    // A new size or pixel format keeps the crop in proportion to the first pictures and gets its own
    // scaler to the encoder's size, which stays: a stream that changes size midway (joined recordings, a
    // header that told the coded size instead of the shown one) still converts.
    void FollowSizeChange(const AVFrame& picture)
    {
        // The comparison uses the bands in use, so pictures of the current shape, including after
        // an earlier change, pass without a new scaler.
        if (CroppedShape(picture.width, picture.height, picture.format, bands) == expected)
            return;
        Log(LogLevel::Quiet, FormatText("Input Stream #%d.%d frame size changed to %dx%d, %s",
                                        settings.InputFileIndex, settings.InputStreamIndex, picture.width,
                                        picture.height, PixelFormatName(picture.format)));
        // The bands are always scaled from the first bands and the first size, never from those of
        // an earlier change.
        bands = ProportionalBands(firstBands, firstWidth, firstHeight, picture.width, picture.height);
        expected = CroppedShape(picture.width, picture.height, picture.format, bands);
        // Built even when the new cropped shape equals the encoder's, so a changed stream always
        // goes through a scaler.
        NewScaler();
    }

    void NewScaler()
    {
        scaler.reset(sws_getContext(
            expected.Width, expected.Height, static_cast<AVPixelFormat>(expected.Format), encoder->width,
            encoder->height, encoder->pix_fmt, settings.ScalerFlags, nullptr, nullptr, nullptr));
        if (!scaler)
            throw FFmpegException("Cannot get resampling context");
    }

    // The picture in the encoder's size and format, in a buffer the encoder holds no reference to
    // (it may still hold the previous one while it delays pictures for B-frames).
    AVFrame& WritableTemp()
    {
        // Reused only while it has a buffer nobody else references; when the encoder still holds
        // the last one, a fresh buffer is allocated so that picture is not overwritten.
        if (temp->buf[0] != nullptr && av_frame_is_writable(temp.get()) != 0)
            return *temp;
        av_frame_unref(temp.get());
        temp->format = encoder->pix_fmt;
        temp->width = encoder->width;
        temp->height = encoder->height;
        // Alignment 0 lets the library choose the row alignment.
        if (av_frame_get_buffer(temp.get(), 0) < 0)
            throw FFmpegException("Cannot allocate temp picture, check pix fmt");
        return *temp;
    }

    // Makes `view` the picture the encoder gets: cropped, scaled when its size or format differs from
    // the encoder's. False when the crop failed and the picture is skipped.
    bool Format(const AVFrame& picture)
    {
        // With bands CropView fills view from the picture, and without them view is a plain
        // reference, so every later step reads only view.
        if (bands.Any()) {
            if (!CropView(*view, picture, bands)) {
                if (settings.ExitOnError)
                    throw FFmpegException("error cropping picture");
                Log(LogLevel::Error, "error cropping picture");
                // Returning false makes EncodeCopies send no copy of this picture.
                return false;
            }
        } else {
            Reference(*view, picture);
        }
        if (scaler) {
            AVFrame& scaled = WritableTemp();
            sws_scale(scaler.get(), view->data, view->linesize, 0, view->height, scaled.data,
                      scaled.linesize);
            // view drops the source picture and references temp instead, so the encoder gets
            // temp's buffer.
            av_frame_unref(view.get());
            Reference(*view, scaled);
        } else if (bands.Any() && !StartsAligned(*view)) {
            // An encoder's vector code may load whole aligned blocks; a crop starting mid-block is copied.
            AVFrame& aligned = WritableTemp();
            // Without a scaler the cropped view already has the encoder's size and format, so it
            // fits temp exactly.
            av_frame_copy(&aligned, view.get());
            av_frame_unref(view.get());
            Reference(*view, aligned);
        }
        return true;
    }

    void SetPictureProperties(const AVFrame& decoded, float inputQuality)
    {
        // Each copy gets its own tick, since Encode advances counter after every copy.
        view->pts = counter;
        view->interlaced_frame = decoded.interlaced_frame;
        view->top_field_first = decoded.top_field_first;
        // The setting replaces the decoder's field order only when the encoder codes interlaced.
        if ((encoder->flags & AV_CODEC_FLAG_INTERLACED_DCT) != 0 && settings.TopFieldFirst != -1)
            view->top_field_first = settings.TopFieldFirst;
        // SameQuality passes the decoder's quality on; otherwise the encoder's global quality is
        // requested.
        view->quality = settings.SameQuality ? static_cast<int>(inputQuality) : encoder->global_quality;
        // AV_PICTURE_TYPE_NONE leaves the choice of picture type to the encoder.
        view->pict_type = settings.MeThreshold != 0 ? decoded.pict_type : AV_PICTURE_TYPE_NONE;
        if (settings.PictureAspectOverrides && decoded.sample_aspect_ratio.num > 0)
            encoder->sample_aspect_ratio = decoded.sample_aspect_ratio;
    }

    void Encode()
    {
        if (settings.RawPictureFormat)
            WriteRawPicture();
        else
            Send(view.get());
        // counter advances for raw and encoded pictures alike; it gives the next picture's pts and
        // EndTime.
        counter += 1;
        framesWritten += 1;
    }

    // The output format stores pictures as they are: the picture's bytes are the packet.
    void WriteRawPicture()
    {
        const auto format = static_cast<AVPixelFormat>(view->format);
        // Alignment 1 packs the rows without padding, so the packet holds exactly the picture's
        // bytes.
        const int size = av_image_get_buffer_size(format, view->width, view->height, 1);
        if (size < 0 || av_new_packet(packet.get(), size) < 0)
            throw FFmpegException(kEncodingFailed);
        if (av_image_copy_to_buffer(packet->data, size, view->data, view->linesize, format, view->width,
                                    view->height, 1) < 0) {
            av_packet_unref(packet.get());
            throw FFmpegException(kEncodingFailed);
        }
        // counter is still this picture's tick here, since Encode advances it only after writing.
        packet->pts = packet->dts = av_rescale_q(counter, encoder->time_base, stream->time_base);
        packet->duration = av_rescale_q(1, encoder->time_base, stream->time_base);
        packet->flags |= AV_PKT_FLAG_KEY;
        lastQuality = static_cast<float>(view->quality);
        Write();
    }

    // Hands a picture (none: the end of the stream) to the encoder and writes what it returns.
    void Send(const AVFrame* picture)
    {
        if (avcodec_send_frame(encoder, picture) < 0)
            throw FFmpegException(kEncodingFailed);
        const float sentQuality = picture != nullptr ? static_cast<float>(picture->quality) : lastQuality;
        while (true) {
            const int result = avcodec_receive_packet(encoder, packet.get());
            // EAGAIN means the encoder wants more pictures and EOF ends a flush; both stop the
            // loop without an error.
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
                return;
            if (result < 0)
                throw FFmpegException(kEncodingFailed);
            const CodedPictureInfo coded = CodedPicture(*packet);
            lastQuality = coded.Known ? coded.Quality : sentQuality;
            // Read before Write, which unreferences the packet.
            const int bytes = packet->size;
            const bool keyFrame = (packet->flags & AV_PKT_FLAG_KEY) != 0;
            // Without a duration a muxer ends the stream where the last picture starts.
            if (packet->duration <= 0)
                packet->duration = 1;
            av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
            Write();
            // Receives the byte total that already includes this packet.
            figures.Add(coded, lastQuality, bytes, keyFrame, totals.VideoBytes);
            if (settings.PassOneLog != nullptr && encoder->stats_out != nullptr)
                std::fputs(encoder->stats_out, settings.PassOneLog);
        }
    }

    void Write()
    {
        // Every packet, raw or coded, is counted and handed to write, then released so the packet
        // can be reused.
        packet->stream_index = stream->index;
        totals.VideoBytes += packet->size;
        write(*packet);
        av_packet_unref(packet.get());
    }

    AVCodecContext* encoder;
    AVStream* stream;
    VideoPathSettings settings;
    EngineLog log;
    PacketWriter write;
    TranscodeTotals& totals;

    const CropBands firstBands;
    CropBands bands;
    int firstWidth;
    int firstHeight;
    PictureShape expected;
    bool shapeKnown = true;
    ScalerPtr scaler;

    FramePtr view; // the picture being encoded; a reference, released after each picture
    // Holds the encoder-sized buffer for scaled or realigned pictures.
    FramePtr temp;
    FramePtr last; // the latest source picture
    float lastInputQuality = 0;
    PacketPtr packet;
    CodedPictureFigures figures;
    std::int64_t counter = 0; // encoder ticks
    int framesWritten = 0;
    float lastQuality = 0;
    // Makes Flush drain only once.
    bool flushed = false;
};

VideoPath::VideoPath(AVCodecContext* encoder, AVStream* stream, int inputWidth, int inputHeight,
                     int inputPixelFormat, const VideoPathSettings& settings, EngineLog log,
                     PacketWriter write, TranscodeTotals& totals)
    : state_(std::make_unique<State>(encoder, stream, inputWidth, inputHeight, inputPixelFormat, settings,
                                     std::move(log), std::move(write), totals))
{
}

VideoPath::~VideoPath() = default;

void VideoPath::EncodePicture(const AVFrame& picture, double syncTime, float inputQuality,
                              const std::atomic<bool>& stop)
{
    State& state = *state_;
    if (!KnownShape(picture.width, picture.height, picture.format))
        return;
    // MaxFrames caps the copies: with MaxFrames 100 and 98 written, only 2 go out even when the
    // sync asks for 3.
    const int copies = std::min(state.SyncCopies(syncTime), state.settings.MaxFrames - state.framesWritten);
    // Dropped pictures are not kept as last, so the end repeats the latest picture that went out.
    if (copies <= 0)
        return;
    state.KeepAsLast(picture, inputQuality);
    EncodeCopies(picture, copies, inputQuality, stop);
}

void VideoPath::EndPictures(double endTime, const std::atomic<bool>& stop)
{
    State& state = *state_;
    // There is nothing to repeat when stopping, before any output, or once an earlier call has
    // released last.
    if (stop || state.framesWritten == 0 || state.last->buf[0] == nullptr)
        return;
    const double endTicks = endTime / av_q2d(state.encoder->time_base);
    int copies = CopiesToEnd(state.settings.SyncMethod, state.settings.FormatAllowsVariableRate, endTicks,
                             state.counter);
    copies = std::min(copies, state.settings.MaxFrames - state.framesWritten);
    if (copies <= 0)
        return;
    // copies + 1 makes Tell count every repeat as a duplicate of the picture already written.
    state.Tell(copies + 1);
    // Releasing last on return makes a second call return early.
    const ReleaseOnExit release{state.last.get()};
    EncodeCopies(*state.last, copies, state.lastInputQuality, stop);
}

void VideoPath::EncodeCopies(const AVFrame& picture, int copies, float inputQuality,
                             const std::atomic<bool>& stop)
{
    State& state = *state_;
    // TakeFirstShape runs before FollowSizeChange, so the first picture sets the shape instead of
    // counting as a change.
    if (!state.shapeKnown)
        state.TakeFirstShape(picture);
    // The crop bands follow a size change, so it is handled before cropping.
    state.FollowSizeChange(picture);
    const ReleaseOnExit release{state.view.get()};
    if (!state.Format(picture))
        return;
    // The first copy always goes out; further duplicates stop once stop is set.
    for (int copy = 0; copy < copies && (copy == 0 || !stop); ++copy) {
        state.SetPictureProperties(picture, inputQuality);
        state.Encode();
        if (onPreview)
            onPreview(*state.view);
    }
}

void VideoPath::Flush()
{
    State& state = *state_;
    // Raw pictures never go to the encoder, so there is nothing to drain.
    if (state.flushed || state.settings.RawPictureFormat)
        return;
    state.flushed = true;
    // A null picture starts the encoder's draining, and Send writes every packet it still holds.
    state.Send(nullptr);
}

int VideoPath::FramesWritten() const
{
    return state_->framesWritten;
}

double VideoPath::EndTime() const
{
    // counter 250 with a time base of 1/25 gives 10 s.
    return static_cast<double>(state_->counter) * av_q2d(state_->encoder->time_base);
}

float VideoPath::LastQuality() const
{
    return state_->lastQuality;
}

const PlaneErrors& VideoPath::LastPictureErrors() const
{
    return state_->figures.LastPicture();
}

const PlaneErrors& VideoPath::AllPictureErrors() const
{
    return state_->figures.AllPictures();
}

} // namespace varno
