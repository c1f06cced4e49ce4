/*
 * Decides whether two output files came from the same work. Each file is reduced to a text of its
 * demuxer name, its MP4 major brand when present, and each stream's codec, picture size or audio
 * format and packet count, and the two texts are compared. Byte equality of the stream digests
 * only adds "identical bytes" to a matching verdict.
 */
#include "same_work.h"

#include "av_check.h"
#include "media/text_printf.h"
#include "stream_digest.h"

#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace varno::bench {

namespace {

struct WorkDone
{
    std::string Container;
    std::vector<StreamDigest> Streams;
};

WorkDone ReadWork(const std::string& path)
{
    AVFormatContext* context = nullptr;
    Check(avformat_open_input(&context, path.c_str(), nullptr, nullptr), "open " + path);
    WorkDone work;
    work.Container = context->iformat->name;
    // The brand is appended only when the container's metadata has one.
    if (const AVDictionaryEntry* brand = av_dict_get(context->metadata, "major_brand", nullptr, 0))
        work.Container += std::string(" brand ") + brand->value;
    // The file is closed here because DigestStreams opens it again on its own.
    avformat_close_input(&context);
    work.Streams = DigestStreams(path);
    return work;
}

// The stream without its byte count, which is allowed to differ.
std::string Shape(const StreamDigest& stream)
{
    std::string text = stream.Codec;
    // Width is set only for pictures and SampleRate only for sound, so each stream shows just its
    // own kind of figures.
    if (stream.Width > 0)
        text += FormatText(" %dx%d", stream.Width, stream.Height);
    if (stream.SampleRate > 0)
        text += FormatText(" %d Hz %d ch", stream.SampleRate, stream.Channels);
    return text + FormatText(" %ld packets", stream.Packets);
}

std::string Describe(const WorkDone& work)
{
    std::string text = work.Container;
    for (const StreamDigest& stream : work.Streams)
        text += "; " + Shape(stream);
    return text;
}

} // namespace

std::string CompareWork(const std::string& file, const std::string& reference)
{
    const WorkDone done = ReadWork(file);
    const WorkDone expected = ReadWork(reference);
    const std::string doneText = Describe(done);
    const std::string expectedText = Describe(expected);
    if (doneText != expectedText)
        return "DIFFERENT: " + doneText + " | reference: " + expectedText;
    // Here the whole digest vectors are compared, beyond the text that already matched.
    return "same work (" + doneText + (done.Streams == expected.Streams ? ", identical bytes)" : ")");
}

} // namespace varno::bench
