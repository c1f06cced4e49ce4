#include "ui/progress_texts.h"

#include <algorithm>
#include <cstdio>

namespace varno::ui {

std::string ShortenForLabel(const std::string& caption)
{
    if (caption.size() <= 50)
        return caption;
    const std::size_t dot = caption.find_last_of('.');
    const std::size_t slash = caption.find_last_of('/');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return caption.substr(0, 44) + ".." + (hasExtension ? caption.substr(dot) : std::string());
}

ProgressTexts TextsOfProgress(const TProgressInfo& info, int taskCount, std::int64_t elapsedMicroseconds)
{
    ProgressTexts texts;
    // Before any output has a time the report says 1e10 s; that is no progress, not a finished job.
    constexpr std::int64_t kNoTimeYet = 10'000'000'000'000'000;
    const std::int64_t current = info.CurrentDuration >= kNoTimeYet ? 0 : info.CurrentDuration;
    // The total is unknown for some inputs; the bar then stays at 0 rather than dividing by it.
    if (info.TotalDuration > 0)
        texts.Percent = static_cast<int>(std::min<std::int64_t>(100, current * 100 / info.TotalDuration));
    texts.Time = std::to_string(current / 1000000) + " Second";
    texts.Length = std::to_string(info.TotalDuration / 1000000) + " Second";
    texts.Size = std::to_string(info.CurrentSize / 1000) + " kb";
    texts.Counter = "[" + std::to_string(info.TaskIndex + 1) + "/" + std::to_string(taskCount) + "]";
    texts.Speed = std::to_string(info.FPS) + " fps";
    if (info.TotalDuration > 0 && current > 0 && current < info.TotalDuration && elapsedMicroseconds > 0) {
        const double rate = static_cast<double>(current) / static_cast<double>(elapsedMicroseconds);
        const auto left =
            static_cast<long long>(static_cast<double>(info.TotalDuration - current) / rate / 1e6);
        char text[48];
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld left", left / 3600, left / 60 % 60, left % 60);
        texts.Remaining = text;
    }
    return texts;
}

} // namespace varno::ui
