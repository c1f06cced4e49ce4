// Temporary files of atomic writes that a killed program left beside a file.
#pragma once

#include <string>

namespace varno {

// Removes the temporary files that atomic replacements of `path` leave while they write
// (`.<name>.<pid>.<n>.<random>` in the same folder), of processes that no longer run: one still
// running may be writing its file right now. Returns how many were removed.
int RemoveLeftoverTemporaries(const std::string& path);

} // namespace varno
