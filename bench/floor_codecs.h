// The floor's codecs, set up as the engine sets up its own for the same option record: the record's
// preset lines and bit rates pass through the same option store, and each encoder gets the fields the
// engine gives it (size, rate, aspect, formats, rate-control buffer), so both sides encode alike. Thread
// counts stay the library's default for each codec, as the engine leaves them. The floor knows only the
// record fields the benchmark's cases use.
#pragma once

#include "media/av_handles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}
#include "engine/options/option_records.h"
#include "media/option_store.h"

struct AVOutputFormat;
struct AVStream;

namespace varno::bench {

// The record's built-in video preset, then its audio and video bit rates, in the engine's order.
void FillOptionStore(OptionDefaults& store, const OutputOptions& record);

CodecContextPtr OpenDecoder(const OptionDefaults& store, const AVStream& stream);

CodecContextPtr OpenVideoEncoder(OptionDefaults& store, const OutputOptions& record, const AVStream& source,
                                 const AVOutputFormat& format);
CodecContextPtr OpenAudioEncoder(OptionDefaults& store, const OutputOptions& record, const AVStream& source,
                                 const AVOutputFormat& format);

} // namespace varno::bench
