// Whole-file reads and crash-safe whole-file replacement.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varno {

// The file's bytes, or nothing when it cannot be opened or read (missing, a folder, no permission).
std::optional<std::string> ReadFileBytes(const std::string& path);

// Replaces the file's content as one step: the bytes go to a temporary file in the same folder, which
// is flushed to disk and renamed over the old file, so a crash or a full disk leaves either the old or
// the new content, never a mix. The old file's permissions are kept. Missing parent folders are
// created when `createFolders` is set. A file whose permissions allow nobody to write it is treated as
// read-only, also for a privileged user. Returns false when nothing was written.
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, bool createFolders = false);

} // namespace varno
