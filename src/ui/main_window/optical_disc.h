// Whether a folder lies on an optical disc (CD-ROM, DVD), where output cannot be written.
#pragma once

#include <string>

namespace varno::ui {

// True when the folder's file system is iso9660 or udf.
bool IsOnOpticalDisc(const std::string& folder);

} // namespace varno::ui
