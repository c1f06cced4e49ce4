// The columns of the job list, in order.
#pragma once

namespace varno::ui {

inline constexpr int kSourceColumn = 0; // also holds the row's check box
inline constexpr int kLengthColumn = 1;
inline constexpr int kTrimmedLengthColumn = 2;
inline constexpr int kDestinationColumn = 3;
inline constexpr int kProgressColumn = 4;
inline constexpr int kSubtitlesColumn = 5;

} // namespace varno::ui
