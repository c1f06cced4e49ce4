// Failures of the media libraries inside the benchmark: each step that fails ends the run with the
// step's name and the library's reason.
#pragma once

#include <stdexcept>
#include <string>

extern "C" {
#include <libavutil/error.h>
}

namespace varno::bench {

inline int Check(int result, const std::string& step)
{
    if (result < 0) {
        char reason[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(result, reason, sizeof(reason));
        throw std::runtime_error(step + ": " + reason);
    }
    return result;
}

template <typename T>
T* Require(T* pointer, const std::string& step)
{
    if (pointer == nullptr)
        throw std::runtime_error(step + ": no result");
    return pointer;
}

} // namespace varno::bench
