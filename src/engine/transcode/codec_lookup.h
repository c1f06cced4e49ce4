// Finding an encoder or decoder by the name an option gave.
#pragma once

#include <string>

struct AVCodec;

namespace varno {

struct CodecLookup
{
    const AVCodec* Codec = nullptr; // nullptr for an empty name
    std::string Error;              // set when the name cannot be used
};

// `mediaType` is an AVMediaType; `strictness` the strict_std_compliance of that type's defaults.
CodecLookup FindCodecByName(const std::string& name, int mediaType, bool encoder, int strictness);

} // namespace varno
