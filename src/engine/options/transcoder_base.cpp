/*
 * Manages the engine's settings and option store across tasks: the store is allocated at
 * construction and on Reset and freed by Release and the destructor, while the settings are
 * recreated on first use after Release. ApplyOption routes each name to its vocabulary handler or
 * else to the option store, and Log formats a message for the process logger.
 */
#include "engine/options/transcoder_base.h"

#include "engine/options/option_table.h"
#include "media/logger.h"
#include "media/text_printf.h"

#include <new>

namespace varno {

TranscoderBase::TranscoderBase()
{
    if (!AllocOptionDefaults(optionStore_, Settings().ScalerFlags))
        throw std::bad_alloc();
}

TranscoderBase::~TranscoderBase()
{
    ReleaseFrameHooks(frameHooks_);
    FreeOptionDefaults(optionStore_);
}

void TranscoderBase::Reset()
{
    // Settings are recreated before the store is allocated again, so the store receives the new
    // settings' scaler flags.
    CloseFiles();
    ReleaseFrameHooks(frameHooks_);
    settings_ = std::make_unique<EngineSettings>();
    FreeOptionDefaults(optionStore_);
    if (!AllocOptionDefaults(optionStore_, Settings().ScalerFlags))
        throw std::bad_alloc();
    lastError_.clear();
}

EngineSettings& TranscoderBase::Settings()
{
    // After Release this recreates default settings on first use.
    if (!settings_)
        settings_ = std::make_unique<EngineSettings>();
    return *settings_;
}

const EngineSettings& TranscoderBase::Settings() const
{
    static const EngineSettings kDefaults;
    // The const overload never allocates: after Release it returns shared defaults.
    return settings_ ? *settings_ : kDefaults;
}

void TranscoderBase::Release()
{
    CloseFiles();
    ReleaseBuffers();
    ReleaseFrameHooks(frameHooks_);
    settings_.reset();
    FreeOptionDefaults(optionStore_);
    lastError_.clear();
}

void TranscoderBase::ApplyOption(const std::string& name, const std::string& value)
{
    const OptionTable& vocabulary = Vocabulary();
    if (auto handler = vocabulary.find(name); handler != vocabulary.end()) {
        // The handler gets the name too, so one handler can serve several names, e.g. "b", "vb"
        // and "ab".
        handler->second(*this, name, value);
        return;
    }
    // Options of the libraries themselves; an unknown or refused one is not an error of the task.
    SetDefaultOption(optionStore_, name, value);
}

void TranscoderBase::Log(LogLevel level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string message = FormatTextV(format, args);
    va_end(args);
    LoggerInstance().LogMessage(this, level, message);
}

} // namespace varno
