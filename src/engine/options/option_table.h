// The option vocabulary as a table from option name to the handler that applies it.
#pragma once

#include "engine/options/transcoder_base.h"

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

namespace varno {

using OptionHandler =
    std::function<void(TranscoderBase& engine, const std::string& name, const std::string& value)>;
using OptionTable = std::unordered_map<std::string, OptionHandler>;

void AddGeneralOptions(OptionTable& table);
void AddVideoOptions(OptionTable& table);
void AddAudioAndSubtitleOptions(OptionTable& table);

// The whole vocabulary.
const OptionTable& Vocabulary();

// A handler that stores the parsed value in one setting.
template <class Setting, class Parse>
OptionHandler SetField(Setting EngineSettings::*field, Parse parse)
{
    return [field, parse](TranscoderBase& engine, const std::string&, const std::string& value) {
        engine.Settings().*field = static_cast<Setting>(parse(value));
    };
}

inline std::string TextArgument(const std::string& value)
{
    return value;
}

// "vcodec", "acodec", "scodec": "copy" copies the stream, any other non-empty value names the codec.
template <std::optional<std::string> EngineSettings::*Name, bool EngineSettings::*Copy>
void CodecOption(TranscoderBase& engine, const std::string&, const std::string& value)
{
    if (value.empty())
        return;
    if (value == "copy")
        engine.Settings().*Copy = true;
    else
        engine.Settings().*Name = value;
}

} // namespace varno
