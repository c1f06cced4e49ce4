/*
 * Counts the pictures one video encoder coded, adding their per-plane squared errors to a
 * last-picture and a running total when the encoder has the PSNR flag, and writes one line per
 * picture to the statistics file when one was given.
 */
#include "engine/coded_picture_figures.h"

namespace varno {

TCodedPictureFigures::TCodedPictureFigures(const AVCodecContext& encoder, TVideoStatsFile* statsFile)
    : encoder_(encoder), statsFile_(statsFile),
      samples_(PlaneSamples(encoder.width, encoder.height, encoder.pix_fmt))
{
}

void TCodedPictureFigures::Add(const TCodedPicture& coded, float quality, int bytes, bool keyFrame,
                               std::int64_t videoBytes)
{
    pictures_ += 1;
    const bool psnr = (encoder_.flags & AV_CODEC_FLAG_PSNR) != 0;
    // last_ is reset for each picture so it holds only this one, while all_ keeps the total.
    if (psnr) {
        last_ = TPlaneErrors{};
        last_.Add(coded, samples_);
        all_.Add(coded, samples_);
    }
    // Pictures are counted before this return, so frame numbers in the file also count pictures
    // with no bytes.
    if (statsFile_ == nullptr || bytes <= 0)
        return;
    TVideoStatsLine line;
    line.Frame = pictures_;
    line.Quality = quality;
    line.WithPsnr = psnr;
    line.LumaPsnr = Psnr(static_cast<double>(coded.Errors[0]), samples_[0]);
    line.FrameBytes = bytes;
    line.VideoBytes = videoBytes;
    line.TimeBase = encoder_.time_base;
    // A picture with no type reported but marked as a key frame is written as 'I'.
    line.PictureType =
        coded.Type == AV_PICTURE_TYPE_NONE && keyFrame ? 'I' : av_get_picture_type_char(coded.Type);
    statsFile_->Write(line);
}

} // namespace varno
