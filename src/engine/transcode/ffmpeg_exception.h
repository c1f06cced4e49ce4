// The engine's exception: its message is the exact error text shown to the user.
#pragma once

#include <stdexcept>
#include <string>

namespace varno {

class FFmpegException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace varno
