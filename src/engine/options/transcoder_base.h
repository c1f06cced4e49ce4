// `TranscoderBase`: one conversion task's engine. This part holds the settings the options write and
// applies the option vocabulary, presets and disc targets; opening files and creating streams belong
// to the transcoding side, which implements the virtual operations.
#pragma once

#include "engine/options/engine_settings.h"
#include "media/frame_hooks.h"
#include "media/log_level.h"
#include "media/option_store.h"

#include <memory>
#include <string>
#include <vector>

namespace varno {

class TranscoderBase
{
public:
    TranscoderBase();
    virtual ~TranscoderBase();
    TranscoderBase(const TranscoderBase&) = delete;
    TranscoderBase& operator=(const TranscoderBase&) = delete;

    // Closes every file and returns every setting to its default.
    void Reset();
    // Closes every file and frees the settings and the option store, so an engine kept for later holds
    // next to nothing; the next Reset sets it up again.
    void Release();

    EngineSettings& Settings();
    const EngineSettings& Settings() const;
    OptionDefaults& OptionStore() { return optionStore_; }
    const OptionDefaults& OptionStore() const { return optionStore_; }
    FrameHookList& FrameHooks() { return frameHooks_; }

    // One option of the vocabulary; names outside it go to the generic option store, whose refusal is
    // ignored. Bad values throw FFmpegException (or ConversionError for malformed numbers).
    void ApplyOption(const std::string& name, const std::string& value);
    // "apre", "vpre", "spre" or "fpre" with a built-in preset name or a preset file.
    void LoadPreset(const std::string& kind, const std::string& value);
    // "vcd", "svcd", "dvd", "dv" or "dv50" for the norm "pal", "ntsc", "film" or any other text (detect).
    void SetTarget(const std::string& type, const std::string& norm, const std::string& defaultNorm);

    // A program message through the process logger, with this engine as sender.
    void Log(LogLevel level, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // The transcoding side.
    virtual bool OpenInput(const std::string& fileName) = 0;
    // The new output's index, or a negative value with LastError() set.
    virtual int OpenOutput(const std::string& fileName, bool join) = 0;
    virtual void NewVideoStream(int outputIndex) = 0;
    virtual void NewAudioStream(int outputIndex) = 0;
    virtual void NewSubtitleStream(int outputIndex) = 0;
    virtual int InputFileCount() const = 0;
    virtual int OutputFileCount() const = 0;
    // Frame rates of the video streams of the opened inputs, in order.
    virtual std::vector<Rational> InputVideoFrameRates() const = 0;

    const std::string& LastError() const { return lastError_; }

protected:
    virtual void CloseFiles() {}
    // Gives back what a closed engine keeps for its next conversion (called after CloseFiles).
    virtual void ReleaseBuffers() {}
    void SetLastError(std::string text) { lastError_ = std::move(text); }

private:
    // Held apart, so a released engine does not keep its tables.
    std::unique_ptr<EngineSettings> settings_ = std::make_unique<EngineSettings>();
    OptionDefaults optionStore_;
    FrameHookList frameHooks_;
    std::string lastError_;
};

} // namespace varno
