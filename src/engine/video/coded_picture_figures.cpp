/*
 * Records each picture one video encoder coded. With PSNR on, its plane errors become the last
 * picture's figures and add to the running total. With a statistics file, a line per picture is
 * written. The counter advances first, so frame numbers in the file follow every picture, whether
 * it gets a line or not.
 */
#include "engine/video/coded_picture_figures.h"

namespace varno {

CodedPictureFigures::CodedPictureFigures(const AVCodecContext& encoder, VideoStatsFile* statsFile)
    : encoder_(encoder), statsFile_(statsFile),
      samples_(PlaneSamples(encoder.width, encoder.height, encoder.pix_fmt))
{
}

void CodedPictureFigures::Add(const CodedPictureInfo& coded, float quality, int bytes, bool keyFrame,
                              std::int64_t videoBytes)
{
    pictures_ += 1;
    const bool psnr = (encoder_.flags & AV_CODEC_FLAG_PSNR) != 0;
    if (psnr) {
        last_ = PlaneErrors{};
        last_.Add(coded, samples_);
        all_.Add(coded, samples_);
    }
    // Pictures of no bytes are counted but get no line, so the file's frame numbers can skip.
    if (statsFile_ == nullptr || bytes <= 0)
        return;
    VideoStatsLine line;
    line.Frame = pictures_;
    line.Quality = quality;
    line.WithPsnr = psnr;
    line.LumaPsnr = Psnr(static_cast<double>(coded.Errors[0]), samples_[0]);
    line.FrameBytes = bytes;
    line.VideoBytes = videoBytes;
    line.TimeBase = encoder_.time_base;
    // When the packet carried no picture type, a key frame is marked 'I'.
    line.PictureType =
        coded.Type == AV_PICTURE_TYPE_NONE && keyFrame ? 'I' : av_get_picture_type_char(coded.Type);
    statsFile_->Write(line);
}

} // namespace varno
