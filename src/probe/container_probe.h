// The media probe: opens a file (or takes a container another component opened) and hands out its
// container and stream properties as records and as a text report. Getters never throw; without a file
// they give defaults, log "file not loaded." and keep it as LastError().
#pragma once

#include "media/av_handles.h"
#include "media/base_component.h"
#include "probe/stream_info.h"

#include <cstdint>
#include <functional>
#include <string>

struct AVFormatContext;
struct AVStream;

namespace varno {

class ContainerProbe : public MediaComponent
{
public:
    ContainerProbe();
    ~ContainerProbe() override;

    // Recomputes sizes, counts and first stream indexes from the container.
    virtual void RefreshInfo();
    // Takes a container someone else opened (and will close); the probe does not own it.
    virtual void AttachContext(AVFormatContext* context);
    // Closes the container when the probe opened it and forgets it; every number goes back to -1.
    virtual void CloseFile();

    // Opens `fileName`, detecting its format or with the input format `formatName`. False with
    // LastError() set when the format is unknown, the file does not open (also logged) or its stream
    // parameters cannot be found.
    bool LoadFile(const std::string& fileName, const std::string& formatName = {});
    // Asked while LoadFile reads: once it returns true the reading stops and the file does not load.
    void SetStopCheck(std::function<bool()> stopped) { stopped_ = std::move(stopped); }

    FileStreamInfo GetFileStreamInfo();
    // A negative index means the first audio (video) stream.
    AudioStreamInfo GetAudioStreamInfo(int index);
    VideoStreamInfo GetVideoStreamInfo(int index);
    bool IsAudioStream(int index);
    bool IsVideoStream(int index);
    std::string GetFileName();
    std::string GetFormatName();
    std::string GetInfoText();

    // Throws std::runtime_error ("LibAVCodec not loaded.", ...) unless the codec, container, utility and
    // scaler libraries are loaded.
    void CheckLibraries() const;

    AVFormatContext* FormatContext() const { return formatContext_; }
    bool OwnsContext() const { return ownedContext_ != nullptr; }
    const std::string& LastError() const { return lastError_; }
    const std::string& ForcedFormat() const { return forcedFormat_; }
    std::int64_t FileSize() const { return fileSize_; }
    int StreamCount() const { return streamCount_; }
    int ProgramCount() const { return programCount_; }
    int AudioStreamCount() const { return audioStreamCount_; }
    int VideoStreamCount() const { return videoStreamCount_; }
    int SubtitleStreamCount() const { return subtitleStreamCount_; }
    int AudioStreamIndex() const { return audioStreamIndex_; }
    int VideoStreamIndex() const { return videoStreamIndex_; }
    int SubtitleStreamIndex() const { return subtitleStreamIndex_; }

protected:
    // Logs `text` with the probe as sender at a library level (24 warning, 16 error) and keeps it.
    void LogError(int libraryLevel, const std::string& text);

private:
    bool HasFile(); // logs "file not loaded." when there is none
    // The stream a stream getter asked for, or null after logging why there is none.
    const AVStream* SelectStream(int index, int mediaType);
    // The media type of stream `index`, or -1 (unknown) after logging why there is none.
    int StreamTypeAt(int index);

    AVFormatContext* formatContext_ = nullptr; // the container described: ownedContext_ or an attached one
    InputContextPtr ownedContext_;
    std::function<bool()> stopped_;
    std::string lastError_;
    std::string forcedFormat_;
    std::int64_t fileSize_ = -1;
    int streamCount_ = -1;
    int programCount_ = -1;
    int audioStreamCount_ = -1;
    int videoStreamCount_ = -1;
    int subtitleStreamCount_ = -1;
    int audioStreamIndex_ = -1;
    int videoStreamIndex_ = -1;
    int subtitleStreamIndex_ = -1;
};

} // namespace varno
