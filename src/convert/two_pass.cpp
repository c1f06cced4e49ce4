#include "convert/two_pass.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace varno {

namespace {

// An output time this large is the engine's "nothing written yet", not a time to scale.
constexpr std::int64_t kLargestOutputTime = 10'000'000'000'000'000;

// How the real container times its pictures when the record leaves it to the engine: with variable
// frame rates they pass as they come, otherwise pictures are repeated and dropped to a fixed rate. The
// first pass must see the very pictures the second one encodes, or the statistics do not fit.
int SyncMethodOf(const OutputOptions& record, const AVOutputFormat* container)
{
    if (record.VideoSyncMethod != -1)
        return record.VideoSyncMethod;
    if (container && (container->flags & AVFMT_VARIABLE_FPS))
        return 2;
    return 1;
}

// The encoder the real container would choose where the record names none; the discarding muxer's own
// would be another.
std::string VideoCodecOf(const OutputOptions& record, const AVOutputFormat* container)
{
    if (!record.VideoCodec.empty() || !container)
        return record.VideoCodec;
    const AVCodec* encoder = avcodec_find_encoder(container->video_codec);
    return encoder ? encoder->name : std::string();
}

} // namespace

bool WantsTwoPasses(const std::vector<TaskOutput>& outputs)
{
    return std::any_of(outputs.begin(), outputs.end(),
                       [](const TaskOutput& output) { return output.Record && output.Record->TwoPass; });
}

PassFolder::PassFolder()
{
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error)
        base = "/tmp";
    std::string pattern = (base / "varno-pass-XXXXXX").string();
    if (::mkdtemp(pattern.data()))
        path_ = pattern;
}

PassFolder::~PassFolder()
{
    if (path_.empty())
        return;
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

void GivePassFolder(std::vector<TaskOutput>& outputs, const std::string& folder)
{
    for (TaskOutput& output : outputs) {
        if (output.Record && output.Record->TwoPass)
            output.Record->PassLogFile = folder;
    }
}

std::string GivenPassFolder(const std::vector<TaskOutput>& outputs)
{
    for (const TaskOutput& output : outputs) {
        if (output.Record && output.Record->TwoPass && !output.Record->PassLogFile.empty())
            return output.Record->PassLogFile;
    }
    return {};
}

std::vector<TaskOutput> PassOutputs(const std::vector<TaskOutput>& outputs, int pass,
                                    const std::string& folder)
{
    std::vector<TaskOutput> result = outputs;
    for (std::size_t index = 0; index < result.size(); ++index) {
        TaskOutput& output = result[index];
        if (!output.Record || !output.Record->TwoPass)
            continue;
        OutputOptions& record = *output.Record;
        record.TwoPass = false;
        record.Pass = pass;
        record.PassLogFile = folder + "/statistics-" + std::to_string(index);
        if (pass == 1) {
            const AVOutputFormat* container =
                av_guess_format(record.FileFormat.empty() ? nullptr : record.FileFormat.c_str(),
                                output.FileName.c_str(), nullptr);
            record.VideoSyncMethod = SyncMethodOf(record, container);
            if (record.Target == 0)
                record.VideoCodec = VideoCodecOf(record, container);
            // Set after a disc target's format, so it wins; the target's encoder settings stay.
            record.FileFormat = "null";
            record.DisableAudio = true;
            record.DisableSubtitle = true;
            record.StreamInfo = {};
            output.FileName = folder + "/discarded-" + std::to_string(index);
            record.FileName = output.FileName;
        }
    }
    return result;
}

ProgressReport PassProgress(const ProgressReport& report, int pass)
{
    ProgressReport share = report;
    if (pass == 1)
        share.Last = false;
    if (report.TotalDuration <= 0 || report.Time < 0 || report.Time >= kLargestOutputTime)
        return share;
    const std::int64_t time = std::min(report.Time, report.TotalDuration) / 2;
    share.Time = pass == 1 ? time : report.TotalDuration / 2 + time;
    return share;
}

} // namespace varno
