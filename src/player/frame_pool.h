// Writable copies of decoded pictures whose planes come from pools: a picture the hook draws on must be
// the player's own, and a copy per picture would allocate a full-size picture each time.
#pragma once

extern "C" {
#include <libavutil/buffer.h>
}

#include <array>
#include <cstddef>

struct AVFrame;

namespace varno {

class FramePool
{
public:
    FramePool() = default;
    ~FramePool();
    FramePool(const FramePool&) = delete;
    FramePool& operator=(const FramePool&) = delete;

    // Leaves `frame` writable: as it is when nothing else holds its planes, else as a copy in planes of
    // the pool. False when no copy could be made.
    bool MakeWritable(AVFrame& frame);

private:
    bool Fits(const AVFrame& frame) const;
    bool Prepare(const AVFrame& frame);
    void Release();

    int width_ = 0;
    int height_ = 0;
    int format_ = -1;
    std::array<int, 4> linesizes_{};
    std::array<std::size_t, 4> sizes_{};
    std::array<AVBufferPool*, 4> planes_{};
};

} // namespace varno
