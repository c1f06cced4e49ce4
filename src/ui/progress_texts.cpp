/*
 * Turns a conversion progress report into the texts the progress window shows, and shortens long
 * captions so they fit a label.
 */
#include "ui/progress_texts.h"

#include "jobs/run_events.h"

namespace varno::ui {

std::string ShortenForLabel(const std::string& caption)
{
    if (caption.size() <= 50)
        return caption;
    const std::size_t dot = caption.find_last_of('.');
    const std::size_t slash = caption.find_last_of('/');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    // A 60-character caption ending in "/clip.mkv" keeps its first 44 characters, then "..", then
    // ".mkv", which makes 50. A dot that only appears in a folder name, before the last '/', is
    // not taken as an extension.
    return caption.substr(0, 44) + ".." + (hasExtension ? caption.substr(dot) : std::string());
}

ProgressTexts TextsOfProgress(const TProgressInfo& info, int taskCount, std::int64_t elapsedMicroseconds)
{
    ProgressTexts texts;
    // The total is unknown for some inputs; the bar then stays at 0 rather than dividing by it.
    texts.Percent = ProgressPercent(info).value_or(0);
    texts.Time = std::to_string(ConvertedMicroseconds(info) / 1000000) + " Second";
    texts.Length = std::to_string(info.TotalDuration / 1000000) + " Second";
    texts.Size = std::to_string(info.CurrentSize / 1000) + " kb";
    // TaskIndex counts from zero, so the first of three tasks reads "[1/3]".
    texts.Counter = "[" + std::to_string(info.TaskIndex + 1) + "/" + std::to_string(taskCount) + "]";
    texts.Speed = std::to_string(FramesPerSecond(info, elapsedMicroseconds)) + " fps";
    // When no remaining time can be worked out, Remaining keeps its default value.
    if (const std::optional<std::int64_t> left = RemainingMicroseconds(elapsedMicroseconds, info))
        texts.Remaining = ClockText(*left) + " left";
    return texts;
}

} // namespace varno::ui
