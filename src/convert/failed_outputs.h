// What a failed task leaves behind: nothing. Its output files were cut off where the failure struck and
// would not play, so they go; a task the user stopped keeps its output, which ends with a trailer.
#pragma once

#include <string>
#include <vector>

namespace varno {

// Deletes the closed output files of a failed task (names as given to the engine).
void RemoveOutputsOfFailedTask(const std::vector<std::string>& fileNames);

} // namespace varno
