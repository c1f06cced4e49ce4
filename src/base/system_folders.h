// The running program's folder and the user's home folder.
#pragma once

#include <string>

namespace varno {

// `folder` ending in "/".
std::string WithSlash(std::string folder);

// The folder of the running executable, ending in "/".
std::string ExecutableFolder();

// The user's home folder (from $HOME, else the password database), without a trailing "/".
std::string HomeFolder();

} // namespace varno
