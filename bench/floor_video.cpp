/*
 * Turns decoded pictures into encoder input. When the source size or pixel format differs from the
 * encoder's, a bicubic scaler converts each picture into a reused one; otherwise the decoded frame
 * is passed on by reference. Each picture is numbered with a running counter and handed to
 * EncodeAndWrite, and Finish flushes the encoder.
 */
#include "floor_video.h"

#include "av_check.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace varno::bench {

FloorVideo::FloorVideo(const FloorOutput& output, int sourceWidth, int sourceHeight, int sourceFormat)
    : output_(output), picture_(av_frame_alloc())
{
    const AVCodecContext& encoder = *output.Encoder;
    Require(picture_.get(), "picture");
    // The scaler exists only when a conversion is needed, and its presence decides the path taken
    // in Encode.
    if (sourceWidth != encoder.width || sourceHeight != encoder.height || sourceFormat != encoder.pix_fmt) {
        scaler_.reset(Require(
            sws_getContext(sourceWidth, sourceHeight, static_cast<AVPixelFormat>(sourceFormat), encoder.width,
                           encoder.height, encoder.pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr),
            "scaler"));
    }
}

void FloorVideo::Encode(const AVFrame& decoded)
{
    AVFrame& picture = *picture_;
    if (scaler_) {
        // The encoder may still hold the last picture (as a reference for later ones); then the next
        // one gets a fresh buffer.
        if (picture.buf[0] == nullptr || av_frame_is_writable(&picture) == 0) {
            av_frame_unref(&picture);
            picture.format = output_.Encoder->pix_fmt;
            picture.width = output_.Encoder->width;
            picture.height = output_.Encoder->height;
            Check(av_frame_get_buffer(&picture, 0), "scaled picture");
        }
        sws_scale(scaler_.get(), decoded.data, decoded.linesize, 0, decoded.height, picture.data,
                  picture.linesize);
    } else {
        // Without a scaler, the picture references the decoded buffers; the reference is dropped
        // after encoding so that the caller can unref the decoded frame.
        av_frame_unref(&picture);
        Check(av_frame_ref(&picture, &decoded), "picture reference");
    }
    // pts is the frame count, matching the 1/frame-rate time base that OpenVideoEncoder sets; the
    // source's timestamps are not used.
    picture.pts = next_++;
    // The encoder chooses each picture's type itself, whatever the source's was.
    picture.pict_type = AV_PICTURE_TYPE_NONE;
    // The encoder's global_quality is carried on each picture, so quality-based rate control from
    // the options reaches every frame.
    picture.quality = output_.Encoder->global_quality;
    picture.interlaced_frame = decoded.interlaced_frame;
    picture.top_field_first = decoded.top_field_first;
    EncodeAndWrite(output_, &picture);
    if (!scaler_)
        av_frame_unref(&picture);
}

void FloorVideo::Finish()
{
    EncodeAndWrite(output_, nullptr);
}

} // namespace varno::bench
