/*
 * Turns a command-line convert request into one job record per file. ProbeSources opens the files
 * only when a trim start, crop or placed layer needs their duration or picture size. EditsMisfit
 * checks those facts against the request and returns the first failure text, in file order.
 * CommandLineJobs then copies the shared trim, crop and subtitle choice into each record and turns
 * layer positions from percentages into pixels of that file's picture. The sources vector is
 * indexed in step with request.Files, so both must have the same length.
 */
#include "app/command_line_jobs.h"

#include "jobs/job_subtitles.h"
#include "jobs/run_events.h"
#include "media/time_and_size_text.h"
#include "probe/media_probe.h"

namespace varno {

namespace {

bool Crops(const CropMargins& crop)
{
    return crop.Top > 0 || crop.Bottom > 0 || crop.Left > 0 || crop.Right > 0;
}

bool HasPlacedLayer(const LayerRequest& layers)
{
    return !layers.Text.Text.empty() || !layers.Image.File.empty() || !layers.Blurs.empty();
}

std::string SizeText(int width, int height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

void PlaceLayers(const LayerRequest& layers, const std::optional<SourceFacts>& source, JobRecord& record)
{
    // A file that was not probed, or could not be opened, gives a 0x0 frame for the percentage
    // conversions.
    const int width = source ? source->Video.Width : 0;
    const int height = source ? source->Video.Height : 0;
    FrameEdits& edits = record.Edits;
    edits.Effects = layers.Effects;
    edits.Text = layers.Text;
    edits.Image = layers.Image;
    const FramePixels text = PercentToFramePixels(layers.TextPosition, width, height);
    edits.Text.X = text.X;
    edits.Text.Y = text.Y;
    const FramePixels image = PercentToFramePixels(layers.ImagePosition, width, height);
    edits.Image.X = image.X;
    edits.Image.Y = image.Y;
    edits.Blurs.clear();
    for (const BlurRequest& blur : layers.Blurs)
        edits.Blurs.push_back(BlurAreaInPixels(blur, width, height));
    // The percentage positions are also kept on the record beside the pixel ones.
    record.TextHorzPos = layers.TextPosition.Horizontal;
    record.TextVertPos = layers.TextPosition.Vertical;
    record.ImageHorzPos = layers.ImagePosition.Horizontal;
    record.ImageVertPos = layers.ImagePosition.Vertical;
}

SubtitleChoice SubtitlesFor(const SubtitleRequest& request, const std::string& file)
{
    SubtitleChoice choice;
    switch (request.From) {
    // A request for no subtitles returns an empty choice without copying the charset or the keep
    // flag.
    case SubtitleRequest::Kind::None:
        return choice;
    case SubtitleRequest::Kind::Beside:
        // Beside derives the choice from the source file's path.
        choice = SubtitlesForAddedFile(file);
        break;
    case SubtitleRequest::Kind::Stream:
        choice.Source = SubtitleSource::Stream;
        choice.Stream = request.Stream;
        break;
    case SubtitleRequest::Kind::File:
        choice.Source = SubtitleSource::File;
        choice.File = request.File;
        break;
    }
    choice.Charset = request.Charset;
    choice.Keep = request.Keep;
    return choice;
}

} // namespace

std::vector<std::optional<SourceFacts>> ProbeSources(const ConvertRequest& request)
{
    std::vector<std::optional<SourceFacts>> sources(request.Files.size());
    // Without a trim start, crop or placed layer, no file facts are needed, so every entry stays
    // empty and no file is opened.
    if (request.TrimStart <= 0 && !Crops(request.Crop) && !HasPlacedLayer(request.Layers))
        return sources;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        MediaProbe probe;
        // A file the probe cannot open leaves its entry empty, so later checks skip it.
        if (probe.LoadFile(request.Files[i]))
            sources[i] = SourceFacts{probe.GetFileStreamInfo().Duration, ReadSourceVideo(probe)};
    }
    return sources;
}

std::optional<std::string> EditsMisfit(const ConvertRequest& request,
                                       const std::vector<std::optional<SourceFacts>>& sources)
{
    const bool crops = Crops(request.Crop);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (!sources[i])
            continue;
        const std::string& file = request.Files[i];
        const std::int64_t duration = sources[i]->Duration;
        // A duration of 0 or less counts as unknown, so the start goes unchecked; with a known
        // 60-second duration, any start at 60 seconds or later is refused.
        if (request.TrimStart > 0 && duration > 0 && request.TrimStart >= duration)
            return FailureText(file, "--start " + FormatTimestamp(request.TrimStart) +
                                         " is not before the end of the file (" + FormatTimestamp(duration) +
                                         ")");
        const SourceVideo& video = sources[i]->Video;
        // Files without a known positive picture size skip the crop check.
        if (!crops || !video.HasVideo || video.Width <= 0 || video.Height <= 0)
            continue;
        const CropMargins& crop = request.Crop;
        // For example, a 640x480 picture cropped 300 on the left and 300 on the right keeps 40
        // wide, which is refused when below kLeastCroppedSide.
        const int keptWidth = video.Width - crop.Left - crop.Right;
        const int keptHeight = video.Height - crop.Top - crop.Bottom;
        if (keptWidth < kLeastCroppedSide || keptHeight < kLeastCroppedSide)
            return FailureText(file, "--crop leaves " + SizeText(keptWidth, keptHeight) + " of the " +
                                         SizeText(video.Width, video.Height) + " picture; at least " +
                                         SizeText(kLeastCroppedSide, kLeastCroppedSide) + " must stay");
    }
    return std::nullopt;
}

std::vector<JobRecord> CommandLineJobs(const ConvertRequest& request,
                                       const std::vector<std::optional<SourceFacts>>& sources)
{
    std::vector<JobRecord> records(request.Files.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i].SourceFile = request.Files[i];
        // BatchIndex records the file's position in the request.
        records[i].BatchIndex = static_cast<int>(i);
        records[i].TrimStart = request.TrimStart;
        records[i].TrimLength = request.TrimLength;
        records[i].Edits.Crop = request.Crop;
        PlaceLayers(request.Layers, sources[i], records[i]);
        records[i].Subtitles = SubtitlesFor(request.Subtitles, request.Files[i]);
    }
    return records;
}

} // namespace varno
